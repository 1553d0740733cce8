#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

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
    char status = 'S';  // S: skipped, P: passed, F: failed
    if (geteuid() == 0) {
      const gid_t nogroup = 65534;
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
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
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
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all,
                    fs::perm_options::add, ignored);
  }
}

}  // namespace tleconv::testing
