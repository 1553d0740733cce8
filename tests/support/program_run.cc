/*
 * Starts a program in a forked child, waits for it against a deadline and turns its wait status
 * into an outcome. runInFolder supplies files as the three standard streams and reads them back
 * once the child has ended.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/test_support.h"

namespace tleconv::testing {

ProgramOutcome runWithDescriptors(const std::string& program, const std::string& folder,
                                  const std::vector<std::string>& arguments, int in, int out, int err,
                                  int timeoutSeconds) {
  ProgramOutcome outcome;
  const pid_t child = fork();
  if (child == 0) {
    // A failed open arrives here as a negative descriptor and ends as status 127, like a failed
    // execv. _exit keeps the child from flushing the parent's buffered output a second time.
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    // The copies made by dup2 do not carry close-on-exec, so they survive execv while
    // runInFolder's originals close.
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setsid();  // no controlling terminal
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The child holds its own copies. If the parent kept a pipe's write end open, its reader would
  // never see the end.
  for (const int descriptor : {in, out, err}) {
    if (descriptor >= 0) close(descriptor);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child and refills `status`, so the outcome below reports SIGKILL and
      // exitStatus stays -1.
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

ProgramOutcome runInFolder(const std::string& program, const std::string& folder,
                           const std::vector<std::string>& arguments, const std::string& input,
                           int timeoutSeconds) {
  // A separate folder keeps these stream files out of `folder`, where a test may look at what the
  // program left.
  TemporaryFolder streams;
  const std::string inputPath = streams.file("stdin");
  const std::string outputPath = streams.file("stdout");
  const std::string errorPath = streams.file("stderr");
  writeFile(inputPath, input);
  ProgramOutcome outcome = runWithDescriptors(
      program, folder, arguments, open(inputPath.c_str(), O_RDONLY | O_CLOEXEC),
      open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
      open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), timeoutSeconds);
  outcome.output = readFile(outputPath);
  outcome.errorOutput = readFile(errorPath);
  return outcome;
}

int openFifoWhenRead(const std::string& fifo) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int file;
  // A non-blocking open for writing fails with ENXIO until the FIFO has a reader, hence the retry;
  // other errors give up at once.
  while ((file = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Clears O_NONBLOCK so that writes wait when the pipe is full. Close-on-exec is a descriptor
  // flag and stays set.
  fcntl(file, F_SETFL, 0);
  return file;
}

}  // namespace tleconv::testing
