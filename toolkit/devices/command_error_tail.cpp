/*
 * Collects a command's standard error on a thread and keeps only its final bytes. The constructor
 * makes two pipes, one for the command's output and one to wake the reader, which stops at end of
 * file or once woken and drained. The tail has no lock: lastLine() joins the thread before looking
 * at it.
 */
#include "toolkit/devices/command_error_tail.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace varnello {

namespace {

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

CommandErrorTail::CommandErrorTail() {
  int error[2];
  int wake[2];
  if (::pipe2(error, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    // Saved first, since close may change errno.
    const int failure = errno;
    ::close(error[0]);
    ::close(error[1]);
    throw std::system_error(failure, std::generic_category(), "pipe");
  }
  ourEnd_ = error[0];
  commandEnd_ = error[1];
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  ::fcntl(ourEnd_, F_SETFL, O_NONBLOCK);
  try {
    reader_ = std::thread([this] { read(); });
  } catch (...) {
    closeIfOpen(ourEnd_);
    closeIfOpen(commandEnd_);
    closeIfOpen(wakeRead_);
    closeIfOpen(wakeWrite_);
    throw;
  }
}

CommandErrorTail::~CommandErrorTail() {
  // Joins the reader; destroying a joinable std::thread would end the program.
  lastLine();
  closeIfOpen(commandEnd_);
}

void CommandErrorTail::commandStarted() { closeIfOpen(commandEnd_); }

void CommandErrorTail::keep(const char* bytes, std::size_t count) {
  if (count >= Kept) {
    std::memcpy(tail_.data(), bytes + count - Kept, Kept);
    size_ = Kept;
    return;
  }
  if (size_ + count > Kept) {
    // With 4000 bytes held and 200 arriving, the oldest 104 go, 3896 move down and the size
    // becomes 4096.
    const std::size_t drop = size_ + count - Kept;
    std::memmove(tail_.data(), tail_.data() + drop, size_ - drop);
    size_ -= drop;
  }
  std::memcpy(tail_.data() + size_, bytes, count);
  size_ += count;
}

void CommandErrorTail::read() {
  char buffer[4096];
  bool woken = false;
  for (;;) {
    const ssize_t n = ::read(ourEnd_, buffer, sizeof buffer);
    if (n > 0) {
      keep(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return;  // every writer has let go
    if (errno == EINTR) continue;
    // Once woken, EAGAIN means the pipe is drained.
    if (errno != EAGAIN || woken) return;
    pollfd waits[2] = {{ourEnd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
    // Asked to stop: what is there already is read first.
    if (waits[1].revents != 0) woken = true;
  }
}

std::string CommandErrorTail::lastLine() {
  if (reader_.joinable()) {
    // A process still holding the pipe would put off end of file, so the reader is woken instead.
    // A second call skips this and gives the same line.
    const char wake = 1;
    while (::write(wakeWrite_, &wake, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    closeIfOpen(ourEnd_);
    closeIfOpen(wakeRead_);
    closeIfOpen(wakeWrite_);
  }
  std::string_view text(tail_.data(), size_);
  const auto blank = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // A carriage return also starts a line: "10%\r20%\n" gives "20%".
  const std::size_t start = text.find_last_of("\r\n");
  if (start != std::string_view::npos) text.remove_prefix(start + 1);
  return std::string(text);
}

}  // namespace varnello
