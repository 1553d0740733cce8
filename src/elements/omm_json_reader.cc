#include "base/errors.h"
#include "elements/omm_reader.h"

namespace tleconv {

// Not built yet: every Json file reads as malformed.
std::unique_ptr<OmmReader> makeJsonOmmReader(ByteSource&) { raiseError(kInputPastEnd); }

}  // namespace tleconv
