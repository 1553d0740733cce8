#include "console_files/error_traps.h"
