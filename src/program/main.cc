// tleconv: NASA two-line element sets to AMSAT InstantTrack records.
//
// Usage: tleconv [element file]
// Without a file name the program asks for one, and offers further files.
#include "files/channels.h"
#include "console/console.h"
#include "files/file_system_posix.h"
#include "console/terminal_posix.h"
#include "program/program_driver.h"

int main(int argc, char** argv) {
  tleconv::PosixTerminal terminal;
  tleconv::PosixFileSystem files;
  tleconv::ChannelTable channels(files);
  tleconv::Console console(terminal.consoleWidth(), terminal.keyboard(), terminal.display(),
                           tleconv::commandTailFromArguments(argc, argv));
  tleconv::runProgram(console, channels);
  return 0;  // the exit status is 0 in every case
}
