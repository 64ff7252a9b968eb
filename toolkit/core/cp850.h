#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnello {

// Code page 850, the PC character set of label text. Bytes below 32 are shown
// as the PC's glyphs (0x01 as a smiling face...), NUL as a blank.
char32_t cp850ToUnicode(std::uint8_t byte);
// The byte of a typed character; none when code page 850 has no such character.
std::optional<std::uint8_t> unicodeToCp850(char32_t ch);
std::string cp850ToUtf8(std::string_view bytes);

}  // namespace varnello
