// The Windows machine: the command line from GetCommandLineW with its
// wildcards expanded, the wide-call file system, the console (or standard
// input and output when they are no console), and Explorer's start.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <tlhelp32.h>

#include "base/wide_text_windows.h"
#include "console/terminal_windows.h"
#include "files/file_system_windows.h"
#include "program/explorer_start.h"
#include "program/platform.h"
#include "program/process_signals.h"
#include "program/wildcards.h"

namespace tleconv {

namespace {

bool writeAll(DWORD which, std::string_view bytes) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    const DWORD asked = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), asked, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The names in the pattern's folder that it matches.
std::vector<Text> namesMatching(std::string_view pattern) {
  std::vector<Text> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(wideFromUtf8(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(utf8FromWide(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// The command line's words after the program's name, in UTF-8.
std::vector<Text> commandLineWords() {
  std::vector<Text> words;
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (argv == nullptr) return words;
  for (int i = 1; i < count; ++i) words.push_back(utf8FromWide(argv[i]));
  ::LocalFree(argv);
  return expandWildcards(words, namesMatching);
}

// The image name of this process's parent, from a Toolhelp snapshot; empty
// when it cannot be told.
std::string parentImageName() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return {};
  const DWORD self = ::GetCurrentProcessId();
  DWORD parent = 0;
  std::string parentName;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  }
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && parent != 0; more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == parent) parentName = utf8FromWide(entry.szExeFile);
  }
  ::CloseHandle(snapshot);
  return parentName;
}

// Makes the folder that holds tleconv.exe the current one.
void enterOwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  path.resize(slash);
  ::SetCurrentDirectoryW(path.c_str());
}

class WindowsPlatform : public Platform {
 public:
  WindowsPlatform() : arguments_(commandLineWords()) {
    setProcessSignals();
    explorer_ = startedFromExplorer(parentImageName(), WindowsTerminal::inputIsConsole());
    if (explorer_) enterOwnFolder();
  }

  std::vector<Text> arguments() const override { return arguments_; }
  FileSystem& files() override { return files_; }
  bool standardInputIsTerminal() const override { return WindowsTerminal::inputIsConsole(); }
  bool writeOutput(std::string_view bytes) override { return writeAll(STD_OUTPUT_HANDLE, bytes); }
  bool writeError(std::string_view bytes) override { return writeAll(STD_ERROR_HANDLE, bytes); }

  void openTerminal() override {
    WindowsTerminalSettings settings = windowsTerminalSettingsFromEnvironment();
    settings.waitAtEnd = explorer_;
    terminal_ = std::make_unique<WindowsTerminal>(settings);
  }
  Keyboard& keyboard() override { return terminal_->keyboard(); }
  Display& display() override { return terminal_->display(); }
  int consoleWidth() const override { return terminal_->consoleWidth(); }

 private:
  std::vector<Text> arguments_;
  bool explorer_ = false;
  WindowsFileSystem files_;
  std::unique_ptr<WindowsTerminal> terminal_;
};

}  // namespace

std::unique_ptr<Platform> makePlatform(int, char**) { return std::make_unique<WindowsPlatform>(); }

}  // namespace tleconv
