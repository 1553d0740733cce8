// The program's whole dialogue: the title, emptying AMSAT.ITK, the file name
// from the command line or the prompt, the existence and write probes, the
// conversion, the closing messages and the offer of another file, with the
// three traps that turn every failure into the message of its phase.
#pragma once

#include "console_files/channels.h"
#include "console_files/console.h"

namespace tleconv {

// The places of the program's steps, shown after " at pgm-ctr:" in a fatal
// report. They are stable from run to run.
enum Place : int {
  kPlaceStart = 100,
  kPlaceTitle = 200,
  kPlaceEmptyOutput = 400,
  kPlaceAskName = 600,
  kPlaceProbeExists = 700,
  kPlaceProbeWritable = 800,
  kPlaceConvert = 900,
  kPlaceStatusLine = 910,
  kPlaceOpenOutput = 920,
  kPlaceReadSet = 930,
  kPlaceSetMessage = 940,
  kPlaceWriteRecord = 950,
  kPlaceRedrawCount = 960,
  kPlaceEndOfInput = 970,
  kPlaceSummary = 1000,
  kPlaceClosing = 1100,
  kPlaceAskAnother = 1300,
  kPlaceFinish = 1400,
  kPlaceMissingFileTrap = 1500,
  kPlaceWriteProtectedTrap = 1600,
  kPlaceGeneralTrap = 1700,
};

// Runs the program from its first step to endProgram.
void runProgram(Console& console, ChannelTable& channels);

}  // namespace tleconv
