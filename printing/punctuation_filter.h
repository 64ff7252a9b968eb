#pragma once

#include <string>
#include <string_view>

#include "storage/label_buffer.h"

namespace varnello {

// Double quote, colon, semicolon, comma, full stop and apostrophe; nothing
// else is blanked.
constexpr bool isBlankedPunctuation(char c) {
  return c == '"' || c == ':' || c == ';' || c == ',' || c == '.' || c == '\'';
}

// Overwrites every blanked punctuation character of lines first..last with
// the byte 0, in the buffer itself; each line keeps its 40 bytes.
void BlankPunctuation(LabelBuffer& buffer, int first, int last);

}  // namespace varnello
