#pragma once

#include <string_view>

namespace varnello {

// The control characters the program names. A carriage return is the key
// code of Enter (KeyAscii 13); with a line feed after it, it ends a line of a
// label file, of VRNO.INI and of the printer stream.
inline constexpr char CarriageReturn = '\r';
inline constexpr char LineFeed = '\n';
inline constexpr std::string_view LineEnd = "\r\n";

}  // namespace varnello
