#include "omm/xml/xml_handoff.h"

#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/thread_signals.h"

namespace tleconv {
namespace {

// How far the parse may run ahead of the conversion: blocks of the source
// not yet parsed, and entries parsed and not yet taken. A caller that waits
// for entries is woken for a batch of them, not for each one (a wake costs
// about what parsing a small entry does).
constexpr std::size_t kBlocksAhead = 4;
constexpr std::size_t kEntriesAhead = 256;
constexpr std::size_t kBatch = 32;

// Thrown on the parse thread, through the parser, when the hand-off goes.
struct Stopping {};

}  // namespace

XmlHandoff::~XmlHandoff() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  toParser_.notify_all();
  thread_.join();
}

bool XmlHandoff::next(OmmEntry& entry) {
  if (next_ == taken_.size()) {
    if (!thread_.joinable()) {
      try {
        startWithoutSignals([this] { thread_ = std::thread([this] { parseAll(); }); });
      } catch (const std::system_error&) {
        raiseError(kOutOfMemory);
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The entries given go back to be filled again.
    for (OmmEntry& given : taken_) spareEntries_.push_back(std::move(given));
    taken_.clear();
    next_ = 0;
    for (;;) {
      readAhead(lock);
      if (!parsed_.empty()) {
        taken_.swap(parsed_);
        toParser_.notify_one();
        break;
      }
      if (parseEnded_) break;
      toCaller_.wait(lock, [&] {
        return parsed_.size() >= kBatch || parseEnded_ || (!sourceEnded_ && blocks_.size() < kBlocksAhead);
      });
    }
    if (taken_.empty()) {
      // Every entry before the end has been given: now the end itself.
      ended_ = parseResult_;
      if (parseError_) std::rethrow_exception(parseError_);
      if (parseResult_ == XmlParsed::kGoingOn && sourceError_) std::rethrow_exception(sourceError_);
      return false;
    }
  }
  std::swap(entry, taken_[next_++]);
  return true;
}

// Tops the blocks up from the source. The source is read without the lock;
// its error is kept for after the entries before it.
void XmlHandoff::readAhead(std::unique_lock<std::mutex>& lock) {
  while (!sourceEnded_ && blocks_.size() < kBlocksAhead) {
    std::string block;
    if (!spareBlocks_.empty()) {
      block = std::move(spareBlocks_.back());
      spareBlocks_.pop_back();
    }
    lock.unlock();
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

// The parse thread: parses block after block until the document ends, a
// fault is found, the source fails or the hand-off goes.
void XmlHandoff::parseAll() {
  try {
    std::string block;
    for (;;) {
      bool last = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (block.capacity() != 0) spareBlocks_.push_back(std::move(block));
        block.clear();
        toParser_.wait(lock, [&] { return stopping_ || !blocks_.empty() || sourceEnded_; });
        if (stopping_) return;
        if (!blocks_.empty()) {
          block = std::move(blocks_.front());
          blocks_.pop_front();
          toCaller_.notify_one();
        } else if (sourceError_) {
          // The source failed: the document is never ended, but every entry
          // its blocks hold is given before the error.
          lock.unlock();
          return endParse(parser_.parseHeld(*this), nullptr);
        } else {
          last = true;
        }
      }
      const XmlParsed parsed = parser_.parse(block, last, *this);
      if (parsed != XmlParsed::kGoingOn) return endParse(parsed, nullptr);
    }
  } catch (const Stopping&) {
    // The hand-off is going: nobody waits for the end.
  } catch (...) {
    endParse(XmlParsed::kGoingOn, std::current_exception());
  }
}

// Hands an entry over, waiting for room; throws Stopping when the hand-off
// goes.
void XmlHandoff::take(OmmEntry& entry) {
  std::unique_lock<std::mutex> lock(mutex_);
  toParser_.wait(lock, [&] { return stopping_ || parsed_.size() < kEntriesAhead; });
  if (stopping_) throw Stopping();
  if (spareEntries_.empty()) {
    parsed_.emplace_back();
  } else {
    parsed_.push_back(std::move(spareEntries_.back()));
    spareEntries_.pop_back();
  }
  std::swap(parsed_.back(), entry);
  if (parsed_.size() == kBatch) toCaller_.notify_one();
}

void XmlHandoff::endParse(XmlParsed parsed, std::exception_ptr caught) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    parseEnded_ = true;
    parseResult_ = parsed;
    parseError_ = std::move(caught);
  }
  toCaller_.notify_one();
}

}  // namespace tleconv
