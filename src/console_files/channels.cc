#include "console_files/channels.h"
