// The program's whole dialogue: the title, emptying AMSAT.ITK, the file name
// from the command line or the prompt, the existence and write probes, the
// conversion, the closing messages and the offer of another file, with the
// three traps that turn every failure into the message of its phase.
#pragma once

#include "files/channels.h"
#include "console/console.h"

namespace tleconv {

// Runs the program from its first step to endProgram.
void runProgram(Console& console, ChannelTable& channels);

}  // namespace tleconv
