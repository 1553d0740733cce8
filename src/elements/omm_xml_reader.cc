#include "base/errors.h"
#include "elements/omm_reader.h"

namespace tleconv {

// Not built yet: every Xml file reads as malformed.
std::unique_ptr<OmmReader> makeXmlOmmReader(ByteSource&) { raiseError(kInputPastEnd); }

}  // namespace tleconv
