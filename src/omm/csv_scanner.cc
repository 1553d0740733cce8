#include "omm/csv_scanner.h"

#include <algorithm>
#include <array>

namespace tleconv {
namespace {

// The bytes that end a plain field.
constexpr std::array<bool, 256> kEndsPlain = [] {
  std::array<bool, 256> ends{};
  ends[','] = ends['\r'] = ends['\n'] = true;
  return ends;
}();

// Appends what still fits of `part` to the field.
void keepPart(std::string& field, std::string_view part, std::size_t keep, bool& cut) {
  const std::size_t room = keep - std::min(keep, field.size());
  if (part.size() > room) cut = true;
  field.append(part.substr(0, room));
}

}  // namespace

bool CsvScanner::atEnd() { return !view_.more(); }

CsvScanner::End CsvScanner::nextField(std::string& field, std::size_t keep, bool& cut) {
  field.clear();
  cut = false;
  if (!view_.more()) return End::kData;

  if (view_.front() == '"') {
    // A quoted field runs to the quote that is not doubled; everything up to
    // it, commas and line ends included, is the field's.
    view_.skip(1);
    for (;;) {
      if (!view_.more()) return End::kUnclosedQuote;
      const std::string_view bytes = view_.bytes();
      const std::size_t quote = bytes.find('"');
      keepPart(field, bytes.substr(0, quote), keep, cut);
      if (quote == std::string_view::npos) {
        view_.skipAll();
        continue;
      }
      view_.skip(quote + 1);
      if (!view_.more() || view_.front() != '"') break;
      keepPart(field, "\"", keep, cut);  // "" stands for one quote
      view_.skip(1);
    }
    // Bytes between the closing quote and the delimiter, which a well-formed
    // file does not have, are kept as part of the field.
  }

  for (;;) {
    if (!view_.more()) return End::kData;
    const std::string_view bytes = view_.bytes();
    const auto stop = std::find_if(bytes.begin(), bytes.end(),
                                   [](char c) { return kEndsPlain[static_cast<unsigned char>(c)]; });
    const std::size_t length = static_cast<std::size_t>(stop - bytes.begin());
    keepPart(field, bytes.substr(0, length), keep, cut);
    if (stop == bytes.end()) {
      view_.skipAll();
      continue;
    }
    const char delimiter = *stop;
    view_.skip(length + 1);
    if (delimiter == ',') return End::kComma;
    // CR LF is one line end; so are a lone LF and a lone CR.
    if (delimiter == '\r' && view_.more() && view_.front() == '\n') view_.skip(1);
    return End::kLine;
  }
}

}  // namespace tleconv
