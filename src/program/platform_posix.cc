// The POSIX machine: the arguments as given, the POSIX file system and
// terminal, descriptors 1 and 2.
#include <unistd.h>

#include <cerrno>

#include "console/terminal_posix.h"
#include "files/file_system_posix.h"
#include "program/platform.h"
#include "program/process_signals.h"

namespace tleconv {

namespace {

// Writes all the bytes; false when the output refuses them (a closed pipe,
// a full disk).
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform(int argc, char** argv) : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc) { setProcessSignals(); }

  std::vector<Text> arguments() const override { return arguments_; }
  FileSystem& files() override { return files_; }
  bool standardInputIsTerminal() const override { return ::isatty(STDIN_FILENO) == 1; }
  bool writeOutput(std::string_view bytes) override { return writeAll(STDOUT_FILENO, bytes); }
  bool writeError(std::string_view bytes) override { return writeAll(STDERR_FILENO, bytes); }

  void openTerminal() override { terminal_ = std::make_unique<PosixTerminal>(); }
  Keyboard& keyboard() override { return terminal_->keyboard(); }
  Display& display() override { return terminal_->display(); }
  int consoleWidth() const override { return terminal_->consoleWidth(); }

 private:
  std::vector<Text> arguments_;
  PosixFileSystem files_;
  std::unique_ptr<PosixTerminal> terminal_;
};

}  // namespace

std::unique_ptr<Platform> makePlatform(int argc, char** argv) { return std::make_unique<PosixPlatform>(argc, argv); }

}  // namespace tleconv
