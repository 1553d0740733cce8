// The process's own answers to the signals that a failing output sends,
// set once at the start, before any file or the screen is touched.
#pragma once

namespace tleconv {

// A write beyond the file-size limit fails with error 61 (a full disk)
// instead of ending the program, and a write to a pipe whose reader has gone
// (a closed screen: `tleconv f | head -2`) fails and is dropped instead of
// ending the run, so the records go on being written.
void setProcessSignals();

}  // namespace tleconv
