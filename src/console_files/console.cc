#include "console_files/console.h"
