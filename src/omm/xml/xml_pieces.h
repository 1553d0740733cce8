// An XML document parsed in pieces, side by side: expat's scanning is most
// of the time an XML file takes, and one parser alone cannot keep up with
// the conversion.
//
// The document is cut right after a `</omm>`, into pieces of about a given
// size. A piece is parsed on its own, by a parser that starts inside the
// root; the first piece by a parser of the whole document. A piece that is
// not the last counts only when its parse ends right after an entry that is
// a child of the root, with nothing unparsed: then the next piece starts
// exactly where a parser of the whole document would stand, and by the same
// token the one after it. A `</omm>` that is no such end tag (in a comment,
// a CDATA section, deeper in the tree) makes the piece before it fail. From
// the first piece that fails, or a piece that grows past its bound without a
// `</omm>`, the rest of the document is parsed in one go, as one parser of
// the whole document would (an XmlHandoff): every fault and every entry is
// found as if the document had never been cut.
//
// The thread contract:
// - The caller's thread alone reads the ByteSource, cuts the pieces, calls
//   next() and destroys the object; it owns the piece being filled.
// - The worker threads take the pieces in order. A piece's bytes are written
//   before it is queued and only read after; its results (entries, how its
//   parse ended) are its worker's from when the worker takes it until it is
//   marked done, and the caller's after.
// - Under one lock: the queue of pieces and their started and done marks,
//   and the stop request. Nothing else is shared.
// - From the first piece that fails, the workers are stopped and joined,
//   and the caller replays the bytes of that piece and of every piece after
//   it into an XmlHandoff (with its own contract), then the source's rest.
// - The destructor stops and joins the workers and the hand-off; each worker
//   ends its piece first.
// - No worker takes a signal (base/thread_signals.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "omm/byte_source.h"
#include "omm/omm_entry.h"
#include "omm/xml/xml_handoff.h"

namespace tleconv {

// A parser of the whole document, or with `insideRoot` of the root's content
// from between two of its entries on.
using XmlParserMaker = std::function<std::unique_ptr<XmlBlockParser>(bool insideRoot)>;

struct XmlPieceSizes {
  std::size_t target = 128 * 1024;   // a piece ends at the first `</omm>` past this
  std::size_t most = 2 * 1024 * 1024;  // a piece without a `</omm>` ends the cutting here
  std::size_t part = 64 * 1024;      // how much of a piece a parser is given at once
};

class XmlPieces {
 public:
  XmlPieces(ByteSource& source, XmlParserMaker make, XmlPieceSizes sizes = {});
  ~XmlPieces();
  XmlPieces(const XmlPieces&) = delete;
  XmlPieces& operator=(const XmlPieces&) = delete;

  // As XmlHandoff::next and ended.
  bool next(OmmEntry& entry);
  XmlParsed ended() const { return ended_; }

 private:
  struct Piece {
    std::string bytes;
    bool first = false;
    bool last = false;               // the source ended after it
    std::exception_ptr sourceError;  // how the source ended, when it failed
    // Under the lock:
    bool started = false;
    bool done = false;
    // The worker's, then the caller's:
    std::vector<OmmEntry> entries;
    bool counts = false;  // its entries are those of the whole document
    XmlParsed parsed = XmlParsed::kGoingOn;
    std::exception_ptr error;
  };

  // The bytes of the failed piece and the pieces after it, then the source.
  class Replay final : public ByteSource {
   public:
    Replay(ByteSource& source, std::size_t part) : source_(source), part_(part) {}
    void add(std::string bytes) { bytes_.push_back(std::move(bytes)); }
    void end(std::exception_ptr error) {
      ended_ = true;
      error_ = std::move(error);
    }
    std::string_view nextBytes() override;

   private:
    ByteSource& source_;
    std::size_t part_;
    std::deque<std::string> bytes_;
    std::size_t at_ = 0;  // in bytes_.front()
    bool ended_ = false;  // no byte of the source follows
    std::exception_ptr error_;
  };

  void work();
  void parsePiece(Piece& piece);
  void cutAhead(std::unique_lock<std::mutex>& lock);
  void readAndCut(std::vector<std::unique_ptr<Piece>>& done);
  void stopWorkers();
  void startReplay();

  ByteSource& source_;
  XmlParserMaker make_;
  XmlPieceSizes sizes_;
  std::vector<std::thread> workers_;

  std::mutex mutex_;
  std::condition_variable toWorkers_;
  std::condition_variable toCaller_;
  // Under the lock:
  std::deque<std::unique_ptr<Piece>> pieces_;  // cut, not yet given, in order
  bool stopping_ = false;

  // The caller's thread's alone:
  std::unique_ptr<Piece> filling_;  // the piece being cut
  std::size_t searchFrom_ = 0;      // where the next `</omm>` may begin
  bool cutEnded_ = false;           // no piece follows those queued
  std::unique_ptr<Piece> giving_;   // the piece whose entries are being given
  std::size_t next_ = 0;
  XmlParsed ended_ = XmlParsed::kGoingOn;
  std::unique_ptr<Replay> replay_;
  std::unique_ptr<XmlBlockParser> replayParser_;
  std::unique_ptr<XmlHandoff> replayHandoff_;  // after its parser: it goes first
};

}  // namespace tleconv
