/*
 * Gives the tests their text, error and file helpers. The text functions return changed copies,
 * and raisedNumber turns a raised error into a number that contentOpenedAs folds into its result.
 * Failing to make a temporary folder, or to open a file for reading, is reported as a non-fatal
 * test failure, so the running test carries on.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/errors.h"
#include "files/file_system.h"

namespace tleconv::testing {

std::string showBlanks(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (c == ' ') c = '_';
  }
  return shown;
}

std::string blanks(std::string_view underscored) {
  std::string text(underscored);
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

std::string withoutTrailingBlanks(std::string_view text) {
  // Text that is empty or all blanks gives npos and so an empty result; "AB  " gives 1 and keeps
  // two characters.
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string withoutNameTrailingBlanks(std::string_view records) {
  std::string result;
  for (std::size_t at = 0; at < records.size();) {
    std::size_t end = records.find("\r\n", at);
    if (end == std::string_view::npos) end = records.size();
    const std::string_view line = records.substr(at, end - at);
    result += line.starts_with("Satellite: ") ? withoutTrailingBlanks(line) : std::string(line);
    // Copies the line end as it stood. On a last line without one, end equals the size, which
    // substr accepts and answers with nothing.
    result += records.substr(end, 2);
    at = end + 2;
  }
  return result;
}

int raisedNumber(const std::function<void()>& call) {
  // Only RaisedError is turned into a number; other exceptions pass through to the caller.
  try {
    call();
  } catch (const RaisedError& error) {
    return error.number();
  }
  return 0;
}

std::string contentOpenedAs(FileSystem& files, std::string_view name) {
  std::string content;
  const int raised = raisedNumber([&] {
    FileSystem::Handle file = files.openForReading(name);
    char buffer[256];
    while (std::size_t got = files.read(file, buffer, sizeof buffer)) content.append(buffer, got);
    files.close(file);
  });
  // Bytes read before an error are dropped: error 5 gives "!5" alone.
  return raised != 0 ? "!" + std::to_string(raised) : content;
}

TemporaryFolder::TemporaryFolder() {
  // The system's temporary folder (TMPDIR on POSIX), under a fresh name.
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int attempt = 0; attempt < 100 && !error; ++attempt) {
    const std::filesystem::path candidate = base / ("tleconv-test-" + std::to_string(names() % 1000000000000ULL));
    // create_directory returns false without an error when the folder already exists, so the loop
    // tries another name; a real error ends it.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  ADD_FAILURE() << "cannot make a temporary folder in " << base.string();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Make everything removable again (tests take rights away).
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The rights are added before the increment descends, so a folder made unreadable can still be
    // entered and emptied.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace tleconv::testing
