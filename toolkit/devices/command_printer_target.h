#pragma once

#include <sys/types.h>

#include <string>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// `|COMMAND`: each job is one run of `/bin/sh -c COMMAND` with the bytes on
// its standard input and its output thrown away, so that it cannot write on
// the screen. A non-zero exit is a device fault (25); a command the shell
// cannot find or run (exit 127 or 126) is no device (68).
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

 private:
  void start();
  // The error number for how the command ended, 0 for success.
  int finish();

  std::string command_;
  int input_ = -1;
  pid_t pid_ = -1;
};

}  // namespace varnello
