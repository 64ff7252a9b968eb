#pragma once

#include <string>

namespace varnello {

// What the terminal on standard output sends for bold, italic and underline,
// and for going back to plain text, read from its terminfo entry (TERM)
// without taking over the screen. Empty where it has none, and all empty when
// standard output is no terminal.
struct TerminalAttributeCodes {
  std::string bold;
  std::string italic;
  std::string underline;
  std::string normal;
};

TerminalAttributeCodes terminalAttributeCodes();

}  // namespace varnello
