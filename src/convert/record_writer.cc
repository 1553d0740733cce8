#include "convert/record_writer.h"
