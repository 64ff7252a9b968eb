#pragma once

#include <sys/types.h>

#include <string>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// `|COMMAND`: each job is one run of `/bin/sh -c COMMAND` with the bytes on
// its standard input and its output thrown away, so that it cannot write on
// the screen. The command runs in a process group of its own, and the whole
// group is ended (SIGTERM, then SIGKILL after a short grace) when the job is
// dropped: after a fault, a stop, or at the end of the program, so that no
// part of it (`lp`, `nc`, a pipeline) lives on to print after the user was
// told it failed. A non-zero exit is a device fault (25); a command the shell
// cannot find or run (exit 127 or 126) is no device (68); a command that does
// not end within the no-progress time after its input was closed is 24.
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

  // The group of the running job (the shell's process id), -1 for none.
  pid_t processGroup() const { return pid_; }
  // How long the group has to end after SIGTERM before it gets SIGKILL.
  static constexpr std::chrono::milliseconds TermGrace{2000};

 private:
  void start();
  // The error number for how the command ended, 0 for success.
  int finish();
  [[noreturn]] void failWith(int number, const std::string& doing, int error);

  std::string command_;
  int input_ = -1;
  pid_t pid_ = -1;
};

}  // namespace varnello
