// The big-block I/O floor of a conversion, inside one process: reads INPUT
// to its end in blocks of 64 KiB, then writes OUTPUT-BYTES bytes in blocks of
// 64 KiB into OUTPUT, a new file (any file of that name is replaced), and
// closes it. No exec and no pipe: what is left is the system calls and the
// page cache that any program reading the input and writing the output must
// go through. WRITE-BYTES, when given, is the size of each write instead
// (the program's writes end at a record's end, a little under 64 KiB each,
// and so begin inside a page). Prints one line:
//
//   wall_ns cpu_ns user_ns sys_ns
//
// wall from a steady clock around the reads and writes, CPU (user + system)
// from getrusage of the process, start-up included (it is a few hundred
// microseconds at most).
//
// Usage: io_floor INPUT OUTPUT-BYTES OUTPUT [WRITE-BYTES]
// Built by bench/run_all.sh with g++ -O2; for Linux only, as the benchmarks.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

[[noreturn]] void fail(const char* what, const char* path) {
  std::fprintf(stderr, "io_floor: %s %s: %s\n", what, path, std::strerror(errno));
  std::exit(1);
}

long long nanoseconds(const timeval& time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + static_cast<long long>(time.tv_usec) * 1000LL;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: io_floor INPUT OUTPUT-BYTES OUTPUT [WRITE-BYTES]\n");
    return 2;
  }
  const auto byteCount = [](const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long count = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') {
      std::fprintf(stderr, "io_floor: not a byte count: %s\n", text);
      std::exit(2);
    }
    return count;
  };
  const unsigned long long output_bytes = byteCount(argv[2]);
  const unsigned long long write_bytes = argc == 5 ? byteCount(argv[4]) : kBlock;
  if (write_bytes == 0 || write_bytes > kBlock) {
    std::fprintf(stderr, "io_floor: writes of 1 to %zu bytes\n", kBlock);
    return 2;
  }
  std::vector<char> block(kBlock);

  const auto start = std::chrono::steady_clock::now();
  const int input = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (input < 0) fail("cannot open", argv[1]);
  unsigned long long read_bytes = 0;
  for (;;) {
    const ssize_t got = read(input, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", argv[1]);
    }
    if (got == 0) break;
    read_bytes += static_cast<unsigned long long>(got);
  }
  close(input);

  const int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) fail("cannot create", argv[3]);
  unsigned long long left = output_bytes;
  while (left > 0) {
    const std::size_t want = left < write_bytes ? static_cast<std::size_t>(left) : static_cast<std::size_t>(write_bytes);
    const ssize_t put = write(output, block.data(), want);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", argv[3]);
    }
    left -= static_cast<unsigned long long>(put);
  }
  if (close(output) != 0) fail("cannot close", argv[3]);
  const auto wall = std::chrono::steady_clock::now() - start;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long long user = nanoseconds(usage.ru_utime);
  const long long sys = nanoseconds(usage.ru_stime);
  std::printf("%lld %lld %lld %lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()), user + sys,
              user, sys);
  // The input's bytes are counted only so that an empty or unreadable input
  // shows: a floor measured on nothing would be no floor.
  if (read_bytes == 0) {
    std::fprintf(stderr, "io_floor: %s is empty\n", argv[1]);
    return 1;
  }
  return 0;
}
