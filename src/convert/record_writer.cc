#include "convert/record_writer.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/errors.h"
#include "number_text/digit_lanes.h"
#include "number_text/general_text.h"
#include "number_text/picture.h"

namespace tleconv {
namespace {

// The pictures of the record's values, their shapes fixed. A field's value
// with its text goes through the picture that shows the plain texts from
// their bytes; the eccentricity, its digits divided, through that of its
// digits; the checksum, a whole number, through that of the number.
constexpr auto kEpochPicture = &putFixedPictureOfField<6, 8>;          // "######.########"
constexpr auto kAnglePicture = &putFixedPictureOfField<5, 4>;          // "#####.####"
constexpr auto kEccentricityPicture = &putFixedPictureOfDigits<4, 7>;  // "####.#######"
constexpr auto kMotionPicture = &putFixedPictureOfField<5, 8>;         // "#####.########"
constexpr auto kRevolutionPicture = &putFixedPictureOfField<5, 0>;     // "#####"
constexpr auto kChecksumPicture = &putFixedPictureOfWhole<5>;          // "#####"

constexpr int kDecayColumns = 15;  // the decay text ends in the record's value column

// The record's bytes, put at the caller's room.
class RecordBytes {
 public:
  explicit RecordBytes(char* room) : at_(room) {}

  [[gnu::always_inline]] void put(std::string_view text) {
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  [[gnu::always_inline]] void blanks(int count) {
    std::memset(at_, ' ', static_cast<std::size_t>(count));
    at_ += count;
  }
  // Up to 16 blanks, in one store of 16 (the room holds far more than a
  // record, and what follows overwrites the rest).
  [[gnu::always_inline]] void fewBlanks(int count) {
    std::memcpy(at_, "                ", 16);
    at_ += count;
  }
  [[gnu::always_inline]] void lineEnd() {
    std::memcpy(at_, "\r\n", 2);
    at_ += 2;
  }
  // One record line: label, blanks, the picture of what it shows (a
  // field's value and its text, or a whole number), unit, CR LF. (Every
  // value of the record is stored as a double, or is a whole number a
  // double holds exactly: its picture reads its bits.)
  template <auto putThePicture, typename... Shown>
  [[gnu::always_inline]] void line(std::string_view label, int count, std::string_view unit, const Shown&... shown) {
    put(label);
    blanks(count);
    at_ = putThePicture(at_, shown...);
    put(unit);
    lineEnd();
  }
  char* end() const { return at_; }

 private:
  char* at_;
};

}  // namespace

namespace {

// What texts add to the record checksum: a digit its value, "-" 1 and "+"
// 2.
using RecordChecksumLanes = ChecksumLanes<1, 2>;

// The 16-bit bound of the sum: beyond it is an overflow (error 6).
std::int16_t boundedChecksum(std::int64_t sum) {
  if (sum > INT16_MAX) raiseError(kOverflow);
  return static_cast<std::int16_t>(sum);
}

}  // namespace

void addToChecksum(std::int16_t& checksum, std::string_view text) {
  // The sum is a 16-bit integer: going beyond it is an overflow (error 6),
  // which no text of an element set can cause (a 255-byte name adds 2,295 at
  // the most). A text of any length is summed whole before the bound is
  // looked at, so the sum is taken in 64 bits.
  RecordChecksumLanes lanes;
  lanes.add(text);
  checksum = boundedChecksum(checksum + static_cast<std::int64_t>(lanes.total()));
}

namespace {

// The general text of the decay, cut to its first 7 and last 5 characters
// when longer than 12 (as decayGeneralText explains).
GeneralTextBuffer cutGeneralText(float decay) {
  GeneralTextBuffer text = formatGeneralToBuffer(decay);
  if (text.length > 12) {
    std::memmove(text.bytes + 7, text.bytes + text.length - 5, 5);
    text.length = 12;
  }
  return text;
}

// The exponent form "d.dddE-xxx": the sign position, the `shown` digits of
// `digits` (2 to 5) around the point, the exponent's three digits.
GeneralTextBuffer decayExponentText(bool negative, std::uint32_t digits, int shown, int exponent) {
  GeneralTextBuffer text;
  char* at = text.bytes;
  *at++ = negative ? '-' : ' ';
  putDecimalDigits(at + 1 + shown, digits, shown);
  at[0] = at[1];
  at[1] = '.';
  at += shown + 1;
  std::memcpy(at, "E-", 2);
  putShortDecimalDigits(at + 5, static_cast<std::uint64_t>(exponent), 3);
  text.length = static_cast<std::size_t>(at + 5 - text.bytes);
  return text;
}

// The decay text: a long text keeps its first 7 characters (the sign
// position, one digit, the point and four digits) and its last 5 (the
// exponent): the digits are cut, not rounded. A text of 12 characters is the
// same either way; one of 11 stays whole, since its first 7 and last 5
// characters overlap and would repeat its "E" (" 3.125E-002" is not
// " 3.125EE-002").
//
// A decay below 0.1 in size, as most are, has the exponent form
// "d.dddE-xxx", its digits the general digits without their trailing zeros:
// the text is laid out here from the first five of them, the exponent and
// whether any digit after the fifth is not a zero (the long text's cut).
GeneralTextBuffer decayGeneralText(float decay) {
  const GeneralWholeDigits general = generateWholeDigits(decay);
  const int count = decimalLength(general.digits);
  const int exponent = count - 1 + general.exponent;  // that of the first digit
  if (general.exponent < 0 && inExponentForm(count, general.exponent) && count >= 16 && exponent > -1000) [[likely]] {
    const QuotientAndRemainder split = divideByPowerOfTen(general.digits, count - 5);
    std::uint32_t first = static_cast<std::uint32_t>(split.quotient);  // 10000 to 99999
    int shown = 5;
    if (split.remainder == 0) {
      while (first % 10 == 0) {
        first /= 10;
        --shown;
      }
    }
    return shown > 1 ? decayExponentText(general.negative, first, shown, -exponent) : cutGeneralText(decay);
  }
  return cutGeneralText(decay);
}

// What the eccentricity's general text adds: the record shows the
// eccentricity through its picture, so that text is summed, never laid out.
unsigned eccentricitySum(const ElementSet& set) { return generalTextChecksumSum<1, 2>(set.eccentricity); }

std::int16_t checksumOf(const ElementSet& set, const GeneralTextBuffer& decay) {
  // Every text adds zero or more, so the sum stays within 16 bits all the
  // way if it ends within them: the bound is looked at once. The texts cut
  // from the lines mostly have their columns' widths.
  RecordChecksumLanes lanes;
  lanes.add(set.nameLine);  // the name line, not the marked name
  lanes.addOfWidth<5>(set.catalogText);
  lanes.addOfWidth<15>(set.epochText);  // with its "1"; 14 bytes without
  lanes.addOfWidth<4>(set.elementSetText);
  lanes.addOfWidth<8>(set.inclinationText);
  lanes.addOfWidth<8>(set.nodeText);
  lanes.addOfWidth<8>(set.perigeeText);
  lanes.addOfWidth<8>(set.anomalyText);
  lanes.addOfWidth<11>(set.motionText);
  lanes.addInRoom(decay.bytes, decay.length);
  lanes.addOfWidth<5>(set.revText);
  const std::uint64_t sum = lanes.total() + eccentricitySum(set) + 2;  // and the "+" of the decay line
  return boundedChecksum(static_cast<std::int64_t>(sum));
}

[[gnu::always_inline]] inline void putRecord(RecordBytes& out, const ElementSet& set) {
  const GeneralTextBuffer decay = decayGeneralText(set.decay);
  const std::int16_t checksum = checksumOf(set, decay);

  out.put("Satellite: ");
  out.put(set.recordName);
  out.lineEnd();
  out.put("Catalog number: ");
  out.put(set.catalogText);
  out.lineEnd();
  out.line<kEpochPicture>("Epoch time:", 6, {}, set.epoch, set.epochText);
  // The element set number in its padded general text.
  out.put("Element set:");
  out.blanks(4);
  out.put(formatGeneralToBuffer(set.elementSet).view());
  out.put(" ");
  out.lineEnd();
  out.line<kAnglePicture>("Inclination:", 4, " deg", set.inclination, set.inclinationText);
  out.line<kAnglePicture>("RA of node:", 5, " deg", set.node, set.nodeText);
  out.line<kEccentricityPicture>("Eccentricity: ", 0, {}, set.eccentricity, set.eccentricityText);
  out.line<kAnglePicture>("Arg of perigee: ", 0, " deg", set.perigee, set.perigeeText);
  out.line<kAnglePicture>("Mean anomaly:   ", 0, " deg", set.anomaly, set.anomalyText);
  out.line<kMotionPicture>("Mean motion:", 0, " rev/day", set.motion, set.motionText);
  // The decay text through the text picture "&", which passes it unchanged.
  out.put("Decay rate:");
  static_assert(kDecayColumns <= 16);
  out.fewBlanks(kDecayColumns - static_cast<int>(decay.length));
  out.put(decay.view());
  out.put(" rev/day^2");
  out.lineEnd();
  out.line<kRevolutionPicture>("Epoch rev:", 11, {}, set.rev, set.revText);
  out.line<kChecksumPicture>("Checksum:", 12, {}, static_cast<std::uint32_t>(checksum));  // 0 to 32767
  out.lineEnd();
}

}  // namespace

Text decayRateText(float decay) { return Text(decayGeneralText(decay).view()); }

std::int16_t recordChecksum(const ElementSet& set) { return checksumOf(set, decayGeneralText(set.decay)); }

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
