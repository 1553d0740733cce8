// The pictures as the extended floating unit forms them: the value scaled to
// the picture's units, moved by one half and cut to a whole number, each one
// extended operation, then the general digits for the values that are not
// within a hundredth of the last place from a point of the picture's grid.
// This was the program's own picture formatting before the pictures were
// formed in integer arithmetic on the exact significands; the tests keep it
// as the oracle the integer pictures must match bit for bit.
#pragma once

#include "base/extended.h"
#include "number_text/picture.h"

namespace tleconv::testing {

// The same contract as putPicture (at most kMaxPictureLength bytes at `out`,
// the end returned; error 6 for a value that is not finite).
char* x87PutPicture(char* out, const PictureField& field, Extended value);

}  // namespace tleconv::testing
