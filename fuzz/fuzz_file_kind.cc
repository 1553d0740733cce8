// Arbitrary bytes told as an element file's kind, then, for an OMM kind,
// read by that kind's reader, in pieces, through the entry's set. (A
// two-line file goes to the element set reader, which fuzz_element_file
// covers.)
#include "omm_fuzz.h"

#include "elements/element_file_kind.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tleconv;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bytes.remove_prefix(byteOrderMarkLength(bytes));
  const ElementFileKind kind = elementFileKind(bytes, true);
  if (kind == ElementFileKind::kTwoLine) return 0;
  fuzzing::PiecesOf source(bytes, 4096);
  fuzzing::readAll(kind, source);
  return 0;
}
