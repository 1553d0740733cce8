// What the program needs of the machine it runs on: the command line's words,
// the file system, standard output and error for --help and the usage, and
// the terminal for the dialogue. Making it also sets the process's answers to
// signals (process_signals.h). Each platform has its own factory
// (platform_posix.cc, platform_windows.cc); the build picks one.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "console/terminal.h"
#include "files/file_system.h"

namespace tleconv {

class Platform {
 public:
  virtual ~Platform() = default;

  // The words of the command line after the program's name, in UTF-8.
  virtual std::vector<Text> arguments() const = 0;
  virtual FileSystem& files() = 0;
  // Standard input is a terminal (or a console): "-" then names no file.
  virtual bool standardInputIsTerminal() const = 0;
  // Writes all the bytes; false when the output refuses them.
  virtual bool writeOutput(std::string_view bytes) = 0;
  virtual bool writeError(std::string_view bytes) = 0;

  // Takes the terminal for the dialogue; it is given back when the platform
  // object ends (or when the dialogue's display finishes).
  virtual void openTerminal() = 0;
  virtual Keyboard& keyboard() = 0;
  virtual Display& display() = 0;
  virtual int consoleWidth() const = 0;
};

// The platform of this build, for the process's own arguments.
std::unique_ptr<Platform> makePlatform(int argc, char** argv);

}  // namespace tleconv
