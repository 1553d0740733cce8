#include "convert/record_writer.h"

#include "console_files/errors.h"
#include "number_text/extended.h"
#include "number_text/general_text.h"
#include "number_text/picture.h"

namespace tleconv {
namespace {

constexpr char kEpochPicture[] = "######.########";
constexpr char kAnglePicture[] = "#####.####";
constexpr char kEccentricityPicture[] = "####.#######";
constexpr char kMotionPicture[] = "#####.########";
constexpr char kWholePicture[] = "#####";
constexpr int kDecayColumns = 15;  // the decay text ends in the record's value column
constexpr char kLineEnd[] = "\r\n";

// One record line: label, blanks, value, unit, CR LF.
void appendLine(Text& out, std::string_view label, int blanks, std::string_view value,
                std::string_view unit = {}) {
  out.append(label);
  out.append(static_cast<std::size_t>(blanks), ' ');
  out.append(value);
  out.append(unit);
  out.append(kLineEnd);
}

}  // namespace

void addToChecksum(std::int16_t& checksum, std::string_view text) {
  // parseNumber of one character is the value of a digit and 0 for every
  // other character, so the digits are summed directly. The sum is a 16-bit
  // integer: going beyond it is an overflow (error 6), which no text of an
  // element set can cause (a 255-byte name adds 2,295 at the most).
  int sum = checksum;
  for (const char c : text) {
    if (c == '-') {
      sum += 1;
    } else if (c == '+') {
      sum += 2;
    } else if (c >= '1' && c <= '9') {
      sum += c - '0';
    }
  }
  if (sum > INT16_MAX || sum < INT16_MIN) raiseError(kOverflow);
  checksum = static_cast<std::int16_t>(sum);
}

Text decayRateText(float decay) {
  Text text = formatGeneral(decay);
  // A long text keeps its first 7 characters (the sign position, one digit,
  // the point and four digits) and its last 5 (the exponent): the digits are
  // cut, not rounded. A text of 12 characters is the same either way; one of
  // 11 stays whole, since its first 7 and last 5 characters overlap and would
  // repeat its "E" (" 3.125E-002" is not " 3.125EE-002").
  if (text.size() > 12) text = text.substr(0, 7) + text.substr(text.size() - 5);
  return text;
}

namespace {

std::int16_t checksumOf(const ElementSet& set, std::string_view decayText) {
  std::int16_t checksum = 0;
  addToChecksum(checksum, set.nameLine);  // the name as read, not the marked name
  addToChecksum(checksum, "+");           // 2 for the decay line
  addToChecksum(checksum, set.catalogText);
  addToChecksum(checksum, set.epochText);
  addToChecksum(checksum, set.elementSetText);
  addToChecksum(checksum, set.inclinationText);
  addToChecksum(checksum, set.nodeText);
  addToChecksum(checksum, formatGeneral(set.eccentricity));
  addToChecksum(checksum, set.perigeeText);
  addToChecksum(checksum, set.anomalyText);
  addToChecksum(checksum, set.motionText);
  addToChecksum(checksum, decayText);
  addToChecksum(checksum, set.revText);
  return checksum;
}

void appendRecord(Text& out, const ElementSet& set) {
  const Text decayText = decayRateText(set.decay);
  const std::int16_t checksum = checksumOf(set, decayText);

  appendLine(out, "Satellite: ", 0, set.recordName);
  appendLine(out, "Catalog number: ", 0, set.catalogText);
  appendLine(out, "Epoch time:", 6, formatPicture(kEpochPicture, set.epoch));
  appendLine(out, "Element set:", 4, paddedGeneral(set.elementSet));
  appendLine(out, "Inclination:", 4, formatPicture(kAnglePicture, set.inclination), " deg");
  appendLine(out, "RA of node:", 5, formatPicture(kAnglePicture, set.node), " deg");
  appendLine(out, "Eccentricity: ", 0, formatPicture(kEccentricityPicture, set.eccentricity));
  appendLine(out, "Arg of perigee: ", 0, formatPicture(kAnglePicture, set.perigee), " deg");
  appendLine(out, "Mean anomaly:   ", 0, formatPicture(kAnglePicture, set.anomaly), " deg");
  appendLine(out, "Mean motion:", 0, formatPicture(kMotionPicture, set.motion), " rev/day");
  const Text decayValue = formatPictureText("&", decayText);
  appendLine(out, "Decay rate:", kDecayColumns - static_cast<int>(decayValue.size()), decayValue, " rev/day^2");
  appendLine(out, "Epoch rev:", 11, formatPicture(kWholePicture, set.rev));
  appendLine(out, "Checksum:", 12, formatPicture(kWholePicture, checksum));
  out.append(kLineEnd);
}

}  // namespace

std::int16_t recordChecksum(const ElementSet& set) { return checksumOf(set, decayRateText(set.decay)); }

Text recordText(const ElementSet& set) {
  Text record;
  appendRecord(record, set);
  return record;
}

void writeRecord(ChannelTable& channels, const ElementSet& set) {
  // The record is built whole and handed to the system in one write: what a
  // failing write stored stays in the file, and nothing is held back after.
  static Text record;
  record.clear();
  appendRecord(record, set);
  channels.writeTo(kOutputChannel, record);
}

}  // namespace tleconv
