// The XML reader of OMM files: a root element `ndm` holding `omm` elements,
// or one `omm`. Each `omm` is one entry; its values are the texts of the
// elements named after them inside `metadata` (OBJECT_NAME), `meanElements`
// (EPOCH and the six mean elements) and `tleParameters` (NORAD_CAT_ID,
// ELEMENT_SET_NO, REV_AT_EPOCH, MEAN_MOTION_DOT), wherever those sections
// stand inside the `omm`. Attributes and namespaces declarations mean
// nothing; element names are matched as spelled.
//
// Expat parses the file as it comes, block by block, and the parse is
// suspended at the end of each `omm` so that its entry is given before the
// rest is read: memory stays flat, and the entries before a fault are given
// before it is reported.
//
// A document type declaration ends the parse as malformed where it starts:
// the entities an internal subset declares would otherwise be expanded (the
// "billion laughs"), and no OMM file needs one. Nothing is ever fetched.
#include <climits>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <expat.h>

#include "base/errors.h"
#include "elements/omm_reader.h"

namespace tleconv {
namespace {

// The most bytes of a value kept: far beyond any value, so that memory stays
// flat whatever the file holds. A longer value is marked as cut.
constexpr std::size_t kKeptValueLength = 64 * 1024;

// Nesting deeper than this is not an OMM file (expat keeps every open
// element, so an endless nest would take memory without end).
constexpr int kMaxDepth = 1024;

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

class XmlOmmReader final : public OmmReader {
 public:
  explicit XmlOmmReader(ByteSource& source);

  bool nextEntry(OmmEntry& entry) override;

 private:
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes);
  static void XMLCALL onEnd(void* self, const XML_Char* name);
  static void XMLCALL onText(void* self, const XML_Char* text, int length);
  static void XMLCALL onDoctype(void* self, const XML_Char* name, const XML_Char* system, const XML_Char* publicId,
                                int internalSubset);

  void start(std::string_view name);
  void end();
  void text(std::string_view text);
  void fail();

  // Runs one of the handlers, which must not let a C++ exception through
  // the parser: it is kept and raised once the parser has returned.
  template <typename Handler>
  void guarded(Handler handler) {
    try {
      handler();
    } catch (...) {
      caught_ = std::current_exception();
      XML_StopParser(parser_.get(), XML_FALSE);
    }
  }

  ByteSource& source_;
  std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
  OmmEntry* entry_ = nullptr;  // the entry being filled

  // Where the parse stands: depths count the elements open, the root at 1.
  int depth_ = 0;
  bool rootIsNdm_ = false;
  int ommDepth_ = 0;  // 0 outside an omm
  Section section_ = Section::kNone;
  int sectionDepth_ = 0;
  std::optional<OmmField> field_;  // the value being read, when in one
  bool malformed_ = false;
  std::exception_ptr caught_;

  bool suspended_ = false;  // in the middle of a block, at the end of an entry
  std::string_view rest_;   // of the block last taken from the source, not yet parsed
  bool lastBlockGiven_ = false;
  bool done_ = false;
  bool failed_ = false;
};

XmlOmmReader::XmlOmmReader(ByteSource& source) : source_(source), parser_(XML_ParserCreate(nullptr)) {
  if (!parser_) raiseError(kOutOfMemory);
  XML_Parser parser = parser_.get();
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  XML_SetStartDoctypeDeclHandler(parser, onDoctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

bool XmlOmmReader::nextEntry(OmmEntry& entry) {
  entry.clear();
  if (failed_) raiseError(kInputPastEnd);
  if (done_) return false;
  entry_ = &entry;
  try {
    for (;;) {
      XML_Status status;
      if (suspended_) {
        suspended_ = false;
        status = XML_ResumeParser(parser_.get());
      } else if (!rest_.empty()) {
        // Blocks are far smaller than an int; a larger one goes in parts.
        const std::size_t part = rest_.size() < INT_MAX ? rest_.size() : INT_MAX;
        status = XML_Parse(parser_.get(), rest_.data(), static_cast<int>(part), XML_FALSE);
        rest_.remove_prefix(part);
      } else if (!lastBlockGiven_) {
        rest_ = source_.nextBytes();
        if (!rest_.empty()) continue;
        // The end of the data: what expat still holds must close the
        // document.
        lastBlockGiven_ = true;
        status = XML_Parse(parser_.get(), nullptr, 0, XML_TRUE);
      } else {
        done_ = true;
        return false;
      }
      if (caught_) std::rethrow_exception(std::exchange(caught_, nullptr));
      if (status == XML_STATUS_ERROR) {
        if (XML_GetErrorCode(parser_.get()) == XML_ERROR_NO_MEMORY) raiseError(kOutOfMemory);
        raiseError(kInputPastEnd);
      }
      if (status == XML_STATUS_SUSPENDED) {
        suspended_ = true;
        return true;
      }
    }
  } catch (...) {
    failed_ = true;
    entry.clear();
    throw;
  }
}

void XMLCALL XmlOmmReader::onStart(void* self, const XML_Char* name, const XML_Char**) {
  auto* reader = static_cast<XmlOmmReader*>(self);
  reader->guarded([&] { reader->start(name); });
}

void XMLCALL XmlOmmReader::onEnd(void* self, const XML_Char*) {
  auto* reader = static_cast<XmlOmmReader*>(self);
  reader->guarded([&] { reader->end(); });
}

void XMLCALL XmlOmmReader::onText(void* self, const XML_Char* text, int length) {
  auto* reader = static_cast<XmlOmmReader*>(self);
  reader->guarded([&] { reader->text(std::string_view(text, static_cast<std::size_t>(length))); });
}

void XMLCALL XmlOmmReader::onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<XmlOmmReader*>(self)->fail();
}

void XmlOmmReader::fail() {
  malformed_ = true;
  XML_StopParser(parser_.get(), XML_FALSE);
}

void XmlOmmReader::start(std::string_view name) {
  if (malformed_) return;
  ++depth_;
  if (depth_ > kMaxDepth) return fail();
  if (depth_ == 1) {
    if (name == "ndm") {
      rootIsNdm_ = true;
    } else if (name == "omm") {
      ommDepth_ = 1;
    } else {
      fail();
    }
    return;
  }
  if (ommDepth_ == 0) {
    // Other messages an ndm may hold are no entries.
    if (rootIsNdm_ && depth_ == 2 && name == "omm") ommDepth_ = 2;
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
    entry_->set(*field, std::string_view());
  }
}

void XmlOmmReader::end() {
  if (malformed_) return;
  if (field_ && depth_ == sectionDepth_ + 1) {
    field_.reset();
  } else if (section_ != Section::kNone && depth_ == sectionDepth_) {
    section_ = Section::kNone;
  } else if (ommDepth_ != 0 && depth_ == ommDepth_) {
    ommDepth_ = 0;
    XML_StopParser(parser_.get(), XML_TRUE);
  }
  --depth_;
}

void XmlOmmReader::text(std::string_view text) {
  if (malformed_ || !field_ || depth_ != sectionDepth_ + 1) return;
  const std::size_t kept = entry_->get(*field_).size();
  if (kept + text.size() > kKeptValueLength) {
    text = text.substr(0, kKeptValueLength - kept);
    entry_->markCut(*field_);
  }
  entry_->append(*field_, text);
}

}  // namespace

std::unique_ptr<OmmReader> makeXmlOmmReader(ByteSource& source) { return std::make_unique<XmlOmmReader>(source); }

}  // namespace tleconv
