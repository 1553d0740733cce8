// A console and a channel table driven headless: a temporary folder for the
// files, a scripted keyboard and a display that records what it is told.
#pragma once

#include "files/channels.h"
#include "console/console.h"
#include "files/file_system_posix.h"
#include "support/scripted_terminal.h"
#include "support/test_support.h"

namespace tleconv::testing {

struct HeadlessConsole {
  explicit HeadlessConsole(int width = 80) : files(folder.path()), channels(files), console(width, keyboard, display) {}

  // A row's characters without the blanks at its end.
  std::string row(int r) const {
    std::string text = console.state().rowText(r);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  TemporaryFolder folder;
  PosixFileSystem files;
  ChannelTable channels;
  ScriptedKeyboard keyboard;
  RecordingDisplay display;
  Console console;
};

}  // namespace tleconv::testing
