// The general text's digits as the extended floating unit forms them, step
// by step: the scaled value a x 10^n, the one correction and the rounding to
// a whole number are each one extended operation. This was the program's own
// digit generation before the digits were formed in integer arithmetic; the
// tests keep it as the oracle the integer digits must match bit for bit.
#pragma once

#include "base/extended.h"
#include "number_text/general_text.h"

namespace tleconv::testing {

// The same contract as generateWholeDigits (error 6 for a value that is not
// finite).
GeneralWholeDigits x87WholeDigits(Extended value);

// The general text of those digits, laid out character by character from
// their decimal text, as formatGeneral did before.
GeneralTextBuffer x87GeneralText(Extended value);

// The decimal exponent estimate of a value 2^e x s, 1 <= s < 2: e x log10(2)
// as one extended product, rounded to the nearest whole number.
int x87DecimalExponentEstimate(int e);

}  // namespace tleconv::testing
