// The XML reader of OMM files on arbitrary bytes (see omm_fuzz.h); and cut
// after every `</omm>` into pieces parsed apart, the same bytes give the
// same entries and the same end.
#include "omm_fuzz.h"

#include "omm/xml/omm_xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tleconv;
  fuzzing::checkReader(makeXmlOmmReader, data, size, kKeptValueLength);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fuzzing::Outcome whole = fuzzing::readAll(makeXmlOmmReader, bytes, 65536, kKeptValueLength);
  const fuzzing::Outcome cut = fuzzing::readAll(
      [](ByteSource& source) { return makeXmlOmmReaderInPieces(source, 1); }, bytes, 7, kKeptValueLength);
  fuzzing::check(whole.error == cut.error && whole.entries == cut.entries);
  return 0;
}
