#pragma once

#include <memory>

#include "toolkit/backends/backend.h"
#include "toolkit/backends/terminal/attribute_codes.h"

namespace varnello {

// What the program asks of the terminal through curses. The code behind it
// links ncursesw and is the module varnello-terminal.so, loaded when the
// screen starts or a picture is drawn on a terminal with its attributes: a
// print, a merge or a preview into a file never maps ncursesw.
class TerminalService {
 public:
  virtual ~TerminalService() = default;
  // The screen: takes over the terminal; throws std::runtime_error when there
  // is none.
  virtual std::unique_ptr<Backend> openScreen() = 0;
  // What the terminal on standard output sends for bold, italic and underline.
  virtual TerminalAttributeCodes attributeCodes() = 0;
};

// The module's file, and the function of it that hands out its service.
inline constexpr const char* TerminalModuleFile = "varnello-terminal.so";
inline constexpr const char* TerminalModuleEntry = "varnello_terminal_service";

// The screen on the terminal. Throws std::runtime_error when there is no
// terminal, and ModuleUnavailable (one) when the module cannot be loaded.
std::unique_ptr<Backend> makeTerminalBackend();

// The attribute codes of the terminal on standard output (all empty when it
// is no terminal: then the module is not loaded). Without the module they are
// all empty too, told once by tellModuleUnavailable.
TerminalAttributeCodes terminalAttributeCodes();

}  // namespace varnello
