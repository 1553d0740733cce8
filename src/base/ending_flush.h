// What must reach its file before a signal ends the program: the records
// converted but still held in memory. The handler of an ending signal (on
// Windows, the console control handler, which runs on a thread of its own)
// calls runEndingFlush before the program ends; the writer that holds
// records registers itself for as long as it holds them.
#pragma once

namespace tleconv {

class EndingFlush {
 public:
  // Writes what is held back. It may interrupt the program anywhere, so it
  // uses async-signal-safe calls only and raises nothing.
  virtual void flushBeforeEnd() noexcept = 0;

 protected:
  ~EndingFlush() = default;
};

// Keeps the ending flush apart from the program's own changes to what that
// flush writes. A POSIX signal handler cannot wait for the thread it has
// interrupted, so there is no lock there: the flush checks the file's
// position instead, and the writer orders its changes so that the handler
// sees either the old state or the new one. Where the ending flush runs on a
// thread of its own (the Windows console control handler), the platform sets
// a real lock.
class EndingFlushLock {
 public:
  virtual void lock() noexcept = 0;
  virtual void unlock() noexcept = 0;

 protected:
  ~EndingFlushLock() = default;
};

// The lock taken around the ending flush and the writer's changes; none (the
// default) takes nothing. Set once, before any flush is registered.
void setEndingFlushLock(EndingFlushLock* lock) noexcept;

// Holds the lock while it lives.
class EndingFlushHold {
 public:
  EndingFlushHold() noexcept;
  ~EndingFlushHold();
  EndingFlushHold(const EndingFlushHold&) = delete;
  EndingFlushHold& operator=(const EndingFlushHold&) = delete;

 private:
  EndingFlushLock* lock_;
};

// The flush the ending signals run; nullptr for none. Takes the lock.
void registerEndingFlush(EndingFlush* flush) noexcept;
// Runs the registered flush under the lock, if there is one; the program is
// to end right after it, since the writer is not told what it wrote. The flush
// writes only what its file does not hold yet, so a second run writes
// nothing more.
void runEndingFlush() noexcept;

}  // namespace tleconv
