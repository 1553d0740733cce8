// The XML reader of OMM files: a root element `ndm` holding `omm` elements,
// or one `omm`. Each `omm` is one entry; its values are the texts of the
// elements named after them inside `metadata` (OBJECT_NAME), `meanElements`
// (EPOCH and the six mean elements) and `tleParameters` (NORAD_CAT_ID,
// ELEMENT_SET_NO, REV_AT_EPOCH, MEAN_MOTION_DOT), wherever those sections
// stand inside the `omm`. Attributes and namespace declarations mean
// nothing; element names are matched as spelled.
//
// Expat parses the file as it comes, block by block, and the parse is
// suspended at the end of each `omm` so that its entry is handed on before
// the rest is parsed: memory stays flat, and the entries before a fault are
// given before it is reported.
//
// Expat's scanning is most of the time an XML file takes (its text is about
// six times the size of the same sets as two-line elements), so it runs on a
// thread of its own, a few blocks ahead of the conversion: the source is read
// on the caller's thread and its blocks handed over, and the entries come
// back in order, with the fault or the source's error after the entries
// before it.
//
// A document type declaration ends the parse as malformed where it starts:
// the entities an internal subset declares would otherwise be expanded (the
// "billion laughs"), and no OMM file needs one. Nothing is ever fetched.

#include <climits>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <expat.h>

#include "base/errors.h"
#include "base/signal_mask.h"
#include "omm/omm_reader.h"

namespace tleconv {
namespace {

// Nesting deeper than this is not an OMM file (expat keeps every open
// element, so an endless nest would take memory without end).
constexpr int kMaxDepth = 1024;

// How far the parse may run ahead of the conversion: blocks of the source
// not yet parsed, and entries parsed and not yet taken. A caller that waits
// for entries is woken for a batch of them, not for each one (a wake costs
// about what parsing a small entry does).
constexpr std::size_t kBlocksAhead = 4;
constexpr std::size_t kEntriesAhead = 256;
constexpr std::size_t kBatch = 32;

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

// How a parse ended, or that it goes on.
enum class Parsed {
  kGoingOn,    // the block is parsed; more may follow
  kEnded,      // the document is whole
  kMalformed,  // not XML, or not the XML of an OMM file
  kNoMemory,
  kStopped,    // the reader is going away
};

// The parse of one document: expat and where it stands in the OMM
// structure. Used by one thread at a time; raises nothing (faults are its
// results) except the exceptions of memory, which pass through.
class EntryParser {
 public:
  EntryParser();
  bool created() const { return parser_ != nullptr; }

  // Parses a block, or with `last` the end of the data. `publish` is given
  // each entry that ends on the way, and returns false to stop.
  template <typename Publish>
  Parsed parse(std::string_view block, bool last, Publish publish);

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
  OmmEntry entry_;  // the entry being filled

  // Where the parse stands: depths count the elements open, the root at 1.
  int depth_ = 0;
  bool rootIsNdm_ = false;
  int ommDepth_ = 0;  // 0 outside an omm
  Section section_ = Section::kNone;
  int sectionDepth_ = 0;
  std::optional<OmmField> field_;  // the value being read, when in one
  bool malformed_ = false;
  std::exception_ptr caught_;
};

EntryParser::EntryParser() : parser_(XML_ParserCreate(nullptr)) {
  if (!parser_) return;
  XML_Parser parser = parser_.get();
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  XML_SetStartDoctypeDeclHandler(parser, onDoctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

template <typename Publish>
Parsed EntryParser::parse(std::string_view block, bool last, Publish publish) {
  XML_Parser parser = parser_.get();
  do {
    // Blocks are far smaller than an int; a larger one goes in parts.
    const std::size_t part = block.size() < INT_MAX ? block.size() : INT_MAX;
    const bool end = last && part == block.size();
    XML_Status status = XML_Parse(parser, block.data(), static_cast<int>(part), end ? XML_TRUE : XML_FALSE);
    block.remove_prefix(part);
    while (status == XML_STATUS_SUSPENDED) {
      if (!publish(entry_)) return Parsed::kStopped;
      status = XML_ResumeParser(parser);
    }
    if (caught_) std::rethrow_exception(std::exchange(caught_, nullptr));
    if (status == XML_STATUS_ERROR) {
      return XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY ? Parsed::kNoMemory : Parsed::kMalformed;
    }
  } while (!block.empty());
  return last ? Parsed::kEnded : Parsed::kGoingOn;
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

void EntryParser::fail() {
  malformed_ = true;
  XML_StopParser(parser_.get(), XML_FALSE);
}

void EntryParser::start(std::string_view name) {
  if (malformed_) return;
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
  }
}

void EntryParser::end() {
  if (malformed_) return;
  if (field_ && depth_ == sectionDepth_ + 1) {
    field_.reset();
  } else if (section_ != Section::kNone && depth_ == sectionDepth_) {
    section_ = Section::kNone;
  } else if (ommDepth_ != 0 && depth_ == ommDepth_) {
    // The entry is whole: the parse waits here until it is taken.
    ommDepth_ = 0;
    XML_StopParser(parser_.get(), XML_TRUE);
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

// The reader: the caller's thread reads the source and converts; the parse
// runs on the reader's own thread. Between them, under one lock, the blocks
// not yet parsed and the entries not yet taken.
class XmlOmmReader final : public OmmReader {
 public:
  explicit XmlOmmReader(ByteSource& source) : source_(source) {
    if (!parser_.created()) raiseError(kOutOfMemory);
  }
  ~XmlOmmReader() override;
  XmlOmmReader(const XmlOmmReader&) = delete;
  XmlOmmReader& operator=(const XmlOmmReader&) = delete;

  bool nextEntry(OmmEntry& entry) override;

 private:
  void startParsing();
  void readAhead(std::unique_lock<std::mutex>& lock);
  void parseAll();
  bool publish(OmmEntry& entry);
  void endParse(Parsed parsed, std::exception_ptr caught = nullptr);

  ByteSource& source_;
  EntryParser parser_;  // the reader's thread's alone once it runs
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable toParser_;
  std::condition_variable toCaller_;
  // Under the lock:
  std::deque<std::string> blocks_;
  bool sourceEnded_ = false;         // no block follows those queued
  std::exception_ptr sourceError_;   // how the source ended, when it failed
  std::deque<OmmEntry> entries_;
  bool parseEnded_ = false;
  Parsed parsed_ = Parsed::kGoingOn;  // how the parse ended
  std::exception_ptr parseError_;
  bool stopping_ = false;

  // The caller's thread's alone:
  std::deque<OmmEntry> taken_;  // entries taken from the parse, not yet given
  bool done_ = false;
  bool failed_ = false;
};

XmlOmmReader::~XmlOmmReader() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  toParser_.notify_all();
  thread_.join();
}

void XmlOmmReader::startParsing() {
  // The parse takes no signal: they stay the caller's thread's, as if the
  // reader had no thread of its own.
  const BlockedSignals held;
  try {
    thread_ = std::thread([this] { parseAll(); });
  } catch (const std::system_error&) {
    raiseError(kOutOfMemory);
  }
}

bool XmlOmmReader::nextEntry(OmmEntry& entry) {
  entry.clear();
  if (failed_) raiseError(kInputPastEnd);
  if (done_) return false;
  try {
    if (!thread_.joinable()) startParsing();
    if (taken_.empty()) {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        readAhead(lock);
        if (!entries_.empty()) {
          taken_.swap(entries_);
          toParser_.notify_one();
          break;
        }
        if (parseEnded_) break;
        toCaller_.wait(lock, [&] {
          return entries_.size() >= kBatch || parseEnded_ || (!sourceEnded_ && blocks_.size() < kBlocksAhead);
        });
      }
    }
    if (!taken_.empty()) {
      entry = std::move(taken_.front());
      taken_.pop_front();
      return true;
    }
    // Every entry before the end has been given: now the end itself.
    done_ = true;
    switch (parsed_) {
      case Parsed::kEnded:
        return false;
      case Parsed::kNoMemory:
        raiseError(kOutOfMemory);
      case Parsed::kStopped:
      case Parsed::kGoingOn:
        if (parseError_) std::rethrow_exception(parseError_);
        if (sourceError_) std::rethrow_exception(sourceError_);
        raiseError(kInputPastEnd);
      case Parsed::kMalformed:
        raiseError(kInputPastEnd);
    }
    raiseError(kInputPastEnd);
  } catch (...) {
    failed_ = true;
    entry.clear();
    throw;
  }
}

// Tops the blocks up from the source. The source is read without the lock;
// its error is kept for after the entries before it.
void XmlOmmReader::readAhead(std::unique_lock<std::mutex>& lock) {
  while (!sourceEnded_ && blocks_.size() < kBlocksAhead) {
    lock.unlock();
    std::string block;
    std::exception_ptr error;
    try {
      block.assign(source_.nextBytes());
    } catch (const RaisedError&) {
      error = std::current_exception();
    }
    lock.lock();
    if (error) {
      sourceError_ = error;
      sourceEnded_ = true;
    } else if (block.empty()) {
      sourceEnded_ = true;
    } else {
      blocks_.push_back(std::move(block));
    }
    toParser_.notify_one();
  }
}

// The reader's thread: parses block after block until the document ends, a
// fault is found, the source fails or the reader goes.
void XmlOmmReader::parseAll() {
  try {
    for (;;) {
      std::string block;
      bool last = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        toParser_.wait(lock, [&] { return stopping_ || !blocks_.empty() || sourceEnded_; });
        if (stopping_) return;
        if (!blocks_.empty()) {
          block = std::move(blocks_.front());
          blocks_.pop_front();
          toCaller_.notify_one();
        } else if (sourceError_) {
          // The source failed: the document is never ended.
          lock.unlock();
          return endParse(Parsed::kGoingOn);
        } else {
          last = true;
        }
      }
      const Parsed parsed = parser_.parse(block, last, [this](OmmEntry& entry) { return publish(entry); });
      if (parsed != Parsed::kGoingOn) return endParse(parsed);
    }
  } catch (...) {
    endParse(Parsed::kGoingOn, std::current_exception());
  }
}

// Hands an entry over, waiting for room; false when the reader goes.
bool XmlOmmReader::publish(OmmEntry& entry) {
  std::unique_lock<std::mutex> lock(mutex_);
  toParser_.wait(lock, [&] { return stopping_ || entries_.size() < kEntriesAhead; });
  if (stopping_) return false;
  entries_.push_back(std::move(entry));
  if (entries_.size() == kBatch) toCaller_.notify_one();
  return true;
}

void XmlOmmReader::endParse(Parsed parsed, std::exception_ptr caught) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    parseEnded_ = true;
    parsed_ = parsed;
    parseError_ = std::move(caught);
  }
  toCaller_.notify_one();
}

}  // namespace

std::unique_ptr<OmmReader> makeXmlOmmReader(ByteSource& source) { return std::make_unique<XmlOmmReader>(source); }

}  // namespace tleconv
