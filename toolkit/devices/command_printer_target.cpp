#include "toolkit/devices/command_printer_target.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

#include "toolkit/core/error.h"
#include "toolkit/devices/descriptor_output.h"

extern char** environ;

namespace varnello {

namespace {

// The exit status, once the process has ended within `limit`. `waiting`, when
// given, is called about every PrinterTarget::WaitTick.
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds limit,
                           const std::function<void()>& waiting = {}) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + limit;
  auto nextTick = start + PrinterTarget::WaitTick;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return 0;  // already reaped: nothing to report
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    if (waiting && now >= nextTick) {
      nextTick = now + PrinterTarget::WaitTick;
      waiting();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void kill(pid_t pid) {
  ::kill(pid, SIGTERM);
  if (waitFor(pid, std::chrono::seconds(2))) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

int exitErrorNumber(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return 0;
    if (code == 126 || code == 127) return err::DeviceUnavailable;
  }
  return err::DeviceFault;
}

}  // namespace

CommandPrinterTarget::CommandPrinterTarget(std::string command) : command_(std::move(command)) {
  ignoreBrokenPipes();
}

CommandPrinterTarget::~CommandPrinterTarget() { abortJob(); }

void CommandPrinterTarget::start() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw Error(err::DeviceIoError);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The command gets the signals as a fresh program has them: we ignore
  // SIGPIPE ourselves, it should not.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string shell = "sh", option = "-c";
  char* argv[] = {shell.data(), option.data(), command_.data(), nullptr};
  const int result = ::posix_spawn(&pid_, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (result != 0) {
    ::close(fds[1]);
    pid_ = -1;
    throw Error(err::DeviceUnavailable);
  }
  input_ = fds[1];
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
}

int CommandPrinterTarget::finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  // Until it has ended the command is ours: a wait given up still kills it.
  const std::optional<int> status = waitFor(pid_, NoProgressTimeout, waitHook());
  const pid_t pid = pid_;
  pid_ = -1;
  if (status) return exitErrorNumber(*status);
  kill(pid);
  return err::DeviceTimeout;
}

void CommandPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (pid_ < 0) start();
  const int error = writeAllBytes(input_, bytes, false, waitHook());
  if (error == 0) return;
  if (error == EPIPE) {
    // The command stopped reading: how it ended says what went wrong.
    const int number = finish();
    throw Error(number != 0 ? number : err::DeviceFault);
  }
  fail(error == ETIMEDOUT ? err::DeviceTimeout : err::DeviceIoError);
}

void CommandPrinterTarget::endJob() {
  if (pid_ < 0) return;
  if (const int number = finish()) throw Error(number);
}

void CommandPrinterTarget::abortJob() noexcept {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ >= 0) kill(pid_);
  pid_ = -1;
}

}  // namespace varnello
