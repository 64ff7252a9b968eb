#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "toolkit/devices/command_error_tail.h"

#include "toolkit/devices/printer_target.h"

namespace varnello {

// `|COMMAND`: each job is one run of `/bin/sh -c COMMAND` with the bytes on
// its standard input and its output thrown away, so that it cannot write on
// the screen; the last of its standard error is kept for what a failure
// says. The command runs in a process group of its own, and the whole
// group is ended (SIGTERM, then SIGKILL after a short grace) when the job is
// dropped: after a fault, a stop, or at the end of the program, so that no
// part of it (`lp`, `nc`, a pipeline) lives on to print after the user was
// told it failed. A non-zero exit is a device fault (25), told with the exit
// status and the command's last line of standard error; a command the shell
// cannot find or run (exit 127 or 126) is said as such (57); a command that
// does not end within the no-progress time after its input was closed is 24.
// What the command never read is not taken: a command that ends without
// reading all its input is a fault (25), and a job dropped takes back out of
// the pipe what the command left in it.
class CommandPrinterTarget : public PrinterTarget {
 public:
  explicit CommandPrinterTarget(std::string command);
  ~CommandPrinterTarget() override;
  CommandPrinterTarget(const CommandPrinterTarget&) = delete;
  CommandPrinterTarget& operator=(const CommandPrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  // Closes the command's input and waits for it to finish.
  void endJob() override;
  void abortJob() noexcept override;
  std::optional<std::uint64_t> jobBytesTaken() const noexcept override { return jobTaken_; }

  // The group of the running job (the shell's process id), -1 for none.
  pid_t processGroup() const { return pid_; }
  // Makes this process the one that the command's processes come to when
  // their shell has ended, rather than init, which in a container may never
  // reap them: so that ending a group leaves no zombie that keeps it alive.
  // Called once, at the start of a program that runs commands.
  static void adoptOrphans();

  // How long the group has to end after SIGTERM before it gets SIGKILL.
  static constexpr std::chrono::milliseconds TermGrace{2000};

 private:
  void start();
  // Closes the command's input and waits for it to end: the fault of how it
  // ended, nullopt when it ended well having read everything.
  std::optional<Error> finish();
  [[noreturn]] void failWith(int number, const std::string& doing, int error);
  // What is left in the pipe was not taken: it is taken out and counted back.
  void takeBackUnread() noexcept;
  // A command that ended well, but before it read all it was sent.
  Error unreadInput() const;
  // The command's last line of standard error; the tail is let go.
  std::string lastWords();

  std::string command_;
  int input_ = -1;
  int reader_ = -1;  // our own reading end, while the command ends
  pid_t pid_ = -1;
  std::unique_ptr<CommandErrorTail> errors_;
  std::uint64_t jobSent_ = 0;   // bytes of the job written into the pipe
  std::uint64_t jobTaken_ = 0;  // of those, the ones not found unread
};

}  // namespace varnello
