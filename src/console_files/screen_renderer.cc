#include "console_files/screen_renderer.h"
