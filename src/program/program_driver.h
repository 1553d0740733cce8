// The program's whole dialogue: the title, emptying AMSAT.ITK, the file name
// from the command line or the prompt, the existence and write probes, the
// conversion, the closing messages and the offer of another file, with the
// three traps that turn every failure into the message of its phase.
//
// AMSAT.ITK is held for the whole run (ChannelTable::holdOwnFile): a run
// that finds another run holding it shows " Erreur " after the title and
// ends. Each failure message shown (a missing or write-protected file,
// " Erreur ") and each file without element sets also gives one line for
// standard error, "tleconv: " + the file's name + ": " + why (the system's
// own text for its failure code, else the program's), written as the screen
// ends (Display::finish); a set's own message gives none.
#pragma once

#include <vector>

#include "base/text.h"
#include "files/channels.h"
#include "console/console.h"

namespace tleconv {

// Runs the program from its first step to endProgram and gives its exit
// status (base/exit_status.h): 1 when the run showed a failure message (a missing
// or write-protected file, a file without element sets, " Erreur "), 3 after
// the fatal report, 0 otherwise.
//
// With `namesInTurn`, the command tail is not used: the run goes as though
// each name were typed at the name prompt in turn, the another-file prompt
// being answered "o" after each but the last and "n" after the last; the
// screen shows each name and answer at its prompt, and the name is used as it
// is (no field is cut from it). A name from the command line (the command
// tail or a name in turn) that is "-" is standard input; typed at the prompt,
// "-" names a file like any other.
int runProgram(Console& console, ChannelTable& channels, std::vector<Text> namesInTurn = {});

}  // namespace tleconv
