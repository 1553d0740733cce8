#include "console_files/key_decoder.h"
