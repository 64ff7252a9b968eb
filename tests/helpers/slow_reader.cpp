// A printer for the tests that takes its time: copies standard input, or
// the FIFO IN, into OUT at RATE bytes a second, 4 KiB at a time, each piece
// written whole before the next is read, so that OUT holds every byte it
// read, however it is ended: a signal ends it only between two pieces. With
// LIMIT it stops reading after that many bytes and exits 0, as a printer
// that gives up does.
//
//   slow_reader RATE OUT [LIMIT [IN]]

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: slow_reader RATE OUT [LIMIT [IN]]\n", stderr);
    return 2;
  }
  const double rate = std::atof(argv[1]);
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const unsigned long long limit = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
  int in = 0;
  if (argc > 4) {
    // Open at once, so that a writer that does not wait finds a reader; a
    // read finds no writer until the print opens the FIFO.
    in = ::open(argv[4], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in >= 0) ::fcntl(in, F_SETFL, 0);
    if (in >= 0) ::close(::open((std::string(argv[2]) + ".ready").c_str(), O_WRONLY | O_CREAT, 0644));
  }
  if (out < 0 || in < 0) {
    std::perror("slow_reader");
    return 1;
  }
  sigset_t endings;
  sigemptyset(&endings);
  sigaddset(&endings, SIGTERM);
  sigaddset(&endings, SIGINT);
  sigaddset(&endings, SIGHUP);
  const auto piece = std::chrono::duration<double>(4096 / rate);
  unsigned long long total = 0;
  char buffer[4096];
  for (;;) {
    std::size_t want = sizeof buffer;
    if (limit > 0 && limit - total < want) want = static_cast<std::size_t>(limit - total);
    if (want == 0) return 0;
    sigprocmask(SIG_BLOCK, &endings, nullptr);
    const ssize_t n = ::read(in, buffer, want);
    if (n == 0 && total == 0 && argc > 4) {
      // No writer yet.
      sigprocmask(SIG_UNBLOCK, &endings, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) return 1;
      done += w;
    }
    total += static_cast<unsigned long long>(n);
    sigprocmask(SIG_UNBLOCK, &endings, nullptr);
    std::this_thread::sleep_for(piece);
  }
}
