// Small helpers shared by the tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tleconv {
class FileSystem;
}

namespace tleconv::testing {

// Blanks shown as "_" (and "_" read as a blank), as the examples write them.
std::string showBlanks(std::string_view text);
std::string blanks(std::string_view underscored);
// The text without the blanks at its end, as a row of the screen shows it.
std::string withoutTrailingBlanks(std::string_view text);
// The bytes of AMSAT.ITK records with the blanks that end each "Satellite: "
// line dropped: a name line may end with blanks, an OMM name does not.
std::string withoutNameTrailingBlanks(std::string_view records);

// The number of the error the call raises, or 0 when it raises none.
int raisedNumber(const std::function<void()>& call);

// What a file system's read of the file `name` gives: its content, or "!"
// and the number of the error the open or a read raised.
std::string contentOpenedAs(FileSystem& files, std::string_view name);

// Expects the call to raise the error `number`.
#define EXPECT_RAISES(number, statement) \
  EXPECT_EQ((number), ::tleconv::testing::raisedNumber([&] { statement; }))

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The whole file's bytes; raises a test failure when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);
bool fileExists(const std::string& path);

}  // namespace tleconv::testing
