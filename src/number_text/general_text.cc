#include "number_text/general_text.h"
