#include "console_files/file_system_posix.h"
