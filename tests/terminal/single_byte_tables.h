#pragma once

#include <cstddef>

#include "toolkit/backends/terminal/input_decoder.h"

namespace varnello {

// ISO 8859-1: every byte is the code point of its value.
inline SingleByteCharset latin1() {
  SingleByteCharset table{};
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<char32_t>(b);
  return table;
}

// ASCII: the bytes from 128 stand for nothing.
inline SingleByteCharset ascii() {
  SingleByteCharset table{};
  for (int b = 0; b < 128; ++b) table[static_cast<std::size_t>(b)] = static_cast<char32_t>(b);
  return table;
}

}  // namespace varnello
