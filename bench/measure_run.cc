// Runs one command in FOLDER with standard input and output on /dev/null
// (no terminal) and prints what it cost, from the child's own accounting:
//
//   wall_ns cpu_ns maxrss_kib
//
// wall from the fork to the end of the child, CPU as user + system time and
// the peak resident set from wait4's resource usage of that child alone (all
// its threads). Linux carries a process's peak across exec, so the runner is
// a small program of its own: a child forked from a larger one (a Python
// interpreter, say) would report that one's peak when the command's is lower.
// Standard error goes to ERROR-FILE. The command's exit status is this
// program's; a command killed by a signal exits 128 + the signal.
//
// Usage: measure_run FOLDER ERROR-FILE COMMAND [ARGUMENT...]
// Built by bench/run_all.sh with g++ -O2; for Linux only, as the benchmarks.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure_run FOLDER ERROR-FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int error = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (null < 0 || error < 0) {
    std::fprintf(stderr, "measure_run: cannot open /dev/null or %s: %s\n", argv[2], std::strerror(errno));
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "measure_run: cannot fork: %s\n", std::strerror(errno));
    return 2;
  }
  if (child == 0) {
    if (chdir(argv[1]) != 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(error, 2) < 0) _exit(127);
    execv(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "measure_run: wait4: %s\n", std::strerror(errno));
      return 2;
    }
  }
  const auto wall = std::chrono::steady_clock::now() - start;
  const auto ns = [](const timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + static_cast<long long>(time.tv_usec) * 1000LL;
  };
  std::printf("%lld %lld %ld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()),
              ns(usage.ru_utime) + ns(usage.ru_stime), usage.ru_maxrss);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
