// An element file of arbitrary bytes through channel 1, the element set
// reader and the record writer onto channel 2, all in memory. Every failure
// is a raised error number the program knows (62 for data ending inside a
// field, 6 for a value too large for its precision); nothing else escapes,
// and every record written is whole: fourteen CR LF lines.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "convert/channel_fields.h"
#include "convert/channel_numbers.h"
#include "convert/record_writer.h"
#include "elements/two_line_reader.h"
#include "files/channels.h"
#include "support/memory_file_system.h"

namespace {

// The pass's own field source, with a check that no field ever grows beyond
// the longest one a channel gives.
class CheckedFields : public tleconv::FieldSource {
 public:
  explicit CheckedFields(tleconv::ChannelTable& channels) : fields_(channels, tleconv::kInputChannel) {}
  void nextField(tleconv::Text& field) override {
    fields_.nextField(field);
    if (field.size() > tleconv::kMaxFieldLength) std::abort();
  }
  bool exhausted() override { return fields_.exhausted(); }

 private:
  tleconv::ChannelFields fields_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tleconv::testing::MemoryFileSystem files;
  files.files["IN.TXT"] = std::string(reinterpret_cast<const char*>(data), size);
  tleconv::ChannelTable channels(files);
  tleconv::resetFloatState();
  std::size_t records = 0;
  try {
    channels.openChannel(tleconv::kInputChannel, "IN.TXT", tleconv::ChannelMode::Input);
    channels.openChannel(tleconv::kOutputChannel, tleconv::kOutputFileName, tleconv::ChannelMode::Output);
    CheckedFields fields(channels);
    tleconv::ElementSetReader reader(fields);
    tleconv::ElementSet set;
    tleconv::RecordBlock block(channels, tleconv::kOutputChannel);
    try {
      for (tleconv::SetKind kind; (kind = reader.nextElementSet(set)) != tleconv::SetKind::kEndOfInput;) {
        if (kind == tleconv::SetKind::kAccepted) {
          tleconv::writeRecord(block, set);
          ++records;
        }
      }
    } catch (...) {
      block.flush();
      throw;
    }
    block.flush();
  } catch (const tleconv::RaisedError& error) {
    if (error.number() != tleconv::kInputPastEnd && error.number() != tleconv::kOverflow) std::abort();
  }
  channels.closeAll();
  // Each record is fourteen lines, each ended by CR LF.
  const std::string output = files.files[tleconv::kOutputFileName];
  std::size_t lineEnds = 0;
  for (std::size_t at = 0; (at = output.find("\r\n", at)) != std::string::npos; at += 2) ++lineEnds;
  if (lineEnds < records * 14) std::abort();
  if (!output.empty() && !output.ends_with("\r\n\r\n")) std::abort();
  tleconv::resetFloatState();
  return 0;
}
