/* A stand-in for Explorer in the tests under wine: named explorer.exe, it
   starts the rest of its command line as its child, as a double-click does,
   and ends with the child's exit status. */
#include <windows.h>

int main(void) {
  wchar_t* line = GetCommandLineW();
  int quoted = 0;
  while (*line != L'\0' && (quoted || *line != L' ')) {
    if (*line == L'"') quoted = !quoted;
    ++line;
  }
  while (*line == L' ') ++line;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return 99;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return (int)status;
}
