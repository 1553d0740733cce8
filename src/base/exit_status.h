// The program's exit statuses. A signal that ends it (Ctrl+C, SIGTERM) gives
// the shell 128 plus its number, the terminal given back first.
#pragma once

namespace tleconv {

inline constexpr int kExitSuccess = 0;        // every file of the run was converted
inline constexpr int kExitFailureShown = 1;   // the run showed a failure message
inline constexpr int kExitUsage = 2;          // an unknown option; nothing was touched
inline constexpr int kExitFatal = 3;          // the fatal report ended the run
// On Windows, a run that Ctrl+C, Ctrl+Break or closing the window ended, as a
// shell reports a run that SIGINT ended.
inline constexpr int kExitInterrupted = 130;

}  // namespace tleconv
