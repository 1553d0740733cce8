#include "console_files/terminal_posix.h"
