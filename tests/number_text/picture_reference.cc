// The picture formatting done the way its rules read: on the text of the
// padded general text (decompose it, move the point by its exponent, round
// the decimal digits half away from zero, assemble). The library computes
// the same result with whole numbers; this is the tests' oracle for it.
#include "number_text/picture_reference.h"

#include <cstring>

#include "base/errors.h"
#include "number_text/general_text.h"
#include "number_text/picture.h"

namespace tleconv::testing {
namespace {

// A numeric picture holds at most this many digit positions.
constexpr int kMaxDigitPositions = 24;

// An exponent below this makes the value zero.
constexpr int kSmallestExponent = -36;

// The longest text the text picture passes on.
constexpr std::size_t kMaxPictureText = 255;

// The working form of the value: a sign, a string of digits and how many of
// them are integer digits. The digits start at `first`, one place in, so that
// a carry out of the first digit can put a 1 in front without moving them.
// Room: 36 zeros put in front by the exponent, 17 digits of the general text,
// the picture's fraction positions, and the carry.
struct WorkingDigits {
  bool negative = false;
  char digit[1 + 36 + 17 + kMaxDigitPositions + 8];
  int first = 1;
  int count = 0;
  int integerCount = 0;

  char* begin() { return digit + first; }
  void append(const char* from, int n) {
    if (n == 0) return;  // `from` may be null then
    std::memcpy(digit + first + count, from, static_cast<std::size_t>(n));
    count += n;
  }
  void appendZeros(int n) {
    std::memset(digit + first + count, '0', static_cast<std::size_t>(n));
    count += n;
  }
};

// The general text's parts: its sign, the digits before and after the point,
// and the exponent when it has one.
struct GeneralParts {
  bool negative = false;
  const char* integerDigits = nullptr;
  int integerCount = 0;
  const char* fractionDigits = nullptr;
  int fractionCount = 0;
  bool hasExponent = false;
  int exponent = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decompose the general text. A leading blank is skipped, a "-" marks
// the value negative, an "E" brings a sign and the exponent's digits, and any
// other byte ends the text.
GeneralParts decompose(std::string_view text) {
  GeneralParts parts;
  std::size_t at = 0;
  const std::size_t end = text.size();
  if (at < end && text[at] == ' ') ++at;
  if (at < end && text[at] == '-') {
    parts.negative = true;
    ++at;
  }
  parts.integerDigits = text.data() + at;
  while (at < end && isDigit(text[at])) {
    ++at;
    ++parts.integerCount;
  }
  if (at < end && text[at] == '.') {
    ++at;
    parts.fractionDigits = text.data() + at;
    while (at < end && isDigit(text[at])) {
      ++at;
      ++parts.fractionCount;
    }
  }
  if (at < end && text[at] == 'E') {
    ++at;
    bool negativeExponent = false;
    if (at < end && (text[at] == '+' || text[at] == '-')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    parts.hasExponent = true;
    while (at < end && isDigit(text[at])) {
      parts.exponent = parts.exponent * 10 + (text[at] - '0');
      ++at;
    }
    if (negativeExponent) parts.exponent = -parts.exponent;
  }
  return parts;
}

// The overflow form: "%" and the general text without its leading blank,
// then the blank that pads it; nothing is cut.
Text overflowText(std::string_view general) {
  const std::size_t from = !general.empty() && general[0] == ' ' ? 1 : 0;
  Text text;
  text.reserve(general.size() - from + 2);
  text.push_back('%');
  text.append(general.substr(from));
  text.push_back(' ');
  return text;
}

}  // namespace

Text referencePicture(std::string_view picture, Extended value) {
  const PictureField field = pictureField(picture);

  // The general text, already rounded to 16 significant digits.
  const GeneralTextBuffer general = formatGeneralToBuffer(value);

  // Its sign, digits, point and exponent.
  const GeneralParts parts = decompose(general.view());
  WorkingDigits work;
  work.negative = parts.negative;

  // The exponent moves the point; below -36 the value is zero, not
  // negative.
  if (!parts.hasExponent || parts.exponent == 0) {
    work.append(parts.integerDigits, parts.integerCount);
    work.append(parts.fractionDigits, parts.fractionCount);
    work.integerCount = parts.integerCount;
  } else if (parts.exponent < kSmallestExponent) {
    work.negative = false;
    work.appendZeros(1);
    work.integerCount = 1;
  } else if (parts.exponent < 0) {
    const int shift = -parts.exponent;
    if (shift > parts.integerCount) {
      // 1.234E-004: no integer digit left, the fraction digits 0001234.
      work.appendZeros(shift - parts.integerCount);
      work.integerCount = 0;
    } else {
      work.integerCount = parts.integerCount - shift;
    }
    work.append(parts.integerDigits, parts.integerCount);
    work.append(parts.fractionDigits, parts.fractionCount);
  } else {
    // A positive exponent only comes with more than 16 integer digits; when
    // they are more than the picture holds the rounding cannot save them.
    work.integerCount = parts.integerCount + parts.exponent;
    if (work.integerCount > field.integerPositions) return overflowText(general.view());
    work.append(parts.integerDigits, parts.integerCount);
    work.append(parts.fractionDigits, parts.fractionCount);
    if (work.count < work.integerCount) work.appendZeros(work.integerCount - work.count);
  }

  // The picture's decimals. Missing ones are zeros; of the surplus
  // only the first digit counts: 5 to 9 adds one to the last digit kept,
  // carrying through nines and, past the first digit, into a new leading 1.
  const int fractionCount = work.count - work.integerCount;
  if (fractionCount < field.fractionPositions) {
    work.appendZeros(field.fractionPositions - fractionCount);
  } else if (fractionCount > field.fractionPositions) {
    const int kept = work.integerCount + field.fractionPositions;
    const bool roundUp = work.begin()[kept] >= '5';
    work.count = kept;
    if (roundUp) {
      char* digits = work.begin();
      int at = kept - 1;
      while (at >= 0 && digits[at] == '9') digits[at--] = '0';
      if (at >= 0) {
        ++digits[at];
      } else {
        work.digit[--work.first] = '1';
        ++work.count;
        ++work.integerCount;
      }
    }
  }

  // Integer digits the picture cannot hold.
  if (work.integerCount > field.integerPositions) return overflowText(general.view());

  // Assembly from the right end: the decimals behind the point, the
  // integer digits or a single "0", the "-" directly in front, blanks.
  const int integerShown = work.integerCount > 0 ? work.integerCount : 1;
  const int needed = (field.fractionPositions > 0 ? field.fractionPositions + 1 : 0) +
                     integerShown + (work.negative ? 1 : 0);
  if (needed > field.width) return overflowText(general.view());

  Text text(static_cast<std::size_t>(field.width), ' ');
  char* at = text.data() + field.width;
  const char* digits = work.begin();
  if (field.fractionPositions > 0) {
    at -= field.fractionPositions;
    std::memcpy(at, digits + work.integerCount, static_cast<std::size_t>(field.fractionPositions));
    *--at = '.';
  }
  if (work.integerCount > 0) {
    at -= work.integerCount;
    std::memcpy(at, digits, static_cast<std::size_t>(work.integerCount));
  } else {
    *--at = '0';
  }
  if (work.negative) *--at = '-';
  return text;
}

}  // namespace tleconv::testing
