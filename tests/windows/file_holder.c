/* A stand-in for another program that holds a file, in the tests under
   wine: "file_holder share FILE" opens FILE allowing no other open, as a
   tracker that reads AMSAT.ITK may; "file_holder lock FILE" opens it as
   tleconv does and takes the same lock, as another tleconv writing it does.
   It writes "held" on standard output once it holds the file, then holds it
   until its standard input ends. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const int lock = lstrcmpW(argv[1], L"lock") == 0;
  HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, lock ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0,
                            NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 3;
  if (lock) {
    OVERLAPPED at = {0};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 4;
  }
  printf("held\n");
  fflush(stdout);
  char byte;
  DWORD got;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, NULL) && got == 1) {
  }
  CloseHandle(file);
  return 0;
}
