#include "base/errors.h"
#include "elements/omm_reader.h"

namespace tleconv {

// Not built yet: every Csv file reads as malformed.
std::unique_ptr<OmmReader> makeCsvOmmReader(ByteSource&) { raiseError(kInputPastEnd); }

}  // namespace tleconv
