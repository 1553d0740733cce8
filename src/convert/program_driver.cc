#include "convert/program_driver.h"
