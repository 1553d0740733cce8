#include "omm/xml/xml_pieces.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/thread_signals.h"

namespace tleconv {
namespace {

constexpr std::string_view kEntryEnd = "</omm>";

// Parsers side by side (one less than the machine has processors, at most
// eight). The sets are made on the set makers' threads, so the caller's
// thread only cuts the pieces and hands their entries on. Each parser holds
// a few pieces and their entries: with pieces of 128 KiB, eight of them stay
// within about 12 MiB.
constexpr unsigned kMostWorkers = 8;

// A piece's entries, in the order they end.
class Collect final : public XmlEntrySink {
 public:
  explicit Collect(std::vector<OmmEntry>& entries) : entries_(entries) {}
  void take(OmmEntry& entry) override {
    entries_.emplace_back();
    std::swap(entries_.back(), entry);
  }

 private:
  std::vector<OmmEntry>& entries_;
};

}  // namespace

XmlPieces::XmlPieces(ByteSource& source, XmlParserMaker make, XmlPieceSizes sizes)
    : source_(source), make_(std::move(make)), sizes_(sizes) {}

XmlPieces::~XmlPieces() { stopWorkers(); }

bool XmlPieces::next(OmmEntry& entry) {
  for (;;) {
    if (replayHandoff_) {
      const bool got = replayHandoff_->next(entry);
      if (!got) ended_ = replayHandoff_->ended();
      return got;
    }
    if (giving_) {
      if (next_ < giving_->entries.size()) {
        std::swap(entry, giving_->entries[next_++]);
        return true;
      }
      if (giving_->last) {
        // Every entry before the end has been given: now the end itself.
        ended_ = giving_->parsed;
        if (giving_->error) std::rethrow_exception(giving_->error);
        if (giving_->parsed == XmlParsed::kGoingOn && giving_->sourceError) {
          std::rethrow_exception(giving_->sourceError);
        }
        return false;
      }
      giving_.reset();
    }
    if (workers_.empty()) {
      const unsigned cores = std::thread::hardware_concurrency();
      const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostWorkers);
      try {
        while (workers_.size() < count) {
          startWithoutSignals([this] { workers_.emplace_back([this] { work(); }); });
        }
      } catch (const std::system_error&) {
        if (workers_.empty()) raiseError(kOutOfMemory);
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t ahead = workers_.size() + 2;
    for (;;) {
      cutAhead(lock);
      if (!pieces_.empty() && pieces_.front()->done) break;
      toCaller_.wait(lock, [&] {
        return (!pieces_.empty() && pieces_.front()->done) || (!cutEnded_ && pieces_.size() < ahead);
      });
    }
    giving_ = std::move(pieces_.front());
    pieces_.pop_front();
    lock.unlock();
    next_ = 0;
    if (!giving_->counts) startReplay();
  }
}

// Cuts pieces until enough wait to be parsed or given. The source is read
// without the lock.
void XmlPieces::cutAhead(std::unique_lock<std::mutex>& lock) {
  const std::size_t ahead = workers_.size() + 2;
  while (!cutEnded_ && pieces_.size() < ahead) {
    std::vector<std::unique_ptr<Piece>> cut;
    lock.unlock();
    readAndCut(cut);
    lock.lock();
    if (cut.empty()) continue;
    for (std::unique_ptr<Piece>& piece : cut) pieces_.push_back(std::move(piece));
    toWorkers_.notify_all();
  }
}

// Reads one block into the piece being filled and puts in `cut` every piece
// it completes.
void XmlPieces::readAndCut(std::vector<std::unique_ptr<Piece>>& cut) {
  if (!filling_) {
    filling_ = std::make_unique<Piece>();
    filling_->first = true;
  }
  std::string_view block;
  std::exception_ptr error;
  try {
    block = source_.nextBytes();
  } catch (const RaisedError&) {
    error = std::current_exception();
  }
  if (error || block.empty()) {
    filling_->last = true;
    filling_->sourceError = error;
    cut.push_back(std::move(filling_));
    cutEnded_ = true;
    return;
  }
  filling_->bytes.append(block);
  for (;;) {
    std::string& bytes = filling_->bytes;
    if (bytes.size() < sizes_.target) return;
    const std::size_t from = std::max(searchFrom_, sizes_.target > kEntryEnd.size() ? sizes_.target - kEntryEnd.size() : 0);
    const std::size_t at = bytes.find(kEntryEnd, from);
    if (at == std::string::npos) {
      searchFrom_ = bytes.size() >= kEntryEnd.size() ? bytes.size() - kEntryEnd.size() + 1 : 0;
      if (bytes.size() > sizes_.most) {
        // No entry ends here: the rest is parsed in one go.
        filling_->started = true;
        filling_->done = true;
        cut.push_back(std::move(filling_));
        cutEnded_ = true;
      }
      return;
    }
    auto rest = std::make_unique<Piece>();
    rest->bytes.assign(bytes, at + kEntryEnd.size());
    bytes.resize(at + kEntryEnd.size());
    cut.push_back(std::exchange(filling_, std::move(rest)));
    searchFrom_ = 0;
  }
}

// A worker: parses the pieces in order until it is stopped.
void XmlPieces::work() {
  for (;;) {
    Piece* piece = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      toWorkers_.wait(lock, [&] {
        if (stopping_) return true;
        for (const std::unique_ptr<Piece>& queued : pieces_) {
          if (!queued->started) {
            piece = queued.get();
            return true;
          }
        }
        return false;
      });
      if (stopping_) return;
      piece->started = true;
    }
    parsePiece(*piece);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      piece->done = true;
    }
    toCaller_.notify_one();
  }
}

void XmlPieces::parsePiece(Piece& piece) {
  try {
    const std::unique_ptr<XmlBlockParser> parser = make_(!piece.first);
    Collect sink(piece.entries);
    std::string_view rest = piece.bytes;
    const bool ends = piece.last && !piece.sourceError;
    XmlParsed parsed = XmlParsed::kGoingOn;
    do {
      const std::string_view part = rest.substr(0, sizes_.part);
      rest.remove_prefix(part.size());
      parsed = parser->parse(part, ends && rest.empty(), sink);
    } while (parsed == XmlParsed::kGoingOn && !rest.empty());
    // The source failed after the last piece: what it holds is all there is.
    if (parsed == XmlParsed::kGoingOn && piece.last && piece.sourceError) parsed = parser->parseHeld(sink);
    piece.parsed = parsed;
    // The last piece's fault is the document's: the piece starts where the
    // whole document's parse would stand. Another counts only when the next
    // one starts so too.
    piece.counts = piece.last || (parsed == XmlParsed::kGoingOn && parser->endsBetweenEntries());
  } catch (...) {
    piece.error = std::current_exception();
    piece.counts = piece.last;
  }
}

void XmlPieces::stopWorkers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  toWorkers_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

// From the piece being given on, the document is parsed in one go.
void XmlPieces::startReplay() {
  stopWorkers();
  replay_ = std::make_unique<Replay>(source_, sizes_.part);
  bool ended = false;
  std::exception_ptr error;
  const auto add = [&](Piece& piece) {
    replay_->add(std::move(piece.bytes));
    if (piece.last) {
      ended = true;
      error = piece.sourceError;
    }
  };
  add(*giving_);
  for (const std::unique_ptr<Piece>& piece : pieces_) add(*piece);
  pieces_.clear();
  if (filling_) add(*filling_);
  filling_.reset();
  if (ended) replay_->end(error);
  replayParser_ = make_(!giving_->first);
  giving_.reset();
  replayHandoff_ = std::make_unique<XmlHandoff>(*replay_, *replayParser_);
}

std::string_view XmlPieces::Replay::nextBytes() {
  while (!bytes_.empty()) {
    const std::string& front = bytes_.front();
    if (at_ < front.size()) {
      const std::string_view part = std::string_view(front).substr(at_, part_);
      at_ += part.size();
      return part;
    }
    bytes_.pop_front();
    at_ = 0;
  }
  if (!ended_) return source_.nextBytes();
  if (error_) std::rethrow_exception(error_);
  return {};
}

}  // namespace tleconv
