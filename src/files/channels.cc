#include "files/channels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include "base/byte_scans.h"
#include "base/errors.h"
#include "number_text/general_text.h"

namespace tleconv {
namespace {

// Any block size gives the same bytes; a large one keeps the system calls
// few over a big catalog.
constexpr std::size_t kBlockSize = kInputBlockSize;

constexpr char kEndOfData = 0x1A;

constexpr std::array<char, 255> kSpaces = [] {
  std::array<char, 255> spaces{};
  spaces.fill(' ');
  return spaces;
}();

// An Input channel's block is followed by this many bytes, so that a search
// may load sixteen bytes at any byte of the data. They, like the rest of the
// block, are zeros until data land there.
constexpr std::size_t kBlockPadding = 15;

// The first comma, CR or LF in [begin, end), or end. begin and end lie in
// a block's data, and its padding covers the scan's loads past end.
const char* findPlainDelimiter(const char* begin, const char* end) {
  return findFirstInPadded<FieldEndByte>(begin, end);
}

// How taking the bytes of a field stopped.
enum class Stop {
  kDelimiter,  // at a byte that ends the field, not consumed
  kFull,       // the field holds kMaxFieldLength bytes
  kDataEnd,    // the data ended first
};

}  // namespace

struct ChannelTable::Channel {
  int number = 0;
  std::string name;  // as opened; what its errors name
  ChannelMode mode = ChannelMode::Input;
  FileSystem::Handle file = -1;

  // Input only: the block last read, the data it holds and the read position.
  std::unique_ptr<char[]> block;
  std::size_t filled = 0;    // bytes of data in the block (up to a 0x1A)
  std::size_t position = 0;  // the next byte to read
  bool dataEnded = false;    // the physical end or a 0x1A met: no block follows
  bool stream = false;       // a FIFO, a pipe or a device: bytes come as they come
  // The bytes of the line end that follows the physical end (CR LF, for a
  // file that no probe has given its own), not yet read.
  std::size_t lineEndLeft = 0;
  bool physicalEnd = false;  // the file's read has given 0: it is never asked again
  // The line end that ended the last field, stepped over only when the next
  // byte is needed, so that a field is given as soon as its line end has
  // come and never waits for the byte after it.
  enum class Skip { kNone, kLineFeeds, kOneThenLineFeeds } skip = Skip::kNone;
  std::function<void()> beforeWait;  // called before a read that would wait

  // Reads the file's next bytes into [at, at + room); after its physical end
  // the line end that follows it. 0 at the end of both.
  std::size_t readData(FileSystem& files, char* at, std::size_t room) {
    if (!physicalEnd) {
      if (beforeWait && files.readWouldWait(file)) beforeWait();
      const std::size_t got = readNaming(files, at, room);
      if (got > 0) return got;
      physicalEnd = true;
    }
    static constexpr char kLineEnd[] = "\r\n";
    const std::size_t put = std::min(room, lineEndLeft);
    std::memcpy(at, kLineEnd + (2 - lineEndLeft), put);
    lineEndLeft -= put;
    return put;
  }

  // Makes sure a byte is waiting at the read position, reading the next block
  // when the current one is used up. False when the data are exhausted.
  bool ready(FileSystem& files) {
    if (position < filled) return true;
    if (dataEnded) return false;
    position = 0;
    filled = 0;
    filled = readData(files, block.get(), kBlockSize);
    if (filled == 0) {
      dataEnded = true;
      return false;
    }
    endAtMark(0);
    return filled > 0;
  }

  // A read of the file whose error names it.
  std::size_t readNaming(FileSystem& files, char* into, std::size_t size) {
    try {
      return files.read(file, into, size);
    } catch (const RaisedError& error) {
      throw error.concerning(name);
    }
  }

  // Nothing after the first 0x1A belongs to the data: looks for it in the
  // block's bytes from `from` on.
  void endAtMark(std::size_t from) {
    if (const void* mark = std::memchr(block.get() + from, kEndOfData, filled - from)) {
      filled = static_cast<std::size_t>(static_cast<const char*>(mark) - block.get());
      dataEnded = true;
    }
  }

  // Makes at least `wanted` unread bytes (at most a block) wait in the block
  // when the data hold them: the unread bytes move to the block's start and
  // the rest of the block is read.
  void fill(FileSystem& files, std::size_t wanted) {
    wanted = std::min(wanted, kBlockSize);
    while (filled - position < wanted && !dataEnded) {
      if (position > 0) {
        std::memmove(block.get(), block.get() + position, filled - position);
        filled -= position;
        position = 0;
      }
      const std::size_t got = readData(files, block.get() + filled, kBlockSize - filled);
      if (got == 0) {
        dataEnded = true;
        return;
      }
      filled += got;
      endAtMark(filled - got);
    }
  }

  // The byte at the read position (0 to 255), or -1 at the end of the data.
  int peek(FileSystem& files) {
    return ready(files) ? static_cast<unsigned char>(block[position]) : -1;
  }

  // Steps over what is left of the line end that ended the last field.
  void skipLineEnd(FileSystem& files) {
    const Skip left = skip;
    if (left == Skip::kNone) return;
    skip = Skip::kNone;
    if (left == Skip::kOneThenLineFeeds) {
      const int next = peek(files);
      if (next == '\r' || next == '\n') ++position;
    }
    while (peek(files) == '\n') ++position;
  }

  // Appends bytes to the field up to the first byte that `findEnd` finds.
  Stop take(FileSystem& files, Text& field, const char* (*findEnd)(const char*, const char*)) {
    for (;;) {
      if (field.size() == kMaxFieldLength) return Stop::kFull;
      if (!ready(files)) return Stop::kDataEnd;
      const char* begin = block.get() + position;
      const char* end = begin + std::min(filled - position, kMaxFieldLength - field.size());
      const char* stop = findEnd(begin, end);
      field.append(begin, static_cast<std::size_t>(stop - begin));
      position += static_cast<std::size_t>(stop - begin);
      if (stop != end) return Stop::kDelimiter;
    }
  }

  // The delimiter rule, for the byte that ended a field (-1: the data ended).
  // A CR is followed by any number of LFs, an LF by one CR or LF and then
  // any number of LFs: all of them are stepped over before the next byte is
  // read.
  void consumeDelimiter(int delimiter) {
    switch (delimiter) {
      case ',':
        ++position;
        return;
      case '\r':
        ++position;
        skip = Skip::kLineFeeds;
        return;
      case '\n':
        ++position;
        skip = Skip::kOneThenLineFeeds;
        return;
      default:  // after a closing quote: the byte begins the next field
        return;
    }
  }
};

ChannelTable::ChannelTable(FileSystem& files) : files_(files) {}

ChannelTable::~ChannelTable() {
  closeAll();
  if (!ownName_.empty()) files_.close(ownFile_);
}

void ChannelTable::holdOwnFile(std::string_view name) {
  if (name.empty()) raiseError(kBadFileName);
  if (!ownName_.empty()) raiseError(kFileAlreadyOpen);
  std::string kept;
  try {
    kept.assign(name);
  } catch (const std::bad_alloc&) {
    raiseError(kOutOfStringSpace);
  }
  ownFile_ = files_.holdOwnFile(name);
  ownName_ = std::move(kept);
}

void ChannelTable::openChannel(int number, std::string_view name, ChannelMode mode) {
  // The name. Its letter case is left alone: the file system matches it as
  // a DOS user expects. It is never cut: a shortened name could open a
  // neighbouring file.
  if (name.empty()) raiseError(kBadFileName);
  const bool own = !ownName_.empty() && name == ownName_ && mode != ChannelMode::Input;
  const InputKind kind = mode == ChannelMode::Input && namesStream(name) ? InputKind::kStream : InputKind::kStoredFile;
  openWith(number, name, mode, kind, [&] {
    if (own) return files_.openOwnFile(name);
    switch (mode) {
      case ChannelMode::Output:
        return files_.createFile(name);
      case ChannelMode::Input:
        return files_.openForReading(name);
      case ChannelMode::Append:
        break;
    }
    try {
      return files_.openForWriting(name);
    } catch (const RaisedError& error) {
      if (error.number() != kFileNotFound) throw;
      return files_.createFile(name);
    }
  });
}

void ChannelTable::openStandardInput(int number) {
  openWith(number, "-", ChannelMode::Input, InputKind::kStandardInput, [&] { return files_.openStandardInput(); });
}

bool ChannelTable::readsStream(int number) { return inputChannel(number).stream; }

void ChannelTable::callBeforeWait(int number, std::function<void()> beforeWait) {
  Channel& in = inputChannel(number);
  in.beforeWait = in.stream ? std::move(beforeWait) : nullptr;
}

bool ChannelTable::namesStream(std::string_view name) const {
  const std::optional<NamedFile> file = files_.fileNamed(name);
  return file && file->stream;
}

template <typename Opener>
void ChannelTable::openWith(int number, std::string_view name, ChannelMode mode, InputKind kind, Opener openFile) {
  // A number is open at most once.
  if (isOpen(number)) raiseError(kFileAlreadyOpen);

  // Everything the channel needs in memory comes first, so that running out
  // of it never leaves a file open.
  std::unique_ptr<Channel> opened;
  try {
    opened = std::make_unique<Channel>();
    opened->name.assign(name);
    if (mode == ChannelMode::Input) opened->block = std::make_unique<char[]>(kBlockSize + kBlockPadding);
    open_.reserve(open_.size() + 1);
  } catch (const std::bad_alloc&) {
    raiseError(kOutOfStringSpace);
  }
  opened->number = number;
  opened->mode = mode;

  // The file itself, as the mode opens it. No probe gives a stream or
  // standard input the line end that ends its last line: each is read as
  // though it had one. Standard input is read as a stream unless it is a
  // stored file.
  try {
    opened->file = openFile();
  } catch (const RaisedError& error) {
    throw error.concerning(name);
  }
  if (kind != InputKind::kStoredFile) {
    opened->lineEndLeft = 2;
    opened->stream = kind == InputKind::kStream || files_.isStream(opened->file);
  }

  // The first block is read (Input) or the position moved to the end
  // (Append) before the channel counts as open: a failure here fails the open.
  // A stream's first bytes may be long in coming: they are awaited when they
  // are first needed, as every later read of it is.
  try {
    if (mode == ChannelMode::Input && !opened->stream) opened->ready(files_);
    if (mode == ChannelMode::Append) files_.seekToEnd(opened->file);
  } catch (const RaisedError& error) {
    files_.close(opened->file);
    throw error.concerning(name);
  } catch (...) {
    files_.close(opened->file);
    throw;
  }
  open_.push_back(std::move(opened));
}

Text ChannelTable::readFieldFrom(int number) {
  Text field;
  readFieldFrom(number, field);
  return field;
}

void ChannelTable::readFieldFrom(int number, Text& field) {
  Channel& in = inputChannel(number);
  field.clear();
  if (field.capacity() < kMaxFieldLength) {
    try {
      field.reserve(kMaxFieldLength);
    } catch (const std::bad_alloc&) {
      raiseError(kOutOfStringSpace);
    }
  }

  // The rest of the last field's line end, then the spaces before the field.
  in.skipLineEnd(files_);
  int next;
  while ((next = in.peek(files_)) == ' ') ++in.position;
  if (next < 0) raiseError(kInputPastEnd);

  Stop stop;
  if (next == '"') {
    // A quoted field runs to the next double quote, across commas
    // and line ends; the blanks and tabs after the closing quote go with it.
    ++in.position;
    stop = in.take(files_, field, findQuote);
    if (stop == Stop::kDelimiter) {
      ++in.position;
      while ((next = in.peek(files_)) == ' ' || next == '\t') ++in.position;
    }
  } else {
    // A plain field runs to a comma or a line end.
    stop = in.take(files_, field, findPlainDelimiter);
    if (stop == Stop::kDelimiter) next = static_cast<unsigned char>(in.block[in.position]);
  }

  switch (stop) {
    case Stop::kFull:  // a field of full length: the next read starts at the byte after it
      return;
    case Stop::kDataEnd:  // the data ended inside the field: it is lost
      field.clear();
      raiseError(kInputPastEnd);
    case Stop::kDelimiter:  // the comma or line end that ends the field is stepped over
      in.consumeDelimiter(next);
      return;
  }
}

bool ChannelTable::atEndOf(int number) {
  Channel& in = inputChannel(number);
  in.skipLineEnd(files_);
  return in.peek(files_) < 0;
}

std::size_t ChannelTable::peekLineFields(int number, std::string_view* fields, std::size_t most) {
  Channel& in = inputChannel(number);
  const char* const block = in.block.get();
  std::size_t at = in.position;
  const std::size_t filled = in.filled;
  Channel::Skip skip = in.skip;
  std::size_t count = 0;
  for (; count < most; ++count) {
    // The rest of the last line end and the spaces before the field, as
    // skipLineEnd and readFieldFrom step over them, within the block.
    if (skip == Channel::Skip::kOneThenLineFeeds && at < filled && (block[at] == '\r' || block[at] == '\n')) ++at;
    if (skip != Channel::Skip::kNone) {
      while (at < filled && block[at] == '\n') ++at;
    }
    while (at < filled && block[at] == ' ') ++at;
    if (at >= filled || block[at] == '"') break;
    // The field up to its line end, which the block must hold, before its
    // 256th byte; the block's padding covers the scan's loads.
    const char* const begin = block + at;
    const char* const end = block + std::min(filled, at + kMaxFieldLength);
    const char* const stop = findPlainDelimiter(begin, end);
    if (stop == end || *stop == ',') break;
    at = static_cast<std::size_t>(stop - block) + 1;
    fields[count] = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    skip = *stop == '\r' ? Channel::Skip::kLineFeeds : Channel::Skip::kOneThenLineFeeds;
  }
  return count;
}

void ChannelTable::takePeekedFields(int number, const std::string_view* fields, std::size_t count) {
  if (count == 0) return;
  Channel& in = inputChannel(number);
  // The last field's line end is stepped over as readFieldFrom steps over it.
  const std::string_view last = fields[count - 1];
  in.position = static_cast<std::size_t>(last.data() + last.size() - in.block.get());
  in.skip = Channel::Skip::kNone;
  in.consumeDelimiter(static_cast<unsigned char>(in.block[in.position]));
}

std::string_view ChannelTable::peekBytesFrom(int number, std::size_t wanted) {
  Channel& in = inputChannel(number);
  in.skipLineEnd(files_);
  if (!in.ready(files_)) return {};
  in.fill(files_, wanted);
  return {in.block.get() + in.position, in.filled - in.position};
}

std::string_view ChannelTable::readBytesFrom(int number) {
  Channel& in = inputChannel(number);
  in.skipLineEnd(files_);
  if (!in.ready(files_)) return {};
  const std::string_view bytes(in.block.get() + in.position, in.filled - in.position);
  in.position = in.filled;
  return bytes;
}

void ChannelTable::skipBytesFrom(int number, std::size_t n) {
  Channel& in = inputChannel(number);
  in.skipLineEnd(files_);
  while (n > 0 && in.ready(files_)) {
    const std::size_t step = std::min(n, in.filled - in.position);
    in.position += step;
    n -= step;
  }
}

void ChannelTable::writeTo(int number, std::string_view text) {
  put(outputChannel(number), text.data(), text.size());
}

void ChannelTable::writeNumberTo(int number, Extended value) {
  Channel& out = outputChannel(number);
  numberText_.clear();
  appendGeneralText(numberText_, value);
  numberText_.push_back(' ');
  put(out, numberText_.data(), numberText_.size());
}

void ChannelTable::writeSpacesTo(int number, int count) {
  Channel& out = outputChannel(number);
  if (count < 0 || count > static_cast<int>(kSpaces.size())) raiseError(kIllegalFunctionCall);
  put(out, kSpaces.data(), static_cast<std::size_t>(count));
}

void ChannelTable::endLineOn(int number) { put(outputChannel(number), "\r\n", 2); }

void ChannelTable::closeAll() noexcept {
  for (const std::unique_ptr<Channel>& open : open_) files_.close(open->file);
  open_.clear();
}

bool ChannelTable::isOpen(int number) const {
  return std::any_of(open_.begin(), open_.end(),
                     [number](const std::unique_ptr<Channel>& open) { return open->number == number; });
}

ChannelTable::OpenFile ChannelTable::outputFileOf(int number) { return {files_, outputChannel(number).file}; }

ChannelTable::Channel& ChannelTable::channel(int number) {
  for (const std::unique_ptr<Channel>& open : open_) {
    if (open->number == number) return *open;
  }
  raiseError(kBadFileMode);
}

ChannelTable::Channel& ChannelTable::inputChannel(int number) {
  Channel& found = channel(number);
  if (found.mode != ChannelMode::Input) raiseError(kBadFileMode);
  return found;
}

ChannelTable::Channel& ChannelTable::outputChannel(int number) {
  Channel& found = channel(number);
  if (found.mode == ChannelMode::Input) raiseError(kBadFileMode);
  return found;
}

void ChannelTable::put(Channel& out, const char* data, std::size_t size) {
  // One request to the system for the whole write; nothing is kept back.
  if (size == 0) return;
  std::size_t stored;
  try {
    stored = files_.write(out.file, data, size);
  } catch (const RaisedError& error) {
    throw error.concerning(out.name);
  }
  if (stored < size) raiseSystemError(kDiskFull, files_.fullMediumCode(), out.name);
}

}  // namespace tleconv
