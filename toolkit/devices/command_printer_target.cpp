#include "toolkit/devices/command_printer_target.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>

#include "toolkit/core/error.h"
#include "toolkit/devices/descriptor_output.h"
#include "toolkit/devices/no_progress_clock.h"

extern char** environ;

namespace varnello {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds ReapPoll{5};

// Reaps whatever of the group has ended; returns the shell's status when it
// was among them.
std::optional<int> reapGroup(pid_t group) {
  std::optional<int> shell;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(-group, &status, WNOHANG);
    if (done > 0) {
      if (done == group) shell = status;
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    return shell;
  }
}

bool groupGone(pid_t group) { return ::kill(-group, 0) != 0 && errno == ESRCH; }

// Waits up to `limit` for the group to be empty, reaping as it goes.
bool waitGroupGone(pid_t group, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    reapGroup(group);
    if (groupGone(group)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(ReapPoll);
  }
}

// Every process of the group, the shell and whatever it started: asked to
// end, then made to.
void endGroup(pid_t group) noexcept {
  ::kill(-group, SIGTERM);
  ::kill(-group, SIGCONT);  // a stopped member takes SIGTERM only when it runs
  if (waitGroupGone(group, CommandPrinterTarget::TermGrace)) return;
  ::kill(-group, SIGKILL);
  waitGroupGone(group, CommandPrinterTarget::TermGrace);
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
  // A command's processes whose shell has ended come to us rather than to
  // init, which in a container may never reap them: so we can end them and
  // leave no zombie.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

CommandPrinterTarget::~CommandPrinterTarget() { abortJob(); }

void CommandPrinterTarget::failWith(int number, const std::string& doing, int error) {
  abortJob();
  throw Error(number, doing + " " + command_ + ": " + std::strerror(error));
}

void CommandPrinterTarget::start() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) failWith(err::DeviceIoError, "Cannot run", errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The command gets the signals as a fresh program has them: we ignore
  // SIGPIPE ourselves, it should not. Its own process group keeps the
  // terminal's Ctrl+C away from it (we end it ourselves) and lets us end all
  // of it at once.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string shell = "sh", option = "-c";
  char* argv[] = {shell.data(), option.data(), command_.data(), nullptr};
  const int result = ::posix_spawn(&pid_, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (result != 0) {
    ::close(fds[1]);
    pid_ = -1;
    failWith(err::DeviceIoError, "Cannot run", result);
  }
  input_ = fds[1];
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
}

int CommandPrinterTarget::finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  // Until it has ended the command is ours: a wait given up (a stop, the end
  // of the program) leaves pid_ set, and abortJob ends the group.
  NoProgressClock stall = noProgressClock();
  auto nextTick = Clock::now() + WaitTick;
  for (;;) {
    if (const std::optional<int> status = reapGroup(pid_)) {
      const int number = exitErrorNumber(*status);
      // A failed command takes the rest of its pipeline with it.
      if (number != 0) endGroup(pid_);
      pid_ = -1;
      return number;
    }
    if (stall.expired()) {
      endGroup(pid_);
      pid_ = -1;
      return err::DeviceTimeout;
    }
    if (Clock::now() >= nextTick) {
      waiting(stall);
      nextTick = Clock::now() + WaitTick;
    }
    std::this_thread::sleep_for(ReapPoll);
  }
}

void CommandPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (pid_ < 0) start();
  const int error = writeAllBytes(input_, bytes, false, noProgressTimeout(), waitHook());
  if (error == 0) return;
  if (error == EPIPE) {
    // The command stopped reading: how it ended says what went wrong.
    const int number = finish();
    fail(number != 0 ? number : err::DeviceFault);
  }
  if (error == ETIMEDOUT) fail(err::DeviceTimeout);
  failWith(err::DeviceIoError, "Cannot write to", error);
}

void CommandPrinterTarget::endJob() {
  if (pid_ < 0) return;
  if (const int number = finish()) throw Error(number);
}

void CommandPrinterTarget::abortJob() noexcept {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ >= 0) endGroup(pid_);
  pid_ = -1;
}

}  // namespace varnello
