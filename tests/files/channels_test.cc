#include "files/channels.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "files/file_system_posix.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"
#include "support/unprivileged.h"

// Every allocation of the test program is counted, so that a test can show
// that reading fields allocates nothing once the field has its room.
namespace {
// Atomic because operator new can be called from more than one thread. The array form of new
// forwards to the replacement below by default, so arrays are counted too.
std::atomic<long> gAllocations{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that they belong
// together once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++gAllocations;
  // malloc(0) may return null, which would be taken for lack of memory and thrown. Asking for one
  // byte gives a zero-size request a real, distinct block.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
// The compiler may call the sized form where it knows the size, so it has to free malloc's blocks
// in the same way as the plain form.
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace tleconv {
namespace {

using testing::blanks;
using testing::fileExists;
using testing::MemoryFileSystem;
using testing::raisedNumber;
using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

// A channel table over real files in a fresh temporary folder.
struct RealFiles {
  // The order of these members matters. The file system is built from the folder's path and the
  // table from the file system, and destruction runs in reverse, so the table goes first and the
  // folder last.
  TemporaryFolder folder;
  PosixFileSystem files{folder.path()};
  ChannelTable channels{files};
  // The full path, for the test's own reads and writes. The channels are given the bare name,
  // which the file system looks up under the folder.
  std::string path(std::string_view name) const { return folder.file(name); }
};

// The successive fields of an Input channel, each shown as "[field]", then
// "$" once atEndOf is true, or "!" and the number a read raised ("..."
// after `most` fields).
std::string fieldsOf(ChannelTable& channels, int number, std::size_t most = 1000) {
  std::string shown;
  Text field;
  for (std::size_t reads = 0; reads < most; ++reads) {
    if (channels.atEndOf(number)) return shown + "$";
    const int raised = raisedNumber([&] { channels.readFieldFrom(number, field); });
    if (raised != 0) return shown + "!" + std::to_string(raised);
    shown += "[" + field + "]";
  }
  return shown + "...";
}

// Both members are plain C strings, so a NUL byte would end them early and no case here can hold
// one.
struct FieldCase {
  const char* bytes;   // the whole file
  const char* fields;  // as fieldsOf shows them
};
// Some literals are split, as in "\x1A" "ABC", because a hex escape takes in the hex digits that
// follow it and would swallow the A, B and C. In "A," the comma ends A and the data then end, so
// no empty field follows; in "A,\r\n" the line end closes a second, empty field.
constexpr FieldCase kFieldCases[] = {
    // One line each.
    {"ABC\r\n", "[ABC]$"},
    {"   AB  \r\n", "[AB  ]$"},  // leading spaces go, trailing ones stay
    {"A,B\r\n", "[A][B]$"},
    {"\r\n", "[]$"},
    {"\tA\r\n", "[\tA]$"},  // a tab is not skipped
    {"A  ,B\r\n", "[A  ][B]$"},
    {"A\"B\"\r\n", "[A\"B\"]$"},  // a quote that does not stand first is a byte
    {"\x82t\xE9\x01\x7F\r\n", "[\x82t\xE9\x01\x7F]$"},
    {"A,\r\n", "[A][]$"},
    {"A,", "[A]$"},
    {"   \r\nA\r\n", "[][A]$"},
    // Line ends.
    {"A\rB\r", "[A][B]$"},
    {"A\nB\n", "[A][B]$"},
    {"A\n\rB\r\n", "[A][B]$"},      // LF CR is one line end
    {"A\n\nB\r\n", "[A][B]$"},      // LF LF too
    {"A\r\n\nB\r\n", "[A][B]$"},    // and CR LF LF
    {"A\n\r\n\nB\r\n", "[A][B]$"},  // LF, CR and the LFs that follow
    {"A\r\rB\r\n", "[A][][B]$"},    // CR CR is two
    {"A\r\n\r\nB\r\n", "[A][][B]$"},
    {"A\n\n\r\nB\r\n", "[A][][B]$"},  // LF LF, then CR LF ends the empty line
    {"ABC\r\n\r\n", "[ABC][]$"},
    // Quoted fields.
    {"\"A\r\nB\"\r\n", "[A\r\nB]$"},
    {"  \"A,B\" \t,C\r\n", "[A,B][C]$"},  // blanks and tabs after the quote go with it
    {"\"A\"B\r\n", "[A][B]$"},            // a byte after them begins the next field
    {"\"\"\r\n", "[]$"},
    {"\"AB\"", "[AB]$"},  // the data may end after the closing quote
    {"\"AB\r\n", "!62"},
    // The end of the data.
    {"", "$"},
    {"\x1A" "ABC\r\n", "$"},
    {"ABC\r\n\x1A" "DEF\r\n", "[ABC]$"},
    {"A\x1A" "B\r\n", "!62"},
    {"A", "!62"},
    {"A\r\n   ", "[A]!62"},  // spaces, then nothing
};

TEST(ChannelFields, ReadFromRealFiles) {
  RealFiles real;
  for (const auto& c : kFieldCases) {
    // PrintToString escapes control bytes, so a failure message shows which CR, LF or 0x1A the
    // case holds.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    writeFile(real.path("in.tle"), c.bytes);
    real.channels.openChannel(1, "in.tle", ChannelMode::Input);
    EXPECT_EQ(fieldsOf(real.channels, 1), c.fields);
    // The next case opens number 1 again, which would raise kFileAlreadyOpen if it were still in
    // use.
    real.channels.closeAll();
  }
}

TEST(ChannelFields, DoNotDependOnWhereTheSystemCutsTheReads) {
  // With a limit of 1 each CR LF pair, closing quote and run of blanks is split between two reads.
  // The larger limits move the cuts to other places, so the meaning of a byte must not depend on
  // its neighbour having arrived already.
  for (std::size_t readLimit : {1, 2, 3, 5}) {
    for (const auto& c : kFieldCases) {
      SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)) + " read " + std::to_string(readLimit) +
                   " bytes at a time");
      MemoryFileSystem memory;
      memory.readLimit = readLimit;
      memory.files["in.tle"] = c.bytes;
      // Each case gets a new table over its own memory, so nothing carries over and no close is
      // needed.
      ChannelTable channels(memory);
      channels.openChannel(1, "in.tle", ChannelMode::Input);
      EXPECT_EQ(fieldsOf(channels, 1), c.fields);
    }
  }
}

// The same fields, shown the same way, as far as they can be peeked and
// taken: at each step up to `most` fields are peeked and a drawn number of
// them taken, and one is read with readFieldFrom when none is; now and then
// the peeked fields are looked at again before any is taken.
std::string fieldsPeekedOf(ChannelTable& channels, int number, std::mt19937& random, std::size_t& peeked,
                           std::size_t most = 1000) {
  std::string shown;
  Text field;
  for (std::size_t fields = 0; fields < most;) {
    const std::size_t wanted = 1 + random() % 3;
    std::string_view views[3];
    std::size_t count = channels.peekLineFields(number, views, wanted);
    if (count > wanted) return shown + "?" + std::to_string(count);
    if (count > 0 && random() % 4 == 0) {
      std::string_view again[3];
      if (channels.peekLineFields(number, again, wanted) != count) return shown + "?again";
      for (std::size_t i = 0; i < count; ++i) {
        if (again[i] != views[i]) return shown + "?again";
      }
    }
    const std::size_t taken = std::min(count == 0 ? 0 : random() % (count + 1), most - fields);
    if (taken > 0) {
      for (std::size_t i = 0; i < taken; ++i) shown += "[" + std::string(views[i]) + "]";
      channels.takePeekedFields(number, views, taken);
      peeked += taken;
      fields += taken;
      continue;
    }
    if (channels.atEndOf(number)) return shown + "$";
    const int raised = raisedNumber([&] { channels.readFieldFrom(number, field); });
    if (raised != 0) return shown + "!" + std::to_string(raised);
    shown += "[" + field + "]";
    ++fields;
  }
  return shown + "...";
}

// Files of the bytes that end, begin or spoil a field, with lines of plain
// bytes between them, some of them near 255 bytes.
std::vector<std::string> fieldByteFiles(std::mt19937& random, int count) {
  const std::string bytes[] = {" ", ",", "\"", "\r", "\n", "\r\n", "\n\r", "\r\n\n", "\x1A", "A", "1 25544U", "\t"};
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    std::string file;
    const int pieces = static_cast<int>(random() % 40);
    for (int k = 0; k < pieces; ++k) {
      if (random() % 3 == 0) {
        const std::size_t length = random() % 8 == 0 ? 250 + random() % 10 : random() % 70;
        file += std::string(length, static_cast<char>('B' + random() % 20));
      } else {
        file += bytes[random() % std::size(bytes)];
      }
    }
    files.push_back(file);
  }
  return files;
}

TEST(ChannelFields, PeekedAndTakenAreTheFieldsAsRead) {
  std::mt19937 random(20270103);
  std::vector<std::string> files;
  for (const auto& c : kFieldCases) files.emplace_back(c.bytes);
  for (std::string& file : fieldByteFiles(random, 3000)) files.push_back(std::move(file));
  std::size_t peeked = 0;
  for (const std::size_t readLimit : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{100},
                                      std::numeric_limits<std::size_t>::max()}) {
    for (const std::string& file : files) {
      SCOPED_TRACE(::testing::PrintToString(file) + " read " + std::to_string(readLimit) + " bytes at a time");
      MemoryFileSystem memory;
      memory.readLimit = readLimit;
      memory.files["in.tle"] = file;
      std::string expected;
      {
        ChannelTable channels(memory);
        channels.openChannel(1, "in.tle", ChannelMode::Input);
        expected = fieldsOf(channels, 1);
      }
      ChannelTable channels(memory);
      channels.openChannel(1, "in.tle", ChannelMode::Input);
      ASSERT_EQ(fieldsPeekedOf(channels, 1, random, peeked), expected);
    }
  }
  EXPECT_GT(peeked, 10000u);  // the fields peeked, not only read
}

TEST(ChannelFields, PeekedAcrossTheBlocksOfALargeFile) {
  // Three-line sets and longer lines over several blocks, the sets moved
  // on by one byte each time, so that every field's end meets a block's end
  // at some offset.
  std::mt19937 random(2027);
  std::string sets;
  while (sets.size() < 3 * kInputBlockSize) {
    sets += "NAME " + std::string(random() % 30, 'N') + "\r\n" +
            "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\r\n" +
            "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537" + (random() % 2 ? "\n" : "\r\n");
  }
  for (std::size_t shift = 0; shift < 80; ++shift) {
    SCOPED_TRACE(shift);
    MemoryFileSystem memory;
    memory.files["in.tle"] = std::string(shift, 'x') + "\r\n" + sets;
    std::string expected;
    {
      ChannelTable channels(memory);
      channels.openChannel(1, "in.tle", ChannelMode::Input);
      expected = fieldsOf(channels, 1, 100000);
    }
    ChannelTable channels(memory);
    channels.openChannel(1, "in.tle", ChannelMode::Input);
    std::size_t peeked = 0;
    ASSERT_EQ(fieldsPeekedOf(channels, 1, random, peeked, 100000), expected);
    EXPECT_GT(peeked, 0u);
  }
}

TEST(ChannelFields, EndAtTheirDelimiterWhereverItStands) {
  // Fields of every length up to a few words, each ended by each delimiter,
  // with bytes just beside the delimiters' values in them.
  const std::string kNear = "+-./\t\x0B\x0C\x0E\x8A\x8D\xAC";
  for (const char delimiter : {',', '\r', '\n'}) {
    for (std::size_t length = 0; length < 40; ++length) {
      std::string field;
      // Adding the length shifts the starting point, so different bytes come next to the delimiter
      // as fields grow. A length of 3 takes entries 3, 4 and 5, which are '/', tab and 0x0B.
      for (std::size_t i = 0; i < length; ++i) field += kNear[(i + length) % kNear.size()];
      SCOPED_TRACE(::testing::PrintToString(field + delimiter));
      MemoryFileSystem memory;
      // The B after the delimiter shows that exactly one delimiter was consumed and that reading
      // goes on at the right byte.
      memory.files["in.tle"] = field + delimiter + "B\r\n";
      ChannelTable channels(memory);
      channels.openChannel(1, "in.tle", ChannelMode::Input);
      EXPECT_EQ(fieldsOf(channels, 1), "[" + field + "][B]$");
    }
  }
}

struct LongFieldCase {
  const char* what;
  std::string bytes;
  std::vector<std::size_t> lengths;  // of the fields, in order, until atEndOf
};

TEST(ChannelFields, HoldAtMost255Bytes) {
  // A field that reaches 255 bytes stops without looking at what follows. 255 bytes and a line end
  // therefore give a second, empty field, while 254 bytes give one. In the quoted case 45 x's are
  // left and the closing quote counts with them, which makes 46.
  const std::string x255(255, 'x');
  const LongFieldCase cases[] = {
      {"300 bytes", std::string(300, 'x') + "\r\n", {255, 45}},
      {"255 bytes", x255 + "\r\n", {255, 0}},
      {"254 bytes", std::string(254, 'x') + "\r\n", {254}},
      {"255 bytes, then a comma", x255 + ",y\r\n", {255, 0, 1}},
      {"255 bytes at the end of the data", x255, {255}},
      {"600 bytes", std::string(600, 'x') + "\r\n", {255, 255, 90}},
      // The quoted field stops at 255; the rest, closing quote and all, is a plain field.
      {"300 bytes quoted", "\"" + std::string(300, 'x') + "\"\r\n", {255, 46}},
  };
  RealFiles real;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(real.path("in.tle"), c.bytes);
    real.channels.openChannel(1, "in.tle", ChannelMode::Input);
    // The loop stops after ten fields, more than any case expects, so a table that missed its end
    // would give a wrong list instead of running on.
    std::vector<std::size_t> lengths;
    while (!real.channels.atEndOf(1) && lengths.size() < 10) lengths.push_back(real.channels.readFieldFrom(1).size());
    EXPECT_EQ(lengths, c.lengths);
    real.channels.closeAll();
  }
}

TEST(ChannelFields, ALargeFileReadsAsItWasWritten) {
  // Fields of 1 to 300 bytes (no blank, quote, comma, line end or 0x1A in
  // them) between commas and the four kinds of line end, over several of the
  // channel's blocks. A field of n bytes reads as n / 255 full fields and the
  // rest, which may be empty.
  std::mt19937 random(20240601);
  // A blank at the front would be skipped, a quote there would begin a quoted field, and the
  // others would end the field or the data. Without them a field's bytes come back unchanged.
  std::string alphabet;
  for (int c = 1; c < 256; ++c) {
    if (c != ' ' && c != '"' && c != ',' && c != '\r' && c != '\n' && c != 0x1A) alphabet.push_back(static_cast<char>(c));
  }
  const char* separators[] = {",", "\r\n", "\n", "\r", "\n\r"};
  std::string bytes;
  std::vector<std::string> expected;
  while (bytes.size() < 600000) {
    // The generator's raw output is fixed by the C++ standard, while the distributions may differ
    // between libraries. Taking the remainder keeps the same file on each platform.
    std::string field(1 + random() % 300, '\0');
    for (char& c : field) c = alphabet[random() % alphabet.size()];
    bytes += field;
    // The next field never begins with CR or LF, so a separator cannot merge with what follows
    // into a longer line end.
    bytes += separators[random() % 5];
    std::size_t start = 0;
    // A field of 300 bytes gives one piece of 255 and then a rest of 45. One of exactly 255 gives
    // the full piece and an empty rest, because its separator is still unread.
    for (; field.size() - start >= kMaxFieldLength; start += kMaxFieldLength) {
      expected.push_back(field.substr(start, kMaxFieldLength));
    }
    expected.push_back(field.substr(start));
  }
  bytes += "END\r\n";
  expected.emplace_back("END");

  RealFiles real;
  writeFile(real.path("catalog.tle"), bytes);
  real.channels.openChannel(1, "catalog.tle", ChannelMode::Input);
  std::vector<std::string> read;
  while (!real.channels.atEndOf(1)) read.push_back(real.channels.readFieldFrom(1));
  // Fatal on purpose: the loop below indexes both lists by the same number.
  ASSERT_EQ(read.size(), expected.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    // Reports the position alone, since the fields are long runs of arbitrary bytes, and stops at
    // the first difference because a slip would usually shift the ones after it.
    if (read[i] != expected[i]) FAIL() << "field " << i << " differs";
  }
}

TEST(ChannelFields, AHugeLineIsReadInBoundedMemory) {
  // 50 MiB of NUL bytes without a line end, then CR LF; the file is sparse.
  RealFiles real;
  // 50 << 20 is 52,428,800 bytes, which makes 205,603 fields of 255 and a last one of 35.
  constexpr off_t kLine = 50 << 20;
  {
    const int file = ::open(real.path("huge.tle").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    // Extending the file leaves a hole that reads as zero bytes, so the long line takes next to no
    // disk space.
    ASSERT_EQ(::ftruncate(file, kLine), 0);
    ASSERT_EQ(::pwrite(file, "\r\n", 2, kLine), 2);
    ::close(file);
  }
  // ru_maxrss is the highest memory use of the process so far, so the difference is how far
  // reading pushed that peak. Holding the whole line would add about 50 MiB, far above the 8 MiB
  // allowed.
  rusage before;
  ::getrusage(RUSAGE_SELF, &before);
  real.channels.openChannel(1, "huge.tle", ChannelMode::Input);
  Text field;
  long fullFields = 0;
  std::size_t last = 0;
  while (!real.channels.atEndOf(1)) {
    real.channels.readFieldFrom(1, field);
    // A field below the full length is the tail that the CR LF ends, so `last` keeps the remainder
    // of the division.
    if (field.size() == kMaxFieldLength) {
      ++fullFields;
    } else {
      last = field.size();
    }
  }
  rusage after;
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(fullFields, kLine / 255);
  EXPECT_EQ(last, static_cast<std::size_t>(kLine % 255));
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "KiB more at the peak";
}

TEST(ChannelFields, ReadingAllocatesNothingOnceTheFieldHasRoom) {
  std::string bytes;
  // Each round holds five fields: the element text, the quoted one with its comma, "short", and
  // the 300 y's as 255 and 45.
  for (int i = 0; i < 2000; ++i) bytes += "1 25544U 98067A   24001.5,\"quoted, field\"\r\nshort\n" + std::string(300, 'y') + "\r\n";
  MemoryFileSystem memory;
  memory.files["in.tle"] = bytes;
  ChannelTable channels(memory);
  channels.openChannel(1, "in.tle", ChannelMode::Input);
  Text field;
  // This read is left out of the count, as it may give the field its room. It returns just 25
  // bytes, yet fields of 255 follow, so the room has to be enough for a full field from the start.
  channels.readFieldFrom(1, field);
  const long before = gAllocations;
  int fields = 1;
  while (!channels.atEndOf(1)) {
    // Refills of the channel's block happen inside this loop too, so an allocation made for them
    // would also be counted.
    channels.readFieldFrom(1, field);
    ++fields;
  }
  EXPECT_EQ(fields, 2000 * 5);
  EXPECT_EQ(gAllocations - before, 0);
}

TEST(ChannelFields, AreReadFromTheSystemInBlocks) {
  std::string bytes;
  // The whole file is 60,002 bytes, small enough to come in one request if the channel asks for
  // large blocks.
  for (int i = 0; i < 10000; ++i) bytes += "FIELD,";  // 60,000 bytes
  MemoryFileSystem memory;
  memory.files["in.tle"] = bytes + "\r\n";
  ChannelTable channels(memory);
  channels.openChannel(1, "in.tle", ChannelMode::Input);
  EXPECT_EQ(memory.reads, 1);  // the first block comes with the open
  while (!channels.atEndOf(1)) channels.readFieldFrom(1);
  // Ten thousand fields may therefore cost one more request at most. A table that asked the system
  // field by field would fail here by a wide margin.
  EXPECT_LE(memory.reads, 2);  // and the end of the file
}

// Every byte of an Input channel through readBytesFrom, blocks joined.
std::string bytesOf(ChannelTable& channels, int number) {
  std::string all;
  // An empty block means the end of the data, so the loop needs no end test of its own. A block
  // that is merely short must not be taken for the end.
  for (std::string_view block; !(block = channels.readBytesFrom(number)).empty();) all += block;
  return all;
}

TEST(ChannelBytes, AreTheDataUpToTheFirst1AWhereverTheReadsAreCut) {
  struct BytesCase {
    std::string file;
    std::string data;
  };
  const BytesCase cases[] = {
      {"", ""},
      {"ABC\r\n", "ABC\r\n"},
      {"AB\x1A" "CD", "AB"},
      {"\x1A" "CD", ""},
      {std::string(200'000, 'x') + "\x1A" "tail", std::string(200'000, 'x')},
  };
  // With a limit of 1, a look at 100 bytes has to gather 100 separate reads before it can answer.
  // A limit of a whole block lets the data arrive in large pieces.
  for (std::size_t readLimit : {std::size_t{1}, std::size_t{7}, kInputBlockSize}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.file.size()) + " bytes read " + std::to_string(readLimit) + " at a time");
      MemoryFileSystem memory;
      memory.readLimit = readLimit;
      memory.files["in.omm"] = c.file;
      ChannelTable channels(memory);
      channels.openChannel(1, "in.omm", ChannelMode::Input);
      // A look consumes nothing, and shows as many bytes as asked for when
      // the data hold them, however the system cut its reads.
      const std::string_view head = channels.peekBytesFrom(1, 100);
      // The look may show more than was asked for, so the test sets a lower bound and then checks
      // that what is shown is the start of the data.
      EXPECT_GE(head.size(), std::min<std::size_t>(100, c.data.size()));
      EXPECT_TRUE(std::string_view(c.data).starts_with(head));
      // `head` is a view, so this also needs the second look to leave the bytes it points to
      // unchanged.
      EXPECT_TRUE(channels.peekBytesFrom(1, 100) == head);
      // The full data must still come out here, including the bytes already looked at, and nothing
      // from the 0x1A on.
      EXPECT_EQ(bytesOf(channels, 1), c.data);
      EXPECT_TRUE(channels.atEndOf(1));
      EXPECT_TRUE(channels.peekBytesFrom(1, 100).empty());
    }
  }
}

TEST(ChannelBytes, AWholeBlockCanBeLookedAtAndFieldsFollowASkip) {
  // The literal is split because F is a hex digit and would be drawn into the last escape.
  std::string file = "\xEF\xBB\xBF" "FIRST,SECOND\r\n";
  file += std::string(kInputBlockSize, 'y') + "\r\n";
  MemoryFileSystem memory;
  // A limit far below the block makes the look below fill its view from many reads.
  memory.readLimit = 1000;
  memory.files["in.tle"] = file;
  ChannelTable channels(memory);
  channels.openChannel(1, "in.tle", ChannelMode::Input);
  EXPECT_TRUE(channels.peekBytesFrom(1, 3).starts_with("\xEF\xBB\xBF"));
  channels.skipBytesFrom(1, 3);
  // At most one block is ever looked at, however much is asked for.
  const std::string_view head = channels.peekBytesFrom(1, 10 * kInputBlockSize);
  EXPECT_EQ(head.size(), kInputBlockSize);
  EXPECT_TRUE(head == std::string_view(file).substr(3, kInputBlockSize));
  EXPECT_EQ(channels.readFieldFrom(1), "FIRST");
  EXPECT_EQ(channels.readFieldFrom(1), "SECOND");
  // The look covered the 14 bytes of the first line and all but 14 of the y's. This skip passes
  // the block size less 5, so it runs 9 bytes beyond what was shown and has to fetch more. Five
  // y's remain for the next field.
  channels.skipBytesFrom(1, kInputBlockSize - 5);
  EXPECT_EQ(channels.readFieldFrom(1), "yyyyy");
  EXPECT_TRUE(channels.atEndOf(1));
  channels.skipBytesFrom(1, 10);  // past the end: nothing left to skip
  EXPECT_TRUE(channels.atEndOf(1));
}

TEST(ChannelBytes, AreForInputChannelsOnly) {
  MemoryFileSystem memory;
  ChannelTable channels(memory);
  // A free number raises the same error as a number open in the wrong mode.
  EXPECT_RAISES(kBadFileMode, channels.readBytesFrom(1));
  channels.openChannel(2, "out", ChannelMode::Output);
  EXPECT_RAISES(kBadFileMode, channels.peekBytesFrom(2));
  EXPECT_RAISES(kBadFileMode, channels.skipBytesFrom(2, 1));
}

TEST(ChannelEnd, IsExactAtLineEnds) {
  struct EndCase {
    const char* what;
    const char* bytes;
    std::vector<bool> atEndBeforeEachRead;  // and after the last
  };
  const EndCase cases[] = {
      {"three lines", "N\r\nL1\r\nL2\r\n", {false, false, false, true}},
      {"three lines after the probe's CR LF", "N\r\nL1\r\nL2\r\n\r\n", {false, false, false, false, true}},
      {"three lines and 0x1A", "N\r\nL1\r\nL2\r\n\x1A", {false, false, false, true}},
      {"an empty file", "", {true}},
      {"a file that begins with 0x1A", "\x1A\r\n", {true}},
  };
  RealFiles real;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(real.path("in.tle"), c.bytes);
    real.channels.openChannel(1, "in.tle", ChannelMode::Input);
    std::vector<bool> atEnd;
    for (;;) {
      atEnd.push_back(real.channels.atEndOf(1));
      // The answer is stored before this test, so the final true is part of the list. The limit of
      // ten ends the loop if the end is never reported.
      if (atEnd.back() || atEnd.size() > 10) break;
      real.channels.readFieldFrom(1);
    }
    EXPECT_EQ(atEnd, c.atEndBeforeEachRead);
    EXPECT_TRUE(real.channels.atEndOf(1)) << "asking again changes nothing";
    real.channels.closeAll();
  }
}

TEST(ChannelWriting, PutsExactlyTheBytesOfEachWrite) {
  RealFiles real;
  real.channels.openChannel(2, "AMSAT.ITK", ChannelMode::Append);
  real.channels.writeTo(2, "Epoch time:");
  // The 11 bytes of the label and 6 spaces make 17, so the next text begins in column 18.
  real.channels.writeSpacesTo(2, 6);
  real.channels.writeTo(2, "24001.50000000");
  real.channels.writeTo(2, "X");
  real.channels.endLineOn(2);
  real.channels.writeTo(2, "Element set:");
  real.channels.writeSpacesTo(2, 4);
  // A number is written with a place for its sign before it and a blank after it. With the 4
  // spaces above, 999 is therefore preceded by 5 blanks.
  real.channels.writeNumberTo(2, 999);
  real.channels.endLineOn(2);
  // An empty text adds no bytes, so the line end that follows makes an empty line.
  real.channels.writeTo(2, "");
  real.channels.endLineOn(2);
  real.channels.writeSpacesTo(2, 0);
  real.channels.writeTo(2, "AB");
  real.channels.writeSpacesTo(2, 20);  // a count of spaces, not a column
  // The minus sign takes the place that is blank for a positive number, so -2.5 follows the 20
  // spaces directly and keeps its blank behind it.
  real.channels.writeNumberTo(2, -2.5);
  real.channels.writeSpacesTo(2, 255);
  real.channels.closeAll();

  const std::string bytes = readFile(real.path("AMSAT.ITK"));
  EXPECT_EQ(bytes, "Epoch time:      24001.50000000X\r\n" + blanks("Element set:_____999_") + "\r\n\r\nAB" +
                       std::string(20, ' ') + "-2.5 " + std::string(255, ' '));
  EXPECT_EQ(bytes.substr(17, 15), "24001.50000000X");  // columns 18 to 32
}

TEST(ChannelWriting, EachWriteIsOneRequestToTheSystem) {
  MemoryFileSystem memory;
  ChannelTable channels(memory);
  channels.openChannel(2, "AMSAT.ITK", ChannelMode::Output);
  struct WriteCase {
    const char* what;
    std::function<void()> write;
    // The number of requests the write should cost. Writes with nothing to say cost none, and a
    // number goes out together with its blanks in one.
    int requests;
  };
  const WriteCase cases[] = {
      {"a text", [&] { channels.writeTo(2, std::string(100000, 'r')); }, 1},
      {"an empty text", [&] { channels.writeTo(2, ""); }, 0},
      {"a number", [&] { channels.writeNumberTo(2, 51.6416L); }, 1},
      {"spaces", [&] { channels.writeSpacesTo(2, 255); }, 1},
      {"no spaces", [&] { channels.writeSpacesTo(2, 0); }, 0},
      {"a line end", [&] { channels.endLineOn(2); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count runs on through the cases, which share one channel, so each is judged by the
    // difference it makes.
    const int before = memory.writes;
    c.write();
    EXPECT_EQ(memory.writes - before, c.requests);
  }
}

TEST(ChannelWriting, BadCountsAndNumbersWriteNothing) {
  RealFiles real;
  real.channels.openChannel(2, "out.itk", ChannelMode::Output);
  // Counts from 0 to 255 are accepted, and these two lie just outside at either end.
  EXPECT_RAISES(kIllegalFunctionCall, real.channels.writeSpacesTo(2, -1));
  EXPECT_RAISES(kIllegalFunctionCall, real.channels.writeSpacesTo(2, 256));
  EXPECT_RAISES(kOverflow, real.channels.writeNumberTo(2, std::numeric_limits<Extended>::infinity()));
  // If a refused write had left even a single byte behind, the file would hold more than this
  // text.
  real.channels.writeTo(2, "ok");
  real.channels.closeAll();
  EXPECT_EQ(readFile(real.path("out.itk")), "ok");
}

TEST(ChannelOpening, OutputEmptiesAndAppendAddsAtTheEnd) {
  RealFiles real;
  writeFile(real.path("AMSAT.ITK"), "old records\r\n");
  // Opening for Output is enough to empty the file, since nothing is written before the close.
  real.channels.openChannel(2, "AMSAT.ITK", ChannelMode::Output);
  real.channels.closeAll();
  EXPECT_EQ(readFile(real.path("AMSAT.ITK")), "");

  // Append after a last line without a line end, as the probe of a file does.
  writeFile(real.path("in.tle"), "N\r\nL1\r\nL2");
  real.channels.openChannel(1, "in.tle", ChannelMode::Append);
  real.channels.writeTo(1, "");
  // The added CR LF completes the last line. Without it, reading L2 as a field would meet the end
  // of the data and raise 62.
  real.channels.endLineOn(1);
  real.channels.closeAll();
  EXPECT_EQ(readFile(real.path("in.tle")), "N\r\nL1\r\nL2\r\n");

  // Append on a missing file creates it.
  real.channels.openChannel(2, "new.itk", ChannelMode::Append);
  real.channels.writeTo(2, "first");
  real.channels.closeAll();
  EXPECT_EQ(readFile(real.path("new.itk")), "first");
}

TEST(ChannelOpening, AppendAfterA1AKeepsItAndInputStopsThere) {
  RealFiles real;
  writeFile(real.path("in.tle"), "ABC\r\n\x1A");
  real.channels.openChannel(1, "in.tle", ChannelMode::Append);
  real.channels.writeTo(1, "DEF");
  real.channels.endLineOn(1);
  real.channels.closeAll();
  EXPECT_EQ(readFile(real.path("in.tle")), "ABC\r\n\x1A" "DEF\r\n");
  real.channels.openChannel(1, "in.tle", ChannelMode::Input);
  // Append goes by the real end of the file while Input stops at the first 0x1A, so DEF is stored
  // but cannot be read as a field.
  EXPECT_EQ(fieldsOf(real.channels, 1), "[ABC]$");
}

TEST(ChannelOpening, ANumberAlreadyOpenStaysAsItWas) {
  RealFiles real;
  writeFile(real.path("first.tle"), "FIRST\r\n");
  writeFile(real.path("second.tle"), "SECOND\r\n");
  real.channels.openChannel(1, "first.tle", ChannelMode::Input);
  EXPECT_RAISES(kFileAlreadyOpen, real.channels.openChannel(1, "second.tle", ChannelMode::Input));
  EXPECT_RAISES(kFileAlreadyOpen, real.channels.openChannel(1, "third.tle", ChannelMode::Output));
  EXPECT_RAISES(kFileAlreadyOpen, real.channels.openChannel(1, "second.tle", ChannelMode::Append));
  // The number is checked before the file system is touched. An Output open that went further
  // would have created this file.
  EXPECT_FALSE(fileExists(real.path("third.tle")));
  EXPECT_EQ(readFile(real.path("second.tle")), "SECOND\r\n");
  // The first field is still there to read, so the refused opens neither replaced the channel nor
  // moved its position.
  EXPECT_EQ(real.channels.readFieldFrom(1), "FIRST");
  // An empty name is looked at before the number.
  EXPECT_RAISES(kBadFileName, real.channels.openChannel(1, "", ChannelMode::Input));
}

TEST(ChannelOpening, AnEmptyNameIsABadName) {
  RealFiles real;
  for (ChannelMode mode : {ChannelMode::Input, ChannelMode::Output, ChannelMode::Append}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_RAISES(kBadFileName, real.channels.openChannel(1, "", mode));
    EXPECT_FALSE(real.channels.isOpen(1));
  }
}

TEST(ChannelOpening, NamesAreNeverCutAndAreMatchedIgnoringCase) {
  RealFiles real;
  // A 300-byte path beside a file named by its first 255 bytes: the whole
  // path is the file opened.
  const std::string folder(200, 'd');
  ASSERT_EQ(mkdir(real.path(folder).c_str(), 0755), 0);
  // 200 + 1 + 95 + 4 makes 300 bytes. The first 255 end inside the run of n's, so the neighbour
  // lies in the same folder and a shortened name would find it.
  const std::string name300 = folder + "/" + std::string(95, 'n') + ".tle";
  writeFile(real.path(name300.substr(0, 255)), "NEIGHBOUR\r\n");
  real.channels.openChannel(2, name300, ChannelMode::Output);
  real.channels.writeTo(2, "whole");
  real.channels.endLineOn(2);
  real.channels.closeAll();
  EXPECT_EQ(readFile(real.path(name300)), "whole\r\n");
  EXPECT_EQ(readFile(real.path(name300.substr(0, 255))), "NEIGHBOUR\r\n");
  real.channels.openChannel(1, name300, ChannelMode::Input);
  EXPECT_EQ(real.channels.readFieldFrom(1), "whole");
  real.channels.closeAll();
  // One part of a name longer than the file system allows is refused, not
  // shortened to a name that might exist.
  const std::string part300(300, 'p');
  // 255 bytes is the usual limit for one part of a path, so this neighbour can exist while the
  // 300-byte name cannot.
  writeFile(real.path(part300.substr(0, 255)), "NEIGHBOUR\r\n");
  EXPECT_RAISES(kPathNotFound, real.channels.openChannel(1, part300, ChannelMode::Input));
  EXPECT_RAISES(kPathNotFound, real.channels.openChannel(1, part300, ChannelMode::Append));
  EXPECT_FALSE(real.channels.isOpen(1));

  writeFile(real.path("ELEMENTS.TXT"), "UPPER\r\n");
  writeFile(real.path("amsat.itk"), "");
  real.channels.openChannel(1, "elements.txt", ChannelMode::Input);
  // The file exists in lower case, so Append has to find it and add to it, not create a second
  // file beside it.
  real.channels.openChannel(2, "AMSAT.ITK", ChannelMode::Append);
  real.channels.writeTo(2, real.channels.readFieldFrom(1));
  real.channels.closeAll();
  EXPECT_EQ(readFile(real.path("amsat.itk")), "UPPER");
  EXPECT_FALSE(fileExists(real.path("AMSAT.ITK")));

  writeFile(real.path("blank.tle"), "BLANK\r\n");
  // The name carries a trailing blank that the stored name lacks, and the file is found all the
  // same.
  real.channels.openChannel(1, "blank.tle ", ChannelMode::Input);
  EXPECT_EQ(real.channels.readFieldFrom(1), "BLANK");
  real.channels.closeAll();
}

TEST(ChannelOpening, FailuresRaiseTheirNumbersAndOpenNothing) {
  RealFiles real;
  std::filesystem::create_directory(real.path("folder"));
  writeFile(real.path("file.tle"), "x\r\n");
  // A link may be made before its target exists. This one points to itself and the next two point
  // to each other, so following them never reaches a file.
  std::filesystem::create_symlink("loop", real.path("loop"));
  std::filesystem::create_symlink("loop-b", real.path("loop-a"));
  std::filesystem::create_symlink("loop-a", real.path("loop-b"));
  struct OpenCase {
    const char* name;
    ChannelMode mode;
    int expected;
  };
  const OpenCase cases[] = {
      {"missing.tle", ChannelMode::Input, kFileNotFound},
      {"nofolder/x.tle", ChannelMode::Input, kPathNotFound},
      {"nofolder/x.itk", ChannelMode::Output, kPathNotFound},
      {"nofolder/x.itk", ChannelMode::Append, kPathNotFound},
      {"file.tle/x", ChannelMode::Input, kPathNotFound},
      {"file.tle/x", ChannelMode::Append, kPathNotFound},
      {"folder", ChannelMode::Input, kPathFileAccess},  // fails at its first block
      {"FOLDER", ChannelMode::Input, kPathFileAccess},
      {"folder", ChannelMode::Output, kPathFileAccess},
      {"folder", ChannelMode::Append, kPathFileAccess},
      {"loop", ChannelMode::Input, kPathNotFound},
      {"loop-a", ChannelMode::Output, kPathNotFound},
      {"loop-b", ChannelMode::Append, kPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(static_cast<int>(c.mode)));
    // The cases share number 1, so an open that failed but kept the number would make the next
    // case raise the wrong error.
    EXPECT_RAISES(c.expected, real.channels.openChannel(1, c.name, c.mode));
    EXPECT_FALSE(real.channels.isOpen(1));
  }
  EXPECT_FALSE(fileExists(real.path("nofolder")));
}

TEST(ChannelOpening, AFailedFirstReadClosesTheFile) {
  MemoryFileSystem memory;
  memory.files["in.tle"] = "x\r\n";
  // The open itself succeeds and the read of the first block then fails. The table must give the
  // file back, because no channel is left through which it could be closed.
  memory.readError = kMediumError;
  ChannelTable channels(memory);
  EXPECT_RAISES(kMediumError, channels.openChannel(1, "in.tle", ChannelMode::Input));
  EXPECT_FALSE(channels.isOpen(1));
  EXPECT_EQ(memory.openFiles(), 0);
}

// Standard input is an Input channel like a file's, read in fields and
// closed with the others; the first block of a stored file is read as it
// opens, a pipe's only once its bytes are needed. No probe gives it a CR LF:
// it reads as though one followed its end, as a probed file's does, so its
// own last line end is followed by an empty line.
TEST(ChannelOpening, StandardInputIsAnInputChannel) {
  for (const bool stream : {false, true}) {
    MemoryFileSystem memory;
    memory.standardInput = "NAME,LINE\r\n";
    memory.standardInputIsStream = stream;
    memory.readLimit = 3;  // a pipe gives what has come so far
    ChannelTable channels(memory);
    channels.openStandardInput(1);
    EXPECT_EQ(memory.reads, stream ? 0 : 1);
    EXPECT_EQ(channels.readFieldFrom(1), "NAME");
    EXPECT_EQ(channels.readFieldFrom(1), "LINE");
    EXPECT_FALSE(channels.atEndOf(1));
    EXPECT_EQ(channels.readFieldFrom(1), "");
    EXPECT_TRUE(channels.atEndOf(1));
    EXPECT_RAISES(kFileAlreadyOpen, channels.openStandardInput(1));
    channels.closeAll();
    EXPECT_EQ(memory.openFiles(), 0);
  }
}

TEST(ChannelOpening, AStreamIsToldFromAStoredFileWithoutOpeningIt) {
  MemoryFileSystem memory;
  memory.files["stored.tle"] = "x";
  memory.files["fifo"] = "";
  memory.streams.insert("fifo");
  const ChannelTable channels(memory);
  EXPECT_TRUE(channels.namesStream("fifo"));
  EXPECT_FALSE(channels.namesStream("stored.tle"));
  // A missing name is simply not a stream, so the question raises nothing.
  EXPECT_FALSE(channels.namesStream("missing.tle"));
  EXPECT_EQ(memory.openFiles(), 0);
  EXPECT_EQ(memory.reads, 0);
}

TEST(ChannelModes, OperationsAgainstTheModeOrOnAFreeNumberRaise54) {
  RealFiles real;
  writeFile(real.path("in.tle"), "x\r\n");
  real.channels.openChannel(1, "in.tle", ChannelMode::Input);
  real.channels.openChannel(2, "out.itk", ChannelMode::Output);
  real.channels.openChannel(3, "more.itk", ChannelMode::Append);
  struct ModeCase {
    const char* what;
    std::function<void()> operation;
  };
  // The mode is checked before the arguments. A count of 300 on a free number raises the mode
  // error, not the one for a bad count, and an empty text or a count of 0 is refused on an Input
  // channel although nothing would be written.
  const ModeCase cases[] = {
      {"read a free number", [&] { real.channels.readFieldFrom(4); }},
      {"end test on a free number", [&] { real.channels.atEndOf(4); }},
      {"write to a free number", [&] { real.channels.writeTo(4, "x"); }},
      {"number to a free number", [&] { real.channels.writeNumberTo(4, 1); }},
      {"spaces to a free number", [&] { real.channels.writeSpacesTo(4, 1); }},
      {"spaces, bad count, free number", [&] { real.channels.writeSpacesTo(4, 300); }},
      {"line end on a free number", [&] { real.channels.endLineOn(4); }},
      {"read Output", [&] { real.channels.readFieldFrom(2); }},
      {"read Append", [&] { real.channels.readFieldFrom(3); }},
      {"end test on Output", [&] { real.channels.atEndOf(2); }},
      {"end test on Append", [&] { real.channels.atEndOf(3); }},
      {"write to Input", [&] { real.channels.writeTo(1, "x"); }},
      {"empty text to Input", [&] { real.channels.writeTo(1, ""); }},
      {"number to Input", [&] { real.channels.writeNumberTo(1, 1); }},
      {"spaces to Input", [&] { real.channels.writeSpacesTo(1, 0); }},
      {"line end on Input", [&] { real.channels.endLineOn(1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_RAISES(kBadFileMode, c.operation());
  }
  // The refused writes must not have reached the file that is open for Input.
  EXPECT_EQ(readFile(real.path("in.tle")), "x\r\n");
  real.channels.closeAll();
  EXPECT_FALSE(real.channels.isOpen(1));
  // After the close these numbers behave like ones that were never opened.
  EXPECT_RAISES(kBadFileMode, real.channels.readFieldFrom(1));
  EXPECT_RAISES(kBadFileMode, real.channels.endLineOn(2));
  real.channels.closeAll();  // with nothing open
}

TEST(ChannelFailures, AFailedReadOrWriteLeavesTheChannelOpen) {
  MemoryFileSystem memory;
  // There is no delimiter after the A, so reading it as a field runs past the end of the data.
  memory.files["in.tle"] = "A";
  // "abc" uses three of the five bytes. Two bytes of "defgh" still fit, so "de" is stored before
  // the error is raised, and a failed write can leave part of its text in the file.
  memory.spaceLeft = 5;
  ChannelTable channels(memory);
  channels.openChannel(1, "in.tle", ChannelMode::Input);
  channels.openChannel(2, "AMSAT.ITK", ChannelMode::Output);
  EXPECT_RAISES(kInputPastEnd, channels.readFieldFrom(1));
  channels.writeTo(2, "abc");
  EXPECT_RAISES(kDiskFull, channels.writeTo(2, "defgh"));
  EXPECT_EQ(memory.files["AMSAT.ITK"], "abcde");
  EXPECT_TRUE(channels.isOpen(1));
  EXPECT_TRUE(channels.isOpen(2));
  channels.closeAll();
  EXPECT_EQ(memory.openFiles(), 0);
}

TEST(ChannelFailures, AFullDeviceRaises61AtTheWrite) {
  // Linux provides this device, on which writes fail as if the disk were full.
  if (!fileExists("/dev/full")) GTEST_SKIP() << "this machine has no /dev/full";
  for (ChannelMode mode : {ChannelMode::Output, ChannelMode::Append}) {
    SCOPED_TRACE(static_cast<int>(mode));
    PosixFileSystem files;
    ChannelTable channels(files);
    channels.openChannel(2, "/dev/full", mode);
    // The error has to come from the write itself. If text were held back until the close, the
    // caller would learn of the loss too late to tell which record it was.
    EXPECT_RAISES(kDiskFull, channels.writeTo(2, "record"));
    EXPECT_RAISES(kDiskFull, channels.endLineOn(2));
    EXPECT_TRUE(channels.isOpen(2));
    // Closing after failed writes raises nothing and frees the number.
    channels.closeAll();
    EXPECT_FALSE(channels.isOpen(2));
  }
}

// How a forked child ended.
struct ChildEnd {
  bool exited = false;
  int status = 0;  // the exit status, or the signal that ended it
};

// Runs `work` in a forked child; its result is the child's exit status.
ChildEnd inChild(const std::function<int()>& work) {
  // From here two processes run the same code. The child leaves inside the branch below and never
  // returns to the test.
  const pid_t child = ::fork();
  if (child == 0) {
    // This status remains if the work throws. Catching everything keeps the exception from
    // unwinding into the child's copy of the test program.
    int result = 199;
    try {
      result = work();
    } catch (...) {
    }
    ::_exit(result);
  }
  // Waiting makes the child's files complete before the caller reads them and leaves no ended
  // process behind.
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit status has 8 bits, so results must lie between 0 and 255. A child ended by a signal is
  // reported by that signal's number.
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

TEST(ChannelFailures, AReadOnlyFileCannotBeOpenedForWriting) {
  RealFiles real;
  writeFile(real.path("in.tle"), "N\r\nL1\r\nL2\r\n");
  ::tleconv::testing::makeReachable(real.folder.path());
  ::chmod(real.path("in.tle").c_str(), 0444);
  for (ChannelMode mode : {ChannelMode::Append, ChannelMode::Output}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Root writes whatever the rights say: the check runs as nobody.
    const auto outcome = ::tleconv::testing::runUnprivileged([&]() -> std::string {
      PosixFileSystem files(real.folder.path());
      ChannelTable channels(files);
      // Reading is tried first with the same rights. If this worked and the next open fails, the
      // cause is the missing right to write and not a folder the user cannot enter.
      if (raisedNumber([&] { channels.openChannel(1, "in.tle", ChannelMode::Input); }) != 0) {
        return "user 65534 cannot read " + real.path("in.tle");
      }
      channels.closeAll();
      const int number = raisedNumber([&] { channels.openChannel(1, "in.tle", mode); });
      if (number != kPathFileAccess) return "raised " + std::to_string(number) + ", not 75";
      if (channels.isOpen(1)) return "the channel stayed open";
      return {};
    });
    // Changing the user is not possible on each machine, and without it the result would say
    // nothing.
    if (!outcome.ran) GTEST_SKIP() << "needs an unprivileged user: " << outcome.why;
    EXPECT_TRUE(outcome.passed) << outcome.failure;
    // The refused Output open must not have emptied the file on its way to the error.
    EXPECT_EQ(readFile(real.path("in.tle")), "N\r\nL1\r\nL2\r\n");
  }
}

TEST(ChannelFailures, AFileSizeLimitCutsAWriteAndRaises61) {
  RealFiles real;
  const std::string first(60, 'a');
  const std::string second(80, 'b');
  // The size limit and the signal setting hold for a whole process, and a lowered hard limit
  // cannot be raised again without privilege. A child keeps them away from the other tests.
  const ChildEnd end = inChild([&] {
    // As the program does at its start: the write fails instead of the
    // signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The 60 bytes of the first text fit under the limit of 100. The second brings 80, of which 40
    // fit, so its write is cut in the middle.
    rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 198;
    PosixFileSystem files(real.folder.path());
    ChannelTable channels(files);
    channels.openChannel(2, "AMSAT.ITK", ChannelMode::Output);
    channels.writeTo(2, first);
    const int cut = raisedNumber([&] { channels.writeTo(2, second); });
    // The file is already at its limit, so even the two bytes of a line end are refused with the
    // same number.
    const int after = raisedNumber([&] { channels.endLineOn(2); });
    channels.closeAll();
    // 0 means both writes raised as expected. 198 is a limit that could not be set, 199 an
    // exception, and another value is 100 plus the number the cut write raised.
    return cut == kDiskFull && after == kDiskFull ? 0 : 100 + cut;
  });
  ASSERT_TRUE(end.exited) << "ended by signal " << end.status;
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(readFile(real.path("AMSAT.ITK")), first + second.substr(0, 40));
}

TEST(ChannelCycle, TheConversionsSequenceOfOpens) {
  RealFiles real;
  // This text has to be gone at the end, or records of two runs would stand in one file.
  writeFile(real.path("AMSAT.ITK"), "from an earlier run");
  writeFile(real.path("sats.tle"), "ISS\r\n1 A\r\n2 B");
  ChannelTable& channels = real.channels;
  // The result is emptied once here and later opened for Append, which adds to it and no longer
  // clears it.
  channels.openChannel(2, "AMSAT.ITK", ChannelMode::Output);
  channels.closeAll();
  // Opening and closing at once reads no field. It shows that the input exists before the Append
  // below, which would create a missing file.
  channels.openChannel(1, "sats.tle", ChannelMode::Input);
  channels.closeAll();
  channels.openChannel(1, "sats.tle", ChannelMode::Append);
  channels.writeTo(1, "");
  // The last line, "2 B", has no line end. This adds it, so the loop below reads three whole
  // fields and does not raise at the third.
  channels.endLineOn(1);
  channels.closeAll();
  channels.openChannel(1, "sats.tle", ChannelMode::Input);
  channels.openChannel(2, "AMSAT.ITK", ChannelMode::Append);
  while (!channels.atEndOf(1)) {
    // The lines hold no commas, so each field is a whole line and the copy has the same lines as
    // the input.
    channels.writeTo(2, channels.readFieldFrom(1));
    channels.endLineOn(2);
  }
  channels.closeAll();
  // A second close with nothing open does nothing, so callers may close without knowing the state.
  channels.closeAll();
  EXPECT_EQ(readFile(real.path("AMSAT.ITK")), "ISS\r\n1 A\r\n2 B\r\n");
}

}  // namespace
}  // namespace tleconv
