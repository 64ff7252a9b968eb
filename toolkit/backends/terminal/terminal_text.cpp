/*
 * Turns a Unicode character into bytes for a terminal that is not UTF-8. It goes by way of the
 * code page 850 byte, so the charset's glyph table decides between a character and a line-drawing
 * letter. Tables are prepared once, and the returned function keeps no state between characters.
 */
#include "toolkit/backends/terminal/terminal_text.h"

#include <array>
#include <memory>

#include "toolkit/core/cp850.h"

namespace varnello {

namespace {

// Without the line-drawing set: lines as "-" and "|", corners and crossings
// as "+", shades and blocks as "#", arrows as "^", "v", ">" and "<", the
// rest as "?".
char asciiFor(char acs) {
  switch (acs) {
    case 'q': return '-';
    case 'x': return '|';
    case 'l': case 'k': case 'm': case 'j': case 't': case 'u': case 'w': case 'v': case 'n': return '+';
    case '-': return '^';
    case '.': return 'v';
    case '+': return '>';
    case ',': return '<';
    case '~': return 'o';
    case 'a': case '0': return '#';
    default: return '?';
  }
}

struct Encoding {
  TerminalCharset charset;
  TerminalAttributeCodes codes;
  std::array<char, 128> letters{};  // VT100 letter -> the terminal's byte
};

}  // namespace

TerminalTextEncoder terminalTextEncoder(const TerminalCharset& charset, const TerminalAttributeCodes& codes) {
  if (charset.isUtf8()) return {};
  // Copies of the returned function share this block, which holds its own charset and codes, so
  // the arguments need not outlive the call.
  auto encoding = std::make_shared<Encoding>(Encoding{charset, codes, {}});
  // Pairs of VT100 letter and terminal byte: "qDxE" maps 'q' to 'D' and 'x' to 'E'. An odd last
  // letter is dropped; unlisted letters stay 0.
  for (std::size_t i = 0; i + 1 < codes.lineDrawingLetters.size(); i += 2) {
    const unsigned char letter = static_cast<unsigned char>(codes.lineDrawingLetters[i]);
    if (letter < 128) encoding->letters[letter] = codes.lineDrawingLetters[i + 1];
  }
  const bool lineDrawing = !codes.lineDrawingOn.empty() && !codes.lineDrawingOff.empty();
  return [encoding, lineDrawing](char32_t ch) -> std::string {
    if (ch >= 0x20 && ch < 0x7f) return std::string(1, static_cast<char>(ch));
    const std::optional<std::uint8_t> cp850 = unicodeToCp850(ch);
    if (!cp850) return "?";
    const Glyph glyph = encoding->charset.glyphOf(*cp850);
    if (glyph.acs != 0) {
      const char letter = encoding->letters[static_cast<unsigned char>(glyph.acs) & 127];
      // Switching on and off around each letter leaves the normal set selected for whatever
      // follows.
      if (lineDrawing && letter != 0)
        return encoding->codes.lineDrawingOn + letter + encoding->codes.lineDrawingOff;
      return std::string(1, asciiFor(glyph.acs));
    }
    if (glyph.ch == U'?' && ch != U'?') return "?";
    // Dereferencing is valid because a UTF-8 charset, which has no table, returned early.
    const SingleByteCharset& table = *encoding->charset.table();
    // Control bytes are skipped. With ISO-8859-1, U+00E9 becomes code page 850 byte 0x82, then
    // goes out as 0xE9.
    for (std::size_t b = 0x20; b < table.size(); ++b)
      if (table[b] == glyph.ch && (b < 0x7f || b >= 0xa0)) return std::string(1, static_cast<char>(b));
    return "?";
  };
}

}  // namespace varnello
