#include "toolkit/backends/terminal/terminal_service.h"

#include <unistd.h>

#include "toolkit/devices/service_module.h"

namespace varnello {

namespace {

TerminalService& loadTerminalService() {
  static TerminalService& service =
      loadService<TerminalService>(TerminalModuleFile, TerminalModuleEntry);
  return service;
}

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend() { return loadTerminalService().openScreen(); }

TerminalAttributeCodes terminalAttributeCodes() {
  // Not a terminal: no codes, and no need of curses to tell.
  if (::isatty(STDOUT_FILENO) != 1) return {};
  try {
    return loadTerminalService().attributeCodes();
  } catch (const ModuleUnavailable& failure) {
    tellModuleUnavailable(failure);
    return {};
  }
}

}  // namespace varnello
