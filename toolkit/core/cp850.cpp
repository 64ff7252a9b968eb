#include "toolkit/core/cp850.h"

#include <algorithm>
#include <array>
#include <utility>

#include "toolkit/core/utf8.h"

namespace varnello {

namespace {

// clang-format off
// Bytes 0x00-0x1F: the glyphs a PC shows for control codes; NUL shows as a blank.
constexpr std::array<char32_t, 32> kLow = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Bytes 0x80-0xFF of code page 850.
constexpr std::array<char32_t, 128> kHigh = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00F8', U'\u00A3', U'\u00D8', U'\u00D7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u00AE', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u00C1', U'\u00C2', U'\u00C0',
    U'\u00A9', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u00A2', U'\u00A5', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u00E3', U'\u00C3',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u00A4',
    // 0xD0
    U'\u00F0', U'\u00D0', U'\u00CA', U'\u00CB', U'\u00C8', U'\u0131', U'\u00CD', U'\u00CE',
    U'\u00CF', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u00A6', U'\u00CC', U'\u2580',
    // 0xE0
    U'\u00D3', U'\u00DF', U'\u00D4', U'\u00D2', U'\u00F5', U'\u00D5', U'\u00B5', U'\u00FE',
    U'\u00DE', U'\u00DA', U'\u00DB', U'\u00D9', U'\u00FD', U'\u00DD', U'\u00AF', U'\u00B4',
    // 0xF0
    U'\u00AD', U'\u00B1', U'\u2017', U'\u00BE', U'\u00B6', U'\u00A7', U'\u00F7', U'\u00B8',
    U'\u00B0', U'\u00A8', U'\u00B7', U'\u00B9', U'\u00B3', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

// 0x20-0xFF without DEL, the 31 control glyphs, and DEL's house.
using ReverseTable = std::array<std::pair<char32_t, std::uint8_t>, 223 + 31 + 1>;

// Every shown character with its byte, sorted by character. Where a glyph
// appears twice (the pilcrow and the section sign are both control-code glyphs
// and characters of the upper half), the upper-half byte wins: that is the
// text character.
ReverseTable buildReverse() {
  ReverseTable table{};
  std::size_t n = 0;
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    auto byte = static_cast<std::uint8_t>(b);
    table[n++] = {cp850ToUnicode(byte), byte};
  }
  for (int b = 0x01; b <= 0x1F; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    table[n++] = {cp850ToUnicode(byte), byte};
  }
  table[n++] = {U'\u2302', 0x7F};
  std::stable_sort(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return table;
}

}  // namespace

char32_t cp850ToUnicode(std::uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return U'\u2302';
  if (byte < 0x80) return byte;
  return kHigh[byte - 0x80];
}

std::optional<std::uint8_t> unicodeToCp850(char32_t ch) {
  // Control characters are keys, not text.
  if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) return std::nullopt;
  if (ch < 0x7F) return static_cast<std::uint8_t>(ch);
  static const ReverseTable table = buildReverse();
  auto it = std::lower_bound(table.begin(), table.end(), ch,
                             [](const auto& entry, char32_t c) { return entry.first < c; });
  if (it == table.end() || it->first != ch) return std::nullopt;
  return it->second;
}

std::string cp850ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) appendUtf8(out, cp850ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace varnello
