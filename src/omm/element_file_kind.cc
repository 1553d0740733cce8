#include "omm/element_file_kind.h"

#include <array>
#include <string>

#include "omm/blanks.h"
#include "omm/csv_scanner.h"

namespace tleconv {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";


std::string_view skipBlanksAndLineEnds(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlankOrLineEnd(text[at])) ++at;
  return text.substr(at);
}

// The first line, read as a CSV record, names the three columns no OMM file
// goes without. The line has to end within the head (or with the data).
bool isCsvHeader(std::string_view head, bool whole) {
  constexpr std::array<std::string_view, 3> kNeeded = {"EPOCH", "MEAN_MOTION", "NORAD_CAT_ID"};
  constexpr std::size_t kLongestName = 32;  // a longer column name is none of them
  ViewBytes bytes(head);
  CsvScanner scanner(bytes);
  std::array<bool, kNeeded.size()> found{};
  std::string name;
  bool cut = false;
  for (;;) {
    const CsvScanner::End end = scanner.nextField(name, kLongestName, cut);
    if (end == CsvScanner::End::kUnclosedQuote) return false;
    if (end == CsvScanner::End::kData && !whole) return false;
    for (std::size_t i = 0; i < kNeeded.size(); ++i) {
      if (!cut && trimBlanks(name) == kNeeded[i]) found[i] = true;
    }
    if (end != CsvScanner::End::kComma) break;
  }
  return found[0] && found[1] && found[2];
}

// CCSDS_OMM_VERS, blanks, then "=".
bool isKvnStart(std::string_view text) {
  constexpr std::string_view kVersionKey = "CCSDS_OMM_VERS";
  if (!text.starts_with(kVersionKey)) return false;
  text.remove_prefix(kVersionKey.size());
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text.starts_with('=');
}

// An object ({ then ", blanks and line ends between them allowed) or an
// array ([, blanks and line ends, then { or ]).
bool isJsonStart(std::string_view text) {
  if (text.empty() || (text.front() != '{' && text.front() != '[')) return false;
  const char open = text.front();
  const std::string_view rest = skipBlanksAndLineEnds(text.substr(1));
  if (rest.empty()) return false;
  return open == '{' ? rest.front() == '"' : rest.front() == '{' || rest.front() == ']';
}

bool isXmlNameEnd(char c) { return isBlankOrLineEnd(c) || c == '>' || c == '/'; }

// `text` starts with the name, followed by a byte that ends a name.
bool startsWithName(std::string_view text, std::string_view name) {
  return text.size() > name.size() && text.starts_with(name) && isXmlNameEnd(text[name.size()]);
}

bool isOmmRoot(std::string_view text) { return startsWithName(text, "ndm") || startsWithName(text, "omm"); }

// The DOCTYPE's name is ndm or omm: after it come blanks, the internal
// subset's "[" (no blank is needed before it) or the declaration's end.
bool namesOmmDocument(std::string_view text) {
  for (const std::string_view name : {std::string_view("ndm"), std::string_view("omm")}) {
    if (text.size() > name.size() && text.starts_with(name) &&
        (isBlankOrLineEnd(text[name.size()]) || text[name.size()] == '[' || text[name.size()] == '>')) {
      return true;
    }
  }
  return false;
}

// The kind an XML prolog gives: the declaration, processing instructions,
// comments and blanks are stepped over up to the root element or a DOCTYPE.
// A DOCTYPE is never read past its name (its entities would be expanded by
// any parser that did, and the root behind its subset is not looked for):
// one that names ndm or omm makes the document malformed, one that names
// anything else makes the file no OMM file, as a saved web page's
// "<!DOCTYPE html>" does.
ElementFileKind xmlKind(std::string_view text) {
  for (;;) {
    text = skipBlanksAndLineEnds(text);
    if (text.starts_with("<?")) {
      const std::size_t end = text.find("?>");
      if (end == std::string_view::npos) return ElementFileKind::kTwoLine;
      text.remove_prefix(end + 2);
    } else if (text.starts_with("<!--")) {
      const std::size_t end = text.find("-->", 4);
      if (end == std::string_view::npos) return ElementFileKind::kTwoLine;
      text.remove_prefix(end + 3);
    } else if (text.starts_with("<!DOCTYPE")) {
      const std::string_view name = skipBlanksAndLineEnds(text.substr(9));
      return namesOmmDocument(name) ? ElementFileKind::kMalformedXml : ElementFileKind::kTwoLine;
    } else if (text.starts_with('<')) {
      return isOmmRoot(text.substr(1)) ? ElementFileKind::kXml : ElementFileKind::kTwoLine;
    } else {
      return ElementFileKind::kTwoLine;
    }
  }
}

// `text` is shorter than `whole` and begins it: more bytes may make it so.
bool mayBecome(std::string_view text, std::string_view whole) {
  return text.size() < whole.size() && whole.starts_with(text);
}

// A name after which the bytes that follow decide isOmmRoot no more.
bool rootNameSettled(std::string_view name) {
  return !name.empty() && !mayBecome(name, "ndm ") && !mayBecome(name, "omm ");
}

// Whether what follows `text` can still change what xmlKind gives it.
bool xmlKindSettled(std::string_view text) {
  for (;;) {
    text = skipBlanksAndLineEnds(text);
    if (text.empty() || mayBecome(text, "<?") || mayBecome(text, "<!--") || mayBecome(text, "<!DOCTYPE ")) {
      return false;
    }
    if (text.starts_with("<?")) {
      const std::size_t end = text.find("?>");
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 2);
    } else if (text.starts_with("<!--")) {
      const std::size_t end = text.find("-->", 4);
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 3);
    } else if (text.starts_with("<!DOCTYPE")) {
      return rootNameSettled(skipBlanksAndLineEnds(text.substr(9)));
    } else {
      return !text.starts_with('<') || rootNameSettled(text.substr(1));
    }
  }
}

// Whether the first line, read as a CSV record, has ended in the text.
bool firstRecordEnded(std::string_view text) {
  ViewBytes bytes(text);
  CsvScanner scanner(bytes);
  std::string name;
  bool cut = false;
  for (;;) {
    const CsvScanner::End end = scanner.nextField(name, 0, cut);
    if (end != CsvScanner::End::kComma) return end == CsvScanner::End::kLine;
  }
}

}  // namespace

bool elementFileKindSettled(std::string_view head) {
  // Each test of elementFileKind in turn: a test the bytes to come may still
  // pass or fail leaves the kind open.
  const std::string_view text = skipBlanksAndLineEnds(head);
  // No first line can have ended without a line end: a stream whose bytes
  // come one by one is not read through again for each.
  if (text.find_first_of("\r\n") == std::string_view::npos || !firstRecordEnded(text)) return false;
  // With the first line whole, the version key and what follows it on
  // that line have come.
  if (isCsvHeader(text, false) || isKvnStart(text)) return true;
  if (text.front() == '{' || text.front() == '[') return !skipBlanksAndLineEnds(text.substr(1)).empty();
  if (text.front() == '<') return xmlKindSettled(text);
  return true;
}

std::size_t byteOrderMarkLength(std::string_view head) {
  return head.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

ElementFileKind elementFileKind(std::string_view head, bool whole) {
  const std::string_view text = skipBlanksAndLineEnds(head);
  if (text.empty()) return ElementFileKind::kTwoLine;
  if (isCsvHeader(text, whole)) return ElementFileKind::kCsv;
  if (isKvnStart(text)) return ElementFileKind::kKvn;
  if (isJsonStart(text)) return ElementFileKind::kJson;
  if (text.front() == '<') return xmlKind(text);
  return ElementFileKind::kTwoLine;
}

std::string_view malformedText(ElementFileKind kind) {
  switch (kind) {
    case ElementFileKind::kCsv: return "malformed CSV";
    case ElementFileKind::kKvn: return "malformed KVN";
    case ElementFileKind::kJson: return "malformed JSON";
    case ElementFileKind::kXml:
    case ElementFileKind::kMalformedXml: return "malformed XML";
    case ElementFileKind::kTwoLine: break;
  }
  return "malformed file";
}

}  // namespace tleconv
