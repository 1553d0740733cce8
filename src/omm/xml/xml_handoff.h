// The hand-off between the two threads of the XML reader: the caller's
// thread, which reads the file's blocks and converts the entries, and the
// parse thread, which turns the blocks into entries a few blocks ahead.
//
// The thread contract:
// - The caller's thread alone reads the ByteSource, calls next() and
//   destroys the hand-off. The source is never touched by the parse thread,
//   so its errors are raised where every other error of the file is.
// - The parse thread alone uses the XmlBlockParser, from the first next()
//   until the thread ends; the parser must outlive the hand-off. It is given
//   the blocks in order, each once, and hands each whole entry over through
//   XmlEntrySink::take, from inside its parse call.
// - Between them, under one lock: the blocks read and not yet parsed, the
//   entries parsed and not yet given, the spare blocks and entries that go
//   back to be filled again (their strings keep their room), and how each
//   side ended. Nothing else is shared.
// - How the parse ends (the document whole, malformed, out of memory, or an
//   exception thrown on the parse thread, carried as an exception_ptr) and
//   how the source ends (its error, kept the same way) reach the caller only
//   after every entry parsed before that end.
// - The destructor tells the parse thread to stop, wakes it wherever it
//   waits and joins it: the parser is no longer used once it returns.
// - The parse thread takes no signal (base/thread_signals.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "omm/byte_source.h"
#include "omm/omm_entry.h"

namespace tleconv {

// How a parse ended, or that it goes on.
enum class XmlParsed {
  kGoingOn,    // the block is parsed; more may follow
  kEnded,      // the document is whole
  kMalformed,  // not XML, or not the XML of an OMM file
  kNoMemory,
};

// Where a parser hands its entries over.
class XmlEntrySink {
 public:
  // Takes the entry's values; `entry` is left with another entry's room, to
  // be cleared and filled again. May throw (the hand-off stops this way).
  virtual void take(OmmEntry& entry) = 0;

 protected:
  ~XmlEntrySink() = default;
};

// What a parse thread runs.
class XmlBlockParser {
 public:
  virtual ~XmlBlockParser() = default;
  // Parses a block, or with `last` the end of the data; each entry that
  // ends on the way goes to `sink`. Exceptions pass through.
  virtual XmlParsed parse(std::string_view block, bool last, XmlEntrySink& sink) = 0;
  // After blocks that parsed and went on, when no more will come (the
  // source failed): parses all that they hold, which the parser may have
  // kept back to wait for more, without ending the document, so that every
  // entry that ends in them goes to `sink`.
  virtual XmlParsed parseHeld(XmlEntrySink& sink) = 0;
  // After blocks that parsed and went on: whether they end right after an
  // entry that is a child of the root, with nothing left unparsed, in a
  // document read as UTF-8. A parser that starts inside the root can go on
  // from there as this one would (xml_pieces.h).
  virtual bool endsBetweenEntries() const = 0;
};

class XmlHandoff final : private XmlEntrySink {
 public:
  XmlHandoff(ByteSource& source, XmlBlockParser& parser) : source_(source), parser_(parser) {}
  ~XmlHandoff();
  XmlHandoff(const XmlHandoff&) = delete;
  XmlHandoff& operator=(const XmlHandoff&) = delete;

  // The next entry, in the file's order, swapped into `entry`; false once
  // every entry is given, and then ended() tells how the parse ended. The
  // source's error, or an exception of the parse thread, is thrown instead
  // once the entries before it are given. Starts the parse thread at the
  // first call; its failure to start raises 7.
  bool next(OmmEntry& entry);
  // How the parse ended (kGoingOn: it stopped for the source's error).
  XmlParsed ended() const { return ended_; }

 private:
  // The parse thread's side.
  void parseAll();
  void take(OmmEntry& entry) override;
  void endParse(XmlParsed parsed, std::exception_ptr caught);
  // The caller's side.
  void readAhead(std::unique_lock<std::mutex>& lock);

  ByteSource& source_;
  XmlBlockParser& parser_;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable toParser_;
  std::condition_variable toCaller_;
  // Under the lock:
  std::deque<std::string> blocks_;       // read, not yet parsed, in order
  std::vector<std::string> spareBlocks_;
  bool sourceEnded_ = false;             // no block follows those queued
  std::exception_ptr sourceError_;       // how the source ended, when it failed
  std::vector<OmmEntry> parsed_;         // parsed, not yet taken, in order
  std::vector<OmmEntry> spareEntries_;
  bool parseEnded_ = false;
  XmlParsed parseResult_ = XmlParsed::kGoingOn;
  std::exception_ptr parseError_;
  bool stopping_ = false;

  // The caller's thread's alone:
  std::vector<OmmEntry> taken_;  // taken from the parse; given up to next_
  std::size_t next_ = 0;
  XmlParsed ended_ = XmlParsed::kGoingOn;
};

}  // namespace tleconv
