// The places of the program's steps: the running step's place goes with
// every raised error and is shown after " at pgm-ctr:" in a fatal report.
// They are stable from run to run.
#pragma once

namespace tleconv {

enum Place : int {
  kPlaceStart = 100,
  kPlaceTitle = 200,
  kPlaceEmptyOutput = 400,
  kPlaceAskName = 600,
  kPlaceProbeExists = 700,
  kPlaceProbeWritable = 800,
  kPlaceConvert = 900,
  // The conversion pass.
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
  // The traps.
  kPlaceMissingFileTrap = 1500,
  kPlaceWriteProtectedTrap = 1600,
  kPlaceGeneralTrap = 1700,
};

}  // namespace tleconv
