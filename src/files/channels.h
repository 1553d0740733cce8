// Text file channels: files opened under small numbers, read as fields and
// written as texts, numbers, spaces and line ends.
//
// An Input channel's data are the file's bytes up to its first 0x1A (or its
// end). A field ends at a comma or a line end, leading spaces dropped, at most
// 255 bytes; a field that begins with a double quote runs to the next one.
// Writes are never held back: each write has handed its bytes to the
// operating system before it returns, so a failure surfaces at the write that
// meets it and never at closing. An error raised by a channel's file names
// the file as the channel was opened.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "base/extended.h"
#include "base/text.h"

namespace tleconv {

enum class ChannelMode { Input, Output, Append };

inline constexpr std::size_t kMaxFieldLength = 255;
// An Input channel reads its file in blocks of this many bytes. Large blocks
// keep the reads few, each of which costs the system work of its own: a KVN
// file has about four times the bytes of the same sets in two lines.
inline constexpr std::size_t kInputBlockSize = 256 * 1024;

class ChannelTable {
 public:
  explicit ChannelTable(FileSystem& files);
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  // Opens the named file as channel `number`. The whole name is handed on,
  // however long; the file system refuses one beyond its own limits. An
  // empty name raises 64, a
  // number already open 55 (the open channel stays as it was); Output
  // creates or empties the file; Input reads its first block before it
  // returns (a stored file's: a stream's first read waits until its bytes
  // are first needed); Append opens the file (creating it when missing) at
  // its end.
  // A stream opened for Input is read as though a CR LF followed its
  // physical end, the line end a probe gives a stored file; none is ever
  // written to it.
  void openChannel(int number, std::string_view name, ChannelMode mode);
  // Opens the program's own output file under exactly this name, held and
  // emptied (FileSystem::holdOwnFile), and keeps it open outside the
  // channels for as long as the table lives: closeAll leaves it held. Every
  // Output or Append channel opened later under this name opens that file,
  // matched exactly, and never empties it again. A second call raises 55.
  void holdOwnFile(std::string_view name);
  // Opens standard input as the Input channel `number`, as openChannel does
  // a named file. Its data are its bytes from its current position on, as
  // though a CR LF followed its physical end (the line end a probe gives a
  // stored file), up to the first 0x1A; it is a stream unless it is a stored
  // file.
  void openStandardInput(int number);
  // Whether the name leads to a stream (a FIFO, a pipe, a device) rather
  // than a stored file: its bytes can be read only once, as they come, and
  // it is never written to. Opens nothing.
  bool namesStream(std::string_view name) const;
  // Whether the Input channel reads a stream (standard input that is no
  // stored file, or a name that leads to a stream): a read may wait for the
  // bytes to come.
  bool readsStream(int number);
  // Has the Input channel call `beforeWait` before each read that would
  // wait for the stream's bytes to come, so that the reader shows what it
  // has done first; a stored file's reads never wait. An error it raises
  // passes through the read, which is then not made.
  void callBeforeWait(int number, std::function<void()> beforeWait);

  // The next field of an Input channel. The data ending while spaces are
  // skipped, inside a plain field or before a closing quote raises 62.
  Text readFieldFrom(int number);
  void readFieldFrom(int number, Text& field);  // the same, into `field`
  // Whether no byte can be read any more; reads nothing.
  bool atEndOf(int number);
  // The next plain fields that end at a line end, up to `most` of them
  // (at most 3), as far as the channel's block already holds them with
  // their line ends: the fields readFieldFrom would give, leading spaces
  // dropped, as views into the block. Stops before a field that begins with
  // a double quote, ends at a comma, fills 255 bytes or runs past what the
  // block holds. Reads, waits for and consumes nothing; the views stay valid
  // until the next operation on the channel.
  std::size_t peekLineFields(int number, std::string_view* fields, std::size_t most);
  // Consumes the first `count` of the fields peekLineFields has just given,
  // as reading them with readFieldFrom would.
  void takePeekedFields(int number, const std::string_view* fields, std::size_t count);

  // The raw bytes of an Input channel, for readers that do not take fields.
  // Each view lies in the channel's block and stays valid until the next
  // operation on the channel; the data still end at the first 0x1A.
  //
  // The unread bytes, at least `wanted` of them (never more than one block)
  // when the data hold that many; empty at the end of the data. Consumes
  // nothing.
  std::string_view peekBytesFrom(int number, std::size_t wanted = 1);
  // The unread bytes of the current block (the next block's when it is used
  // up), consumed; empty at the end of the data.
  std::string_view readBytesFrom(int number);
  // Consumes the next n bytes, or all that remain when fewer do.
  void skipBytesFrom(int number, std::size_t n);

  // Writes on an Output or Append channel; a write the system completes only
  // in part raises 61, with the bytes it did store in the file.
  void writeTo(int number, std::string_view text);
  void writeNumberTo(int number, Extended value);  // the padded general text
  void writeSpacesTo(int number, int count);        // count 0 to 255, else 5
  void endLineOn(int number);                       // CR LF

  // Closes every open channel in the order of opening; never fails.
  void closeAll() noexcept;

  bool isOpen(int number) const;

  // The file under an Output or Append channel (54 when there is none), for
  // a writer that keeps its file holding whole records: it asks the file's
  // position, cuts it back, and writes from a signal handler, where no
  // channel operation may run.
  struct OpenFile {
    FileSystem& files;
    FileSystem::Handle handle;
  };
  OpenFile outputFileOf(int number);

 private:
  struct Channel;
  // The open channel with this number; 54 when none is, or when it is not
  // of the kind the operation needs.
  Channel& channel(int number);
  Channel& inputChannel(int number);
  Channel& outputChannel(int number);
  // What an Input channel reads.
  enum class InputKind { kStoredFile, kStream, kStandardInput };
  // Opens a channel whose file `openFile` opens.
  template <typename Opener>
  void openWith(int number, std::string_view name, ChannelMode mode, InputKind kind, Opener openFile);
  // Hands the bytes to the system in one request; 61 when it stores fewer.
  void put(Channel& out, const char* data, std::size_t size);

  std::vector<std::unique_ptr<Channel>> open_;  // in the order of opening
  FileSystem& files_;
  std::string ownName_;                // the held file's name; empty when none is held
  FileSystem::Handle ownFile_ = -1;    // the held file
  Text numberText_;  // the text of the last number written, kept for its room
};

}  // namespace tleconv
