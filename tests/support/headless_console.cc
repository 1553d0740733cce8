/*
 * Builds a console over a folder, files, keyboard and display, and answers questions about its
 * screen by scanning cells, with rows and columns counted from 1.
 */
#include "support/headless_console.h"

#include "support/platform_file_system.h"

namespace tleconv::testing {

// Members are initialised in the order the class declares them: folder comes first because the
// file system needs its path, and console last because it uses keyboard and display.
HeadlessConsole::HeadlessConsole(HeadlessOptions options)
    : files(options.makeFiles ? options.makeFiles(folder.path()) : makePlatformFileSystem(folder.path())),
      channels(*files),
      keyboard(options.keys),
      console(options.width, keyboard, display, std::move(options.commandLine)) {}

int HeadlessConsole::rowStartingWith(std::string_view text, int from) const {
  for (int r = from; r <= kScreenRows; ++r) {
    if (screen().rowText(r).starts_with(text)) return r;
  }
  return 0;
}

bool HeadlessConsole::painted(int r, int from, int to, TextAttribute attribute) const {
  for (int c = from; c <= to; ++c) {
    if (screen().cell(r, c).attribute != attribute) return false;
  }
  return true;
}

bool HeadlessConsole::rowIs(int r, Cell cell) const {
  for (int c = 1; c <= screen().width; ++c) {
    if (!(screen().cell(r, c) == cell)) return false;
  }
  return true;
}

}  // namespace tleconv::testing
