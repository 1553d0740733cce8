#include "number_text/picture.h"
