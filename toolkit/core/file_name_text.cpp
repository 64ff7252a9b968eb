/*
 * Converts file names between code page 850 and the locale's multibyte encoding, one character at
 * a time by way of Unicode, and compares names with case ignored. Each conversion starts with a
 * fresh shift state and gives up on the whole name when a character has no counterpart. Equality
 * and list order share one helper that folds each byte with cp850Upper, so the two agree on which
 * letters match.
 */
#include "toolkit/core/file_name_text.h"

#include <climits>
#include <compare>
#include <cwchar>

#include "toolkit/core/cp850.h"

namespace varnello {

std::optional<std::string> fileNameOnDisk(std::string_view name) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (char c : name) {
    // wchar_t holds Unicode in the C library the program is built with.
    const auto ch = static_cast<wchar_t>(cp850ToUnicode(static_cast<std::uint8_t>(c)));
    const std::size_t n = std::wcrtomb(bytes, ch, &state);
    if (n == static_cast<std::size_t>(-1)) return std::nullopt;
    out.append(bytes, n);
  }
  return out;
}

std::optional<std::string> fileNameShown(std::string_view diskName) {
  std::string out;
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < diskName.size()) {
    wchar_t ch = 0;
    const std::size_t n = std::mbrtowc(&ch, diskName.data() + i, diskName.size() - i, &state);
    // Besides an invalid sequence (-1) this catches one cut short by the end of the name (-2) and
    // a NUL (0), which would leave `i` where it is and loop forever.
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
      return std::string(diskName);
    }
    const std::optional<std::uint8_t> byte = unicodeToCp850(static_cast<char32_t>(ch));
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    i += n;
  }
  return out;
}

std::uint8_t cp850Upper(std::uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 'a' + 'A');
  if (byte < 0x80) return byte;
  // Latin-1 lower-case letters lie 0x20 above their capitals (the division
  // sign and y with diaeresis aside); code page 850 holds most of both.
  const char32_t ch = cp850ToUnicode(byte);
  // Byte 0x82 is U+00E9, which becomes U+00C9 and so byte 0x90.
  if (ch < 0xE0 || ch > 0xFE || ch == 0xF7) return byte;
  return unicodeToCp850(ch - 0x20).value_or(byte);
}

namespace {

std::strong_ordering compareIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare_three_way(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared unsigned, so that accented letters sort after ASCII whether or not char is
        // signed.
        return cp850Upper(static_cast<std::uint8_t>(x)) <=>
               cp850Upper(static_cast<std::uint8_t>(y));
      });
}

}  // namespace

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return compareIgnoringCase(a, b) == 0;
}

bool fileNameBefore(std::string_view a, std::string_view b) {
  const auto order = compareIgnoringCase(a, b);
  if (order != 0) return order < 0;
  return a < b;
}

}  // namespace varnello
