#pragma once

#include <functional>
#include <string>

#include "toolkit/backends/terminal/attribute_codes.h"
#include "toolkit/backends/terminal/terminal_charset.h"

namespace varnello {

// What a character of a picture is sent to the terminal as, where the
// terminal is not UTF-8: a character of its set as its byte, a line or
// corner through the line-drawing set (or "-", "|" and "+" where the
// terminal has none), anything else as "?". Empty for a UTF-8 terminal,
// which shows every character.
using TerminalTextEncoder = std::function<std::string(char32_t)>;
TerminalTextEncoder terminalTextEncoder(const TerminalCharset& charset, const TerminalAttributeCodes& codes);

}  // namespace varnello
