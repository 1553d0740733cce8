#include "base/errors.h"
#include "elements/omm_reader.h"

namespace tleconv {

// Not built yet: every Kvn file reads as malformed.
std::unique_ptr<OmmReader> makeKvnOmmReader(ByteSource&) { raiseError(kInputPastEnd); }

}  // namespace tleconv
