// Arbitrary bytes told as an element file's kind, then, for an OMM kind,
// read by that kind's reader (see omm_fuzz.h). A two-line file goes to the
// element set reader, which fuzz_element_file covers.
#include "omm_fuzz.h"

#include "omm/csv/omm_csv_reader.h"
#include "omm/element_file_kind.h"
#include "omm/json/omm_json_reader.h"
#include "omm/kvn/omm_kvn_reader.h"
#include "omm/xml/omm_xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tleconv;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bytes.remove_prefix(byteOrderMarkLength(bytes));
  const auto* file = reinterpret_cast<const std::uint8_t*>(bytes.data());
  switch (elementFileKind(bytes, true)) {
    case ElementFileKind::kCsv: return fuzzing::checkReader(makeCsvOmmReader, file, bytes.size(), kKeptValueLength);
    case ElementFileKind::kKvn:
      return fuzzing::checkReader(makeKvnOmmReader, file, bytes.size(), kKeptValueLength + 64);
    case ElementFileKind::kJson: return fuzzing::checkReader(makeJsonOmmReader, file, bytes.size());
    case ElementFileKind::kXml: return fuzzing::checkReader(makeXmlOmmReader, file, bytes.size(), kKeptValueLength);
    case ElementFileKind::kTwoLine:
    case ElementFileKind::kMalformedXml: return 0;
  }
  return 0;
}
