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

// A copy of the program that the unprivileged user can run: the build may
// sit in a folder others cannot enter (a clone in /root, or in a folder
// made by mktemp -d). Made once per test process in a fresh folder under
// /tmp, open to all (0755), and removed when the process ends; the path of
// the program itself when the copy cannot be made.
const std::string& programForUnprivileged(const std::string& program);

// Why the user this process runs as cannot run the program in the folder
// (what a shell would say as status 127), or "" when it can.
std::string whyCannotRun(const std::string& program, const std::string& folder);

}  // namespace tleconv::testing
