#pragma once

#include <string>

namespace varnello {

// What the terminal on standard output sends for bold, italic and underline,
// and for going back to plain text, read from its terminfo entry (TERM)
// without taking over the screen. Empty where it has none, and all empty when
// standard output is no terminal.
// Each is as it goes out: its padding done by the terminal library's rules
// (no "$<2>" of the entry is left).
struct TerminalAttributeCodes {
  std::string bold;
  std::string italic;
  std::string underline;
  std::string normal;
  // Into and out of the line-drawing set, and its letters as the terminal
  // has them (acsc: pairs of the VT100 letter and the terminal's byte).
  std::string lineDrawingOn;
  std::string lineDrawingOff;
  std::string lineDrawingLetters;
  std::string lineDrawingEnable;  // sent once before the set is used (enacs)
};

TerminalAttributeCodes terminalAttributeCodes();

}  // namespace varnello
