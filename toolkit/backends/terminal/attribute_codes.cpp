#include "toolkit/backends/terminal/attribute_codes.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace varnello {

namespace {

thread_local std::string* padded = nullptr;

int keep(int c) {
  padded->push_back(static_cast<char>(c));
  return c;
}

// A string of the entry as tputs sends it: its padding ("$<2>") turned into
// what the line needs, which without a line speed is nothing.
std::string capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  padded = &out;
  tputs(value, 1, keep);
  padded = nullptr;
  return out;
}

std::string plain(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

}  // namespace

TerminalAttributeCodes terminalAttributeCodes() {
  if (::isatty(STDOUT_FILENO) != 1) return {};
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return {};
  TerminalAttributeCodes codes{capability("bold"),  capability("sitm"),  capability("smul"),
                               capability("sgr0"),  capability("smacs"), capability("rmacs"),
                               plain("acsc"),       capability("enacs")};
  del_curterm(cur_term);
  // Without a way back to plain text, none of them can be used.
  if (codes.normal.empty()) return {};
  return codes;
}

}  // namespace varnello
