/*
 * Runs a check in a forked child with root's rights given up, and carries the verdict back over a
 * pipe as one status letter followed by a message. The parent reads until the pipe closes, reaps
 * the child and turns the report into an UnprivilegedRun. The other functions prepare what such a
 * child needs: an opened folder, a program copy it can execute, and a text saying why access is
 * still refused.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tleconv::testing {

UnprivilegedRun runUnprivileged(const std::function<std::string()>& check) {
  UnprivilegedRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    run.why = "cannot make a pipe";
    return run;
  }
  const pid_t child = fork();
  if (child < 0) {
    run.why = "cannot fork";
    return run;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    std::string message;
    // Stays S unless the check is really run, so a child that cannot drop its rights counts as
    // skipped, with the reason as its message.
    char status = 'S';  // S: skipped, P: passed, F: failed
    if (geteuid() == 0) {
      const gid_t nogroup = 65534;
      // The user id goes last: once it is no longer root, the process may not change its groups.
      if (setgroups(1, &nogroup) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
        message = "cannot drop to uid 65534";
      }
    }
    if (message.empty()) {
      message = check();
      status = message.empty() ? 'P' : 'F';
    }
    const std::string report = std::string(1, status) + message;
    ssize_t ignored = write(pipeEnds[1], report.data(), report.size());
    (void)ignored;
    // Skips the exit handlers and static destructors inherited from the test process;
    // ProgramCopies' destructor would remove the folder the parent still uses.
    _exit(0);
  }
  // While the parent held this end open, the read loop below would never see the end of the pipe.
  close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Even a pass sends one byte, "P", so an empty report means the child ended before writing, for
  // example in a crash inside the check.
  if (report.empty()) {
    run.why = "the unprivileged child ended without a report";
    return run;
  }
  if (report[0] == 'S') {
    run.why = report.substr(1);
    return run;
  }
  run.ran = true;
  run.passed = report[0] == 'P';
  run.failure = report.substr(1);
  return run;
}

void makeReachable(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(folder, fs::perms::all, fs::perm_options::add, ignored);
  // Covers the folder's direct entries only; what lies inside subfolders keeps its permissions.
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all,
                    fs::perm_options::add, ignored);
  }
}

namespace {

// The folder of the copies, removed with them when the test process ends.
class ProgramCopies {
 public:
  ~ProgramCopies() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& copyOf(const std::string& program) {
    namespace fs = std::filesystem;
    // Only the latest program is remembered; another one is copied into the same folder and takes
    // its place.
    if (!copy_.empty() && source_ == program) return copy_;
    if (folder_.empty()) {
      std::string pattern = "/tmp/tleconv-program-XXXXXX";
      // On failure the result refers to the caller's own string, which must therefore outlive it.
      if (mkdtemp(pattern.data()) == nullptr) return program;
      folder_ = pattern;
    }
    const fs::perms everyoneRuns = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
    const std::string copy = folder_ + "/" + fs::path(program).filename().string();
    std::error_code failed;
    // mkdtemp makes the folder for its owner alone, so it has to be opened before another user can
    // reach the copy.
    fs::permissions(folder_, everyoneRuns, failed);
    if (!failed) fs::copy_file(program, copy, fs::copy_options::overwrite_existing, failed);
    if (!failed) fs::permissions(copy, everyoneRuns, failed);
    if (failed) return program;
    source_ = program;
    copy_ = copy;
    return copy_;
  }

 private:
  std::string folder_;
  std::string source_;
  std::string copy_;
};

}  // namespace

const std::string& programForUnprivileged(const std::string& program) {
  static ProgramCopies copies;
  return copies.copyOf(program);
}

std::string whyCannotRun(const std::string& program, const std::string& folder) {
  const std::string user = "uid " + std::to_string(geteuid());
  if (access(program.c_str(), X_OK) != 0) {
    return user + " cannot run " + program + ": " + std::strerror(errno) +
           " (a folder on its way is closed to that user)";
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return user + " cannot work in " + folder + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace tleconv::testing
