// The XML reader of OMM files: a root element `ndm` holding `omm` elements,
// or one `omm`. Each `omm` is one entry; its values are the texts of the
// elements named after them inside `metadata` (OBJECT_NAME), `meanElements`
// (EPOCH and the six mean elements) and `tleParameters` (NORAD_CAT_ID,
// ELEMENT_SET_NO, REV_AT_EPOCH, MEAN_MOTION_DOT), wherever those sections
// stand inside the `omm`. Attributes and namespace declarations mean
// nothing; element names are matched as spelled.
//
// Expat parses the file as it comes, block by block, and each `omm` is
// handed on as it ends, before the rest is parsed: memory stays flat, and
// the entries before a fault are given before it is reported. Nothing
// between two tags (a text, an attribute, a comment) may be longer than
// kLongestToken: expat keeps an unfinished token whole, so a longer one is
// refused as malformed once it passes the bound, and memory stays flat
// whatever the file holds.
//
// Expat's scanning is most of the time an XML file takes (its text is about
// six times the size of the same sets as two-line elements), so the document
// is parsed in pieces, side by side, on threads of their own ahead of the
// conversion (xml_pieces.h); the walk here knows no thread.
//
// A document type declaration ends the parse as malformed where it starts:
// the entities an internal subset declares would otherwise be expanded (the
// "billion laughs"), and no OMM file needs one. Nothing is ever fetched.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <expat.h>

#include "base/errors.h"
#include "omm/xml/omm_xml_reader.h"
#include "omm/xml/xml_handoff.h"
#include "omm/xml/xml_pieces.h"

namespace tleconv {
namespace {

// Nesting deeper than this is not an OMM file (expat keeps every open
// element, so an endless nest would take memory without end).
constexpr int kMaxDepth = 1024;

// The most bytes from one tag to the next (the start of either): far more
// than any OMM file puts there, and little enough to hold.
constexpr long long kLongestToken = 4 * 1024 * 1024;

enum class Section { kNone, kMetadata, kMeanElements, kTleParameters };

Section sectionNamed(std::string_view name) {
  if (name == "metadata") return Section::kMetadata;
  if (name == "meanElements") return Section::kMeanElements;
  if (name == "tleParameters") return Section::kTleParameters;
  return Section::kNone;
}

// The section a field is read in.
Section sectionOf(OmmField field) {
  switch (field) {
    case OmmField::kObjectName:
      return Section::kMetadata;
    case OmmField::kEpoch:
    case OmmField::kMeanMotion:
    case OmmField::kEccentricity:
    case OmmField::kInclination:
    case OmmField::kRaOfAscNode:
    case OmmField::kArgOfPericenter:
    case OmmField::kMeanAnomaly:
      return Section::kMeanElements;
    case OmmField::kNoradCatId:
    case OmmField::kElementSetNo:
    case OmmField::kRevAtEpoch:
    case OmmField::kMeanMotionDot:
      return Section::kTleParameters;
  }
  return Section::kNone;
}

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The parse of one document: expat and where it stands in the OMM
// structure. Used by one thread at a time (the hand-off's parse thread);
// raises nothing (faults are its results) except the exceptions of memory
// and of the sink, which pass through.
class EntryParser final : public XmlBlockParser {
 public:
  // With `insideRoot`, the parse starts inside an `ndm` root, between two
  // of its entries, in UTF-8.
  explicit EntryParser(bool insideRoot);

  XmlParsed parse(std::string_view block, bool last, XmlEntrySink& sink) override;
  XmlParsed parseHeld(XmlEntrySink& sink) override;
  bool endsBetweenEntries() const override {
    return !malformed_ && utf8_ && rootIsNdm_ && depth_ == 1 && lastEntryEnd_ + kEntryEndLength == fed_;
  }

 private:
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes);
  static void XMLCALL onEnd(void* self, const XML_Char* name);
  static void XMLCALL onText(void* self, const XML_Char* text, int length);
  static void XMLCALL onDoctype(void* self, const XML_Char* name, const XML_Char* system, const XML_Char* publicId,
                                int internalSubset);
  static void XMLCALL onDeclaration(void* self, const XML_Char* version, const XML_Char* encoding, int standalone);

  void start(std::string_view name);
  void end();
  void text(std::string_view text);
  void fail();
  // Texts are only wanted inside a value: elsewhere expat is spared the
  // call for every blank between two tags.
  void wantText(bool wanted) { XML_SetCharacterDataHandler(parser_.get(), wanted ? onText : nullptr); }

  // Runs one of the handlers, which must not let a C++ exception through
  // the parser: it is kept and thrown again once the parser has returned.
  template <typename Handler>
  void guarded(Handler handler) {
    try {
      handler();
    } catch (...) {
      caught_ = std::current_exception();
      XML_StopParser(parser_.get(), XML_FALSE);
    }
  }

  std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
  XmlEntrySink* sink_ = nullptr;  // during a parse call
  OmmEntry entry_;                // the entry being filled

  // Where the parse stands: depths count the elements open, the root at 1.
  int depth_ = 0;
  bool rootIsNdm_ = false;
  int ommDepth_ = 0;  // 0 outside an omm
  Section section_ = Section::kNone;
  int sectionDepth_ = 0;
  std::optional<OmmField> field_;  // the value being read, when in one
  bool malformed_ = false;
  std::exception_ptr caught_;
  // The bytes given to expat so far, where the last tag began, and where
  // the end tag of the last entry that is a child of the root began.
  static constexpr long long kEntryEndLength = 6;  // </omm>
  long long fed_ = 0;
  long long lastTag_ = 0;
  long long lastEntryEnd_ = -kEntryEndLength;
  bool insideRoot_;
  bool utf8_ = true;  // the document is read as UTF-8
};

EntryParser::EntryParser(bool insideRoot)
    : parser_(XML_ParserCreate(insideRoot ? "UTF-8" : nullptr)), insideRoot_(insideRoot) {
  if (!parser_) return;
  XML_Parser parser = parser_.get();
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetStartDoctypeDeclHandler(parser, onDoctype);
  XML_SetXmlDeclHandler(parser, onDeclaration);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlParsed EntryParser::parse(std::string_view block, bool last, XmlEntrySink& sink) {
  if (!parser_) return XmlParsed::kNoMemory;
  XML_Parser parser = parser_.get();
  sink_ = &sink;
  if (fed_ == 0 && insideRoot_) {
    constexpr std::string_view kRoot = "<ndm>";
    if (XML_Parse(parser, kRoot.data(), static_cast<int>(kRoot.size()), XML_FALSE) == XML_STATUS_ERROR) {
      return XmlParsed::kNoMemory;
    }
    fed_ = static_cast<long long>(kRoot.size());
  }
  // A document in UTF-16 starts with a zero byte in its first two.
  for (std::size_t i = 0; fed_ + static_cast<long long>(i) < 2 && i < block.size(); ++i) {
    if (block[i] == '\0') utf8_ = false;
  }
  do {
    // Blocks are far smaller than an int; a larger one goes in parts.
    const std::size_t part = block.size() < INT_MAX ? block.size() : INT_MAX;
    const bool end = last && part == block.size();
    const XML_Status status = XML_Parse(parser, block.data(), static_cast<int>(part), end ? XML_TRUE : XML_FALSE);
    block.remove_prefix(part);
    fed_ += static_cast<long long>(part);
    if (caught_) std::rethrow_exception(std::exchange(caught_, nullptr));
    if (status == XML_STATUS_ERROR) {
      return XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY ? XmlParsed::kNoMemory : XmlParsed::kMalformed;
    }
    // What expat holds unparsed since the last tag began is one unfinished
    // token, or the text after the tag.
    if (fed_ - lastTag_ > kLongestToken) return XmlParsed::kMalformed;
  } while (!block.empty());
  return last ? XmlParsed::kEnded : XmlParsed::kGoingOn;
}

// Expat keeps back the bytes after a long token until about as many again
// have come (or the data end), so that it does not scan the token anew for
// every small block; with no more to come, it is told to scan them now.
XmlParsed EntryParser::parseHeld(XmlEntrySink& sink) {
  if (!parser_) return XmlParsed::kNoMemory;
  XML_Parser parser = parser_.get();
  sink_ = &sink;
  XML_SetReparseDeferralEnabled(parser, XML_FALSE);
  const XML_Status status = XML_Parse(parser, "", 0, XML_FALSE);
  if (caught_) std::rethrow_exception(std::exchange(caught_, nullptr));
  if (status == XML_STATUS_ERROR) {
    return XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY ? XmlParsed::kNoMemory : XmlParsed::kMalformed;
  }
  return XmlParsed::kGoingOn;
}

void XMLCALL EntryParser::onStart(void* self, const XML_Char* name, const XML_Char**) {
  auto* parser = static_cast<EntryParser*>(self);
  parser->guarded([&] { parser->start(name); });
}

void XMLCALL EntryParser::onEnd(void* self, const XML_Char*) {
  auto* parser = static_cast<EntryParser*>(self);
  parser->guarded([&] { parser->end(); });
}

void XMLCALL EntryParser::onText(void* self, const XML_Char* text, int length) {
  auto* parser = static_cast<EntryParser*>(self);
  parser->guarded([&] { parser->text(std::string_view(text, static_cast<std::size_t>(length))); });
}

void XMLCALL EntryParser::onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<EntryParser*>(self)->fail();
}

void XMLCALL EntryParser::onDeclaration(void* self, const XML_Char*, const XML_Char* encoding, int) {
  if (encoding == nullptr) return;
  std::string_view name(encoding);
  const std::string_view utf8 = "UTF-8";
  auto* parser = static_cast<EntryParser*>(self);
  parser->utf8_ = name.size() == utf8.size() && std::equal(name.begin(), name.end(), utf8.begin(), [](char a, char b) {
                    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
                  });
}

void EntryParser::fail() {
  malformed_ = true;
  XML_StopParser(parser_.get(), XML_FALSE);
}

void EntryParser::start(std::string_view name) {
  if (malformed_) return;
  lastTag_ = XML_GetCurrentByteIndex(parser_.get());
  ++depth_;
  if (depth_ > kMaxDepth) return fail();
  if (depth_ == 1) {
    if (name == "ndm") {
      rootIsNdm_ = true;
    } else if (name == "omm") {
      ommDepth_ = 1;
      entry_.clear();
    } else {
      fail();
    }
    return;
  }
  if (ommDepth_ == 0) {
    // Other messages an ndm may hold are no entries.
    if (rootIsNdm_ && depth_ == 2 && name == "omm") {
      ommDepth_ = 2;
      entry_.clear();
    }
    return;
  }
  if (field_) return;  // inside a value: its text alone counts
  if (section_ == Section::kNone) {
    section_ = sectionNamed(name);
    sectionDepth_ = depth_;
    return;
  }
  if (depth_ != sectionDepth_ + 1) return;
  const std::optional<OmmField> field = ommFieldNamed(name);
  if (field && sectionOf(*field) == section_) {
    field_ = field;
    // A value given twice keeps its last text.
    entry_.set(*field, std::string_view());
    wantText(true);
  }
}

void EntryParser::end() {
  if (malformed_) return;
  lastTag_ = XML_GetCurrentByteIndex(parser_.get());
  if (field_ && depth_ == sectionDepth_ + 1) {
    field_.reset();
    wantText(false);
  } else if (section_ != Section::kNone && depth_ == sectionDepth_) {
    section_ = Section::kNone;
  } else if (ommDepth_ != 0 && depth_ == ommDepth_) {
    // The entry is whole: it is handed on before the parse goes on.
    if (ommDepth_ == 2) lastEntryEnd_ = lastTag_;
    ommDepth_ = 0;
    sink_->take(entry_);
  }
  --depth_;
}

void EntryParser::text(std::string_view text) {
  if (malformed_ || !field_ || depth_ != sectionDepth_ + 1) return;
  const std::size_t kept = entry_.get(*field_).size();
  if (kept + text.size() > kKeptValueLength) {
    text = text.substr(0, kKeptValueLength - kept);
    entry_.markCut(*field_);
  }
  entry_.append(*field_, text);
}

// The reader: the caller's thread reads the source and converts; the
// document is parsed on other threads, in pieces (xml_pieces.h).
class XmlOmmReader final : public OmmReader {
 public:
  XmlOmmReader(ByteSource& source, const XmlPieceSizes& sizes)
      : pieces_(source, [](bool insideRoot) { return std::make_unique<EntryParser>(insideRoot); }, sizes) {}

  bool nextEntry(OmmEntry& entry) override;

 private:
  XmlPieces pieces_;
  bool done_ = false;
  bool failed_ = false;
};

bool XmlOmmReader::nextEntry(OmmEntry& entry) {
  entry.clear();
  if (failed_) raiseError(kInputPastEnd);
  if (done_) return false;
  try {
    if (pieces_.next(entry)) return true;
    done_ = true;
    switch (pieces_.ended()) {
      case XmlParsed::kEnded:
        return false;
      case XmlParsed::kNoMemory:
        raiseError(kOutOfMemory);
      case XmlParsed::kGoingOn:
      case XmlParsed::kMalformed:
        raiseError(kInputPastEnd);
    }
    raiseError(kInputPastEnd);
  } catch (...) {
    failed_ = true;
    entry.clear();
    throw;
  }
}

}  // namespace

std::unique_ptr<OmmReader> makeXmlOmmReader(ByteSource& source) {
  return std::make_unique<XmlOmmReader>(source, XmlPieceSizes());
}

std::unique_ptr<OmmReader> makeXmlOmmReaderInPieces(ByteSource& source, std::size_t pieceBytes) {
  XmlPieceSizes sizes;
  sizes.target = pieceBytes;
  return std::make_unique<XmlOmmReader>(source, sizes);
}

}  // namespace tleconv
