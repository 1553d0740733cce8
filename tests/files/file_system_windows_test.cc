// The Windows file system on real files, run under wine.
#include "files/file_system_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/errors.h"
#include "support/test_support.h"

namespace tleconv {
namespace {

using testing::contentOpenedAs;
using testing::raisedNumber;
using testing::TemporaryFolder;

// A path from the program's UTF-8.
std::filesystem::path pathOf(const std::string& utf8) {
  // Copying the bytes into char8_t makes the path constructor read them as UTF-8; a plain
  // std::string would be read in the native narrow encoding on Windows, garbling é and ü.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void put(const std::string& utf8Path, const std::string& bytes) {
  // Parent folders are made on the way, so kLongFolder + "deep.tle" needs no setup of its own.
  std::filesystem::create_directories(pathOf(utf8Path).parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the next call; binary mode keeps them untranslated.
  std::ofstream(pathOf(utf8Path), std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, which fails against the non-empty texts
// expected below.
std::string bytesOf(const std::string& utf8Path) {
  std::ifstream in(pathOf(utf8Path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder part that makes every path in it longer than 260 characters.
const std::string kLongFolder = [] {
  std::string folder;
  // Each part is 20 characters (17 of text, two digits, the slash), so 14 of them make 280.
  // Counting from 10 to 23 keeps every number at two digits.
  for (int i = 0; i < 14; ++i) folder += "long-folder-name-" + std::to_string(10 + i) + "/";
  return folder;
}();

struct OpenCase {
  const char* name;
  std::string opened;
  std::string expected;  // the content, or "!" and the error number
};

TEST(WindowsFileSystem, OpensByTheNamesUsersGive) {
  TemporaryFolder folder;
  put(folder.file("sample.tle"), "plain");
  put(folder.file("éléments-ü.tle"), "accented");
  put(folder.file(kLongFolder + "deep.tle"), "deep");
  std::filesystem::create_directory(pathOf(folder.file("sub")));
  // In code page 437 the byte 0x82 is é and 0x81 is ü; neither can start a UTF-8 character, so
  // that name must be told apart from UTF-8 and still reach the same file. The NUL case passes its
  // length, 10 + 1 + 1 = 12, because a bare literal would end at "sample.tle" and open normally.
  const OpenCase cases[] = {
      {"a plain name", "sample.tle", "plain"},
      {"letter case is ignored", "SAMPLE.TLE", "plain"},
      {"trailing blanks are dropped when nothing matches", "sample.tle  ", "plain"},
      {"a name with é and ü", "éléments-ü.tle", "accented"},
      {"a name typed at the prompt, in code page 437", "\x82l\x82ments-\x81.tle", "accented"},
      {"a relative path over 260 characters", kLongFolder + "deep.tle", "deep"},
      {"a full path over 260 characters", folder.file(kLongFolder + "deep.tle"), "deep"},
      {"a missing file", "missing.tle", "!" + std::to_string(kFileNotFound)},
      {"a missing folder", "nowhere/sample.tle", "!" + std::to_string(kPathNotFound)},
      {"a folder opened as a file", "sub", "!" + std::to_string(kPathFileAccess)},
      {"the NUL device reads as empty", "NUL", ""},
      {"an empty name", "", "!" + std::to_string(kBadFileName)},
      {"a NUL byte in the name", std::string("sample.tle\0x", 12), "!" + std::to_string(kBadFileName)},
  };
  WindowsFileSystem files(folder.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(contentOpenedAs(files, c.opened), c.expected);
  }
}

TEST(WindowsFileSystem, CreatesEmptiesAndAppends) {
  TemporaryFolder folder;
  put(folder.file("AMSAT.ITK"), "old records");
  WindowsFileSystem files(folder.path());

  // The lower-case name must reach the existing upper-case file and empty it: if the old content
  // stayed, writing three bytes over "old records" would leave "new records".
  FileSystem::Handle out = files.createFile("amsat.itk");
  EXPECT_EQ(files.write(out, "new", 3), 3u);
  files.close(out);
  EXPECT_EQ(bytesOf(folder.file("AMSAT.ITK")), "new");

  out = files.openForWriting("AMSAT.ITK");
  // Opening for writing keeps the content, so the position has to be moved first; written from the
  // start, "+more" would cover all of "new".
  files.seekToEnd(out);
  EXPECT_EQ(files.write(out, "+more", 5), 5u);
  files.close(out);
  EXPECT_EQ(bytesOf(folder.file("AMSAT.ITK")), "new+more");

  std::filesystem::create_directories(pathOf(folder.file(kLongFolder)));
  out = files.createFile(kLongFolder + "made.itk");
  EXPECT_EQ(files.write(out, "long", 4), 4u);
  files.close(out);
  EXPECT_EQ(bytesOf(folder.file(kLongFolder + "made.itk")), "long");

  // Opening for writing must not create: the call raises, and the next check makes sure it left no
  // file behind.
  EXPECT_EQ(raisedNumber([&] { files.openForWriting("missing.itk"); }), kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(pathOf(folder.file("missing.itk"))));
}

TEST(WindowsFileSystem, FileNamedTellsFilesFromStreams) {
  TemporaryFolder folder;
  put(folder.file("a.tle"), "a");
  put(folder.file("b.tle"), "b");
  std::filesystem::create_directory(pathOf(folder.file("sub")));
  const WindowsFileSystem files(folder.path());
  // The result is dereferenced without a check, so this is only for names that exist; the folder,
  // the missing file and the empty name below are tested for presence alone.
  const auto identity = [&files](std::string_view name) { return files.fileNamed(name)->identity; };

  ASSERT_TRUE(files.fileNamed("a.tle"));
  EXPECT_FALSE(files.fileNamed("a.tle")->stream);
  EXPECT_EQ(identity("A.TLE"), identity("a.tle"));
  EXPECT_EQ(identity("a.tle "), identity("a.tle"));
  EXPECT_NE(identity("b.tle"), identity("a.tle"));
  ASSERT_TRUE(files.fileNamed("NUL"));
  EXPECT_TRUE(files.fileNamed("NUL")->stream);  // a device is read as it comes
  EXPECT_NE(identity("NUL"), identity("a.tle"));
  EXPECT_FALSE(files.fileNamed("sub"));
  EXPECT_FALSE(files.fileNamed("missing.tle"));
  EXPECT_FALSE(files.fileNamed(""));
}

TEST(WindowsFileSystem, CutsBackToAPosition) {
  TemporaryFolder folder;
  WindowsFileSystem files(folder.path());
  FileSystem::Handle out = files.createFile("AMSAT.ITK");
  EXPECT_EQ(files.writeWithoutRaising(out, "whole+part", 10), 10u);
  EXPECT_EQ(files.position(out), 10u);
  // The cut must also move the position from 10 to 5. Then "!" lands right after "whole"; left at
  // 10, it would be written past the new end, with a gap before it.
  EXPECT_TRUE(files.truncate(out, 5));
  EXPECT_EQ(files.position(out), 5u);
  EXPECT_EQ(files.writeWithoutRaising(out, "!", 1), 1u);
  files.close(out);
  EXPECT_EQ(bytesOf(folder.file("AMSAT.ITK")), "whole!");
  EXPECT_EQ(files.writeWithoutRaising(out, "x", 1), 0u);  // closed: nothing, and no raise
  EXPECT_FALSE(files.position(out));
}

}  // namespace
}  // namespace tleconv
