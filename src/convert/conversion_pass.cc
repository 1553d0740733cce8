#include "convert/conversion_pass.h"
