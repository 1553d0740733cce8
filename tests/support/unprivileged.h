// Runs a check as an unprivileged user, for the tests that need a file the
// test cannot write to (as root, file permissions do not stop writes).
#pragma once

#include <functional>
#include <string>

namespace tleconv::testing {

// The outcome of a check run in a forked child as uid/gid 65534.
struct UnprivilegedRun {
  bool ran = false;         // false: the child could not drop its rights
  std::string why;          // why it could not, for the skip message
  bool passed = false;      // the check's own verdict
  std::string failure;      // what the check said when it failed
};

// Forks; the child drops to uid/gid 65534 (when the test runs as root; an
// unprivileged user runs the check as itself) and runs `check`, which
// returns an empty text when all is well or a description of the fault.
// Make the files the check uses reachable for that user first
// (makeReachable).
UnprivilegedRun runUnprivileged(const std::function<std::string()>& check);

// Opens the folder (and the files in it) to every user, so that the
// unprivileged child can reach them.
void makeReachable(const std::string& folder);

}  // namespace tleconv::testing
