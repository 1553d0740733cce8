// tleconv: NASA two-line element sets to AMSAT InstantTrack records.
//
// Usage: tleconv [element file]
// Without a file name the program asks for one, and offers further files.
#include <csignal>

#include "files/channels.h"
#include "console/console.h"
#include "files/file_system_posix.h"
#include "console/terminal_posix.h"
#include "program/program_driver.h"

int main(int argc, char** argv) {
  // A write beyond the file-size limit must fail with error 61 (a full disk),
  // not end the program through the signal's default action.
  std::signal(SIGXFSZ, SIG_IGN);
  tleconv::PosixTerminal terminal;
  tleconv::PosixFileSystem files;
  tleconv::ChannelTable channels(files);
  tleconv::Console console(terminal.consoleWidth(), terminal.keyboard(), terminal.display(),
                           tleconv::commandTailFromArguments(argc, argv));
  tleconv::runProgram(console, channels);
  return 0;  // the exit status is 0 in every case
}
