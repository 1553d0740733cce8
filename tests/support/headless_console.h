// The console and the channels driven headless: a temporary folder for the
// files (the POSIX file system over it, or one the test makes), a scripted
// keyboard, a display that records what it is told, and the console over
// them. The console tests, the pass, the traps and the driver share it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "files/channels.h"
#include "files/file_system.h"
#include "support/scripted_terminal.h"
#include "support/test_support.h"

namespace tleconv::testing {

// How a headless console starts: HeadlessConsole bench(withKeys("ab\r"));
// HeadlessConsole run(withCommandLine("in.txt").withFiles(makeFullDisk)).
struct HeadlessOptions {
  using MakeFiles = std::function<std::unique_ptr<FileSystem>(const std::string& folder)>;
  int width = 80;
  std::string keys;     // typed ahead: "\r" is Enter (see ScriptedKeyboard)
  Text commandLine;     // what followed the program's name
  MakeFiles makeFiles;  // the file system over the folder; the POSIX one when empty

  HeadlessOptions& withWidth(int columns) { width = columns; return *this; }
  HeadlessOptions& withKeys(std::string typed) { keys = std::move(typed); return *this; }
  HeadlessOptions& withCommandLine(Text text) { commandLine = std::move(text); return *this; }
  HeadlessOptions& withFiles(MakeFiles make) { makeFiles = std::move(make); return *this; }
};
inline HeadlessOptions withKeys(std::string typed) { return HeadlessOptions().withKeys(std::move(typed)); }
inline HeadlessOptions withCommandLine(Text text) { return HeadlessOptions().withCommandLine(std::move(text)); }

class HeadlessConsole {
 public:
  HeadlessConsole() : HeadlessConsole(HeadlessOptions()) {}
  explicit HeadlessConsole(int width) : HeadlessConsole(HeadlessOptions().withWidth(width)) {}
  explicit HeadlessConsole(HeadlessOptions options);
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  std::string file(std::string_view name) const { return folder.file(name); }
  const ConsoleState& screen() const { return console.state(); }

  // A row's character bytes without the blanks at its end.
  std::string row(int r) const { return withoutTrailingBlanks(screen().rowText(r)); }
  // The first row (from `from` on) that starts with the text, or 0.
  int rowStartingWith(std::string_view text, int from = 1) const;
  TextAttribute attribute(int r, int c) const { return screen().cell(r, c).attribute; }
  // Whether columns from..to of the row all have the attribute.
  bool painted(int r, int from, int to, TextAttribute attribute) const;
  // Whether every cell of the row is `cell`.
  bool rowIs(int r, Cell cell) const;

  TemporaryFolder folder;
  std::unique_ptr<FileSystem> files;
  ChannelTable channels;
  ScriptedKeyboard keyboard;
  RecordingDisplay display;
  Console console;
};

}  // namespace tleconv::testing
