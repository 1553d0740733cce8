/*
 * Translates catalog numbers to and from the Alpha-5 form, with one letter table for both
 * directions: a letter's index plus 10 is the number's first two digits.
 */
#include "elements/line_format.h"

#include "number_text/general_text.h"

namespace tleconv {
namespace {

// The Alpha-5 letters for 10 to 33: I and O are not used.
constexpr std::string_view kAlphaFiveLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";

}  // namespace

int alphaFiveLetterValue(char letter) {
  const std::size_t at = kAlphaFiveLetters.find(letter);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 10;
}

bool isAlphaFiveCatalog(std::string_view field) {
  // The length is compared first, so an empty field never reaches field[0].
  if (field.size() != kCatalogWidth || alphaFiveLetterValue(field[0]) < 0) return false;
  for (const char c : field.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void decodeAlphaFive(std::string_view field, Text& digits) {
  // The field must have passed isAlphaFiveCatalog, as -1 would give no digits. Z9999: index 23,
  // value 33, so 339999.
  const int letter = alphaFiveLetterValue(field[0]);
  digits.clear();
  digits.push_back(static_cast<char>('0' + letter / 10));
  digits.push_back(static_cast<char>('0' + letter % 10));
  digits.append(field.substr(1));
}

bool putCatalogField(char* field, std::uint64_t number) {
  if (number < kFirstAlphaFiveNumber) {
    putDecimalDigits(field + kCatalogWidth, number, static_cast<int>(kCatalogWidth));
  } else if (number < kPastAlphaFiveNumbers) {
    // The quotient is 10 to 33 here, so the index stays within the table: 100001 gives A, then
    // 0001.
    field[0] = kAlphaFiveLetters[number / 10'000 - 10];
    putDecimalDigits(field + kCatalogWidth, number % 10'000, static_cast<int>(kCatalogWidth) - 1);
  } else {
    return false;
  }
  return true;
}

}  // namespace tleconv
