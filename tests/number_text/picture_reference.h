// The tests' oracle for formatPicture: the picture rules applied to the text
// of the padded general text, step by step.
#pragma once

#include <string_view>

#include "base/extended.h"
#include "base/text.h"

namespace tleconv::testing {

// The same result formatPicture must give, for the pictures it accepts.
Text referencePicture(std::string_view picture, Extended value);

}  // namespace tleconv::testing
