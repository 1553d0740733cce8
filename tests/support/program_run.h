// Runs the built tleconv as a user's script would: in a folder, with its
// standard input from a text and its standard output into a file, no
// terminal anywhere.
#pragma once

#include <string>
#include <vector>

namespace tleconv::testing {

struct ProgramOutcome {
  int exitStatus = -1;      // the status of a normal exit, -1 otherwise
  int signal = 0;           // the signal that ended it, 0 when none
  std::string output;       // standard output
  std::string errorOutput;  // standard error
};

// Runs `program` with the arguments in `folder`, standard input holding
// `input`. Gives up after `timeoutSeconds` (the program is then killed and
// `signal` tells SIGKILL).
// The same with the given descriptors as its standard input, output and
// error (the caller's copies are closed; `output` and `errorOutput` stay
// empty).
ProgramOutcome runWithDescriptors(const std::string& program, const std::string& folder,
                                  const std::vector<std::string>& arguments, int in, int out, int err,
                                  int timeoutSeconds = 60);

ProgramOutcome runInFolder(const std::string& program, const std::string& folder,
                           const std::vector<std::string>& arguments, const std::string& input,
                           int timeoutSeconds = 60);

// A writer's end of the FIFO, opened once a reader has opened it (a program
// reading it has then passed every step before its open); -1 when none has
// within 20 s. The descriptor is close-on-exec and blocking.
int openFifoWhenRead(const std::string& fifo);

}  // namespace tleconv::testing
