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
#include <string>
#include <system_error>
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

std::string quotedCommand(const std::string& command) { return "the command '" + command + "'"; }

std::string signalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name == nullptr ? "signal " + std::to_string(signal) : std::string("SIG") + name;
}

// How the command ended, as an error in the command's own words (its last
// line of standard error), or nullopt for success.
std::optional<Error> exitFault(int status, const std::string& command, const std::string& said) {
  const std::string own = said.empty() ? "" : ": " + said;
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return std::nullopt;
    // The shell's own words for a command it cannot find or run.
    if (code == 126 || code == 127)
      return Error(err::DeviceIoError, quotedCommand(command) + " could not be run (exit " +
                                           std::to_string(code) + ")" + own);
    return Error(err::DeviceFault,
                 quotedCommand(command) + " failed (exit " + std::to_string(code) + ")" + own);
  }
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return Error(err::DeviceFault,
               quotedCommand(command) + " was ended by " + signalName(signal) + own);
}

}  // namespace

CommandPrinterTarget::CommandPrinterTarget(std::string command) : command_(std::move(command)) {
  ignoreBrokenPipes();
}

void CommandPrinterTarget::adoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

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
  // Its standard error is kept, to say in its words why it failed; where no
  // pipe can be had it goes where its output goes.
  try {
    errors_ = std::make_unique<CommandErrorTail>();
    posix_spawn_file_actions_adddup2(&actions, errors_->commandEnd(), 2);
  } catch (const std::system_error&) {
    errors_.reset();
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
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
  if (errors_) errors_->commandStarted();
  if (result != 0) {
    ::close(fds[1]);
    pid_ = -1;
    errors_.reset();
    failWith(err::DeviceIoError, "Cannot run", result);
  }
  input_ = fds[1];
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
  jobTaken_ = 0;
  setTakenUnconfirmed(false);
}

void CommandPrinterTarget::takeBackUnread() noexcept {
  if (reader_ < 0 && input_ >= 0) reader_ = openPipeReader(input_);
  if (reader_ < 0) return;
  const std::uint64_t unread = std::min(drainPipe(reader_), jobTaken_);
  ::close(reader_);
  reader_ = -1;
  jobTaken_ -= unread;
}

Error CommandPrinterTarget::unreadInput() const {
  return Error(err::DeviceFault, quotedCommand(command_) + " ended without reading all its input");
}

std::string CommandPrinterTarget::lastWords() {
  if (!errors_) return {};
  std::string said = errors_->lastLine();
  errors_.reset();
  return said;
}

std::optional<Error> CommandPrinterTarget::finish() {
  // A reading end of our own, held while the command ends, tells what it
  // left unread: it was not taken.
  if (reader_ < 0 && input_ >= 0) reader_ = openPipeReader(input_);
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  // Until it has ended the command is ours: a wait given up (a stop, the end
  // of the program) leaves pid_ set, and abortJob ends the group.
  NoProgressClock stall = noProgressClock();
  auto nextTick = Clock::now() + WaitTick;
  for (;;) {
    if (const std::optional<int> status = reapGroup(pid_)) {
      std::optional<Error> fault = exitFault(*status, command_, lastWords());
      // A failed command takes the rest of its pipeline with it.
      if (fault) endGroup(pid_);
      pid_ = -1;
      takeBackUnread();
      if (fault) {
        setTakenUnconfirmed(jobTaken_ > 0);
        return fault;
      }
      if (jobTaken_ < jobSent_) return unreadInput();
      return std::nullopt;
    }
    if (stall.expired()) {
      endGroup(pid_);
      pid_ = -1;
      takeBackUnread();
      lastWords();
      return Error(err::DeviceTimeout);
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
  std::uint64_t written = 0;
  const auto count = [&] {
    jobTaken_ += written;
    jobSent_ += written;
  };
  int error = 0;
  try {
    error = writeAllBytes(input_, bytes, false, noProgressTimeout(), waitHook(), written);
  } catch (...) {
    count();  // a stop while the command was slow: what went out counts
    throw;
  }
  count();
  if (error == 0) return;
  if (error == EPIPE) {
    // The command stopped reading: how it ended says what went wrong.
    std::optional<Error> fault = finish();
    abortJob();
    throw fault ? *fault : unreadInput();
  }
  if (error == ETIMEDOUT) fail(err::DeviceTimeout);
  failWith(err::DeviceIoError, "Cannot write to", error);
}

void CommandPrinterTarget::endJob() {
  if (pid_ < 0) return;
  std::optional<Error> fault = finish();
  jobSent_ = 0;
  if (fault) throw *fault;
}

void CommandPrinterTarget::abortJob() noexcept {
  // The group goes first, so that nothing reads on while the pipe is
  // emptied of what it did not read.
  if (pid_ >= 0) endGroup(pid_);
  pid_ = -1;
  takeBackUnread();
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  errors_.reset();
  jobSent_ = 0;
}

}  // namespace varnello
