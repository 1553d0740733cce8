#include "convert/record_writer.h"

#include <cstring>

#include "base/errors.h"
#include "number_text/digit_values.h"
#include "number_text/general_text.h"
#include "number_text/picture.h"

namespace tleconv {
namespace {

// The pictures of the record's values.
const PictureField kEpochPicture = pictureField("######.########");
const PictureField kAnglePicture = pictureField("#####.####");
const PictureField kEccentricityPicture = pictureField("####.#######");
const PictureField kMotionPicture = pictureField("#####.########");
const PictureField kWholePicture = pictureField("#####");

constexpr int kDecayColumns = 15;  // the decay text ends in the record's value column

// What each character adds to the record checksum: a digit its value, "-" 1
// and "+" 2.
constexpr ChecksumValues kChecksumValues = checksumValues(/*minus=*/1, /*plus=*/2);

// The record's bytes, put at the caller's room.
class RecordBytes {
 public:
  explicit RecordBytes(char* room) : at_(room) {}

  void put(std::string_view text) {
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void blanks(int count) {
    std::memset(at_, ' ', static_cast<std::size_t>(count));
    at_ += count;
  }
  void picture(const PictureField& field, Extended value) { at_ = putPicture(at_, field, value); }
  void lineEnd() {
    *at_++ = '\r';
    *at_++ = '\n';
  }
  // One record line: label, blanks, value through a picture, unit, CR LF.
  void line(std::string_view label, int count, const PictureField& field, Extended value,
            std::string_view unit = {}) {
    put(label);
    blanks(count);
    picture(field, value);
    put(unit);
    lineEnd();
  }
  char* end() const { return at_; }

 private:
  char* at_;
};

}  // namespace

void addToChecksum(std::int16_t& checksum, std::string_view text) {
  // The sum is a 16-bit integer: going beyond it is an overflow (error 6),
  // which no text of an element set can cause (a 255-byte name adds 2,295 at
  // the most).
  int sum = checksum;
  for (const char c : text) sum += kChecksumValues[static_cast<unsigned char>(c)];
  if (sum > INT16_MAX || sum < INT16_MIN) raiseError(kOverflow);
  checksum = static_cast<std::int16_t>(sum);
}

namespace {

// The decay text: a long text keeps its first 7 characters (the sign
// position, one digit, the point and four digits) and its last 5 (the
// exponent): the digits are cut, not rounded. A text of 12 characters is the
// same either way; one of 11 stays whole, since its first 7 and last 5
// characters overlap and would repeat its "E" (" 3.125E-002" is not
// " 3.125EE-002").
GeneralTextBuffer decayGeneralText(float decay) {
  GeneralTextBuffer text = formatGeneralToBuffer(decay);
  if (text.length > 12) {
    std::memmove(text.bytes + 7, text.bytes + text.length - 5, 5);
    text.length = 12;
  }
  return text;
}

std::int16_t checksumOf(const ElementSet& set, const GeneralTextBuffer& eccentricity, const GeneralTextBuffer& decay) {
  std::int16_t checksum = 0;
  addToChecksum(checksum, set.nameLine);  // the name line, not the marked name
  addToChecksum(checksum, "+");           // 2, for the decay line
  addToChecksum(checksum, set.catalogText);
  addToChecksum(checksum, set.epochText);
  addToChecksum(checksum, set.elementSetText);
  addToChecksum(checksum, set.inclinationText);
  addToChecksum(checksum, set.nodeText);
  addToChecksum(checksum, eccentricity.view());
  addToChecksum(checksum, set.perigeeText);
  addToChecksum(checksum, set.anomalyText);
  addToChecksum(checksum, set.motionText);
  addToChecksum(checksum, decay.view());
  addToChecksum(checksum, set.revText);
  return checksum;
}

void putRecord(RecordBytes& out, const ElementSet& set) {
  const GeneralTextBuffer eccentricity = formatGeneralToBuffer(set.eccentricity);
  const GeneralTextBuffer decay = decayGeneralText(set.decay);
  const std::int16_t checksum = checksumOf(set, eccentricity, decay);

  out.put("Satellite: ");
  out.put(set.recordName);
  out.lineEnd();
  out.put("Catalog number: ");
  out.put(set.catalogText);
  out.lineEnd();
  out.line("Epoch time:", 6, kEpochPicture, set.epoch);
  // The element set number in its padded general text.
  out.put("Element set:");
  out.blanks(4);
  out.put(formatGeneralToBuffer(set.elementSet).view());
  out.put(" ");
  out.lineEnd();
  out.line("Inclination:", 4, kAnglePicture, set.inclination, " deg");
  out.line("RA of node:", 5, kAnglePicture, set.node, " deg");
  out.line("Eccentricity: ", 0, kEccentricityPicture, set.eccentricity);
  out.line("Arg of perigee: ", 0, kAnglePicture, set.perigee, " deg");
  out.line("Mean anomaly:   ", 0, kAnglePicture, set.anomaly, " deg");
  out.line("Mean motion:", 0, kMotionPicture, set.motion, " rev/day");
  // The decay text through the text picture "&", which passes it unchanged.
  out.put("Decay rate:");
  out.blanks(kDecayColumns - static_cast<int>(decay.length));
  out.put(decay.view());
  out.put(" rev/day^2");
  out.lineEnd();
  out.line("Epoch rev:", 11, kWholePicture, set.rev);
  out.line("Checksum:", 12, kWholePicture, checksum);
  out.lineEnd();
}

}  // namespace

Text decayRateText(float decay) { return Text(decayGeneralText(decay).view()); }

std::int16_t recordChecksum(const ElementSet& set) {
  return checksumOf(set, formatGeneralToBuffer(set.eccentricity), decayGeneralText(set.decay));
}

char* putRecord(char* out, const ElementSet& set) {
  RecordBytes record(out);
  putRecord(record, set);
  return record.end();
}

Text recordText(const ElementSet& set) {
  char bytes[kMaxRecordBytes];
  const char* const end = putRecord(bytes, set);
  return Text(bytes, static_cast<std::size_t>(end - bytes));
}

void writeRecord(RecordBlock& records, const ElementSet& set) {
  // The record is built whole and goes into the block whole.
  static_assert(kMaxRecordBytes <= RecordBlock::kBlockBytes);
  char bytes[kMaxRecordBytes];
  const char* const end = putRecord(bytes, set);
  records.append(std::string_view(bytes, static_cast<std::size_t>(end - bytes)));
}

}  // namespace tleconv
