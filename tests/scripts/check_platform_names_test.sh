#!/usr/bin/env bash
# The platform check on copies of src/, each with one change: the sources as
# they stand pass; a file that uses a platform's headers or calls without
# naming it fails, naming the file, the line and what it uses; so does a file
# named for one platform that uses the other's; a member that shares a
# POSIX call's name, a comment, or a file in a folder named for its platform
# pass.
#
# Usage: check_platform_names_test.sh ROOT
set -euo pipefail
# shellcheck source=tests/scripts/check_on_copies.sh
. "$(dirname "$0")/check_on_copies.sh"
check_on_copies "$1" scripts/check-platform-names platform

expect "the sources pass" 0 "" ":"
expect "a plain file includes a POSIX header" 1 \
  'src/console/console.cc:1: uses <unistd.h> of posix, and its name says no platform' \
  'sed -i "1i #include <unistd.h>" src/console/console.cc'
expect "a plain file includes a header under sys/" 1 \
  'src/files/channels.cc:1: uses <sys/stat.h> of posix' \
  'sed -i "1i #include <sys/stat.h>" src/files/channels.cc'
expect "a plain file calls a POSIX-only function" 1 \
  'src/console/beep_queue.cc:3: uses nanosleep() of posix, and its name says no platform' \
  'printf "#include \"console/beep_queue.h\"\nvoid f() {\n  ::nanosleep(nullptr, nullptr);\n}\n" >src/console/beep_queue.cc'
expect "a plain file calls the global read" 1 \
  'src/base/text.cc:2: uses read() of posix' \
  'printf "void f(char* b) {\n  ::read(0, b, 1);\n}\n" >src/base/text.cc'
expect "a plain file includes windows.h" 1 \
  'src/program/wildcards.cc:1: uses <windows.h> of windows, and its name says no platform' \
  'sed -i "1i #include <windows.h>" src/program/wildcards.cc'
expect "a Windows file includes a POSIX header" 1 \
  'src/console/terminal_windows.cc:1: uses <termios.h> of posix, and its name says windows' \
  'sed -i "1i #include <termios.h>" src/console/terminal_windows.cc'
expect "a POSIX file includes windows.h" 1 \
  'src/files/file_system_posix.cc:1: uses <windows.h> of windows, and its name says posix' \
  'sed -i "1i #include <windows.h>" src/files/file_system_posix.cc'
expect "members and comments that share a call's name pass" 0 "" \
  'printf "void Reader::read() {}\nvoid f(Reader& r, Reader* p) {\n  r.read();\n  p->read();\n  // ::nanosleep(x) once stood here\n}\n" >src/base/new_piece.cc'
expect "a file in a folder named for its platform passes" 0 "" \
  'mkdir src/console/posix && printf "#include <unistd.h>\n" >src/console/posix/piece.cc'

finish
