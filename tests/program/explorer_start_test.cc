#include "program/explorer_start.h"

#include <gtest/gtest.h>

namespace tleconv {
namespace {

struct ExplorerCase {
  const char* parentImage;
  bool inputIsConsole;
  bool expected;
};

const ExplorerCase kExplorerCases[] = {
    {"explorer.exe", true, true},
    {"EXPLORER.EXE", true, true},
    {"C:\\Windows\\explorer.exe", true, true},
    {"explorer.exe", false, false},  // keys from a pipe or a file: nobody to wait for
    {"cmd.exe", true, false},
    {"powershell.exe", true, false},
    {"WindowsTerminal.exe", true, false},
    {"start.exe", true, false},      // wine's start, a task scheduler and the like
    {"myexplorer.exe", true, false},
    {"explorer.exe.bak", true, false},
    {"", true, false},               // the parent could not be told
};

TEST(StartedFromExplorer, OnlyExplorerWithAConsole) {
  for (const auto& c : kExplorerCases) {
    SCOPED_TRACE(std::string(c.parentImage) + (c.inputIsConsole ? " (console)" : " (no console)"));
    EXPECT_EQ(startedFromExplorer(c.parentImage, c.inputIsConsole), c.expected);
  }
}

}  // namespace
}  // namespace tleconv
