/*
 * Decodes UTF-8 with a small state machine and encodes characters back. Between calls feed keeps
 * the bits gathered, the number of continuation bytes still due and the smallest value a sequence
 * of that length may carry. decodeUtf8 runs a fresh decoder over one character of a string, and
 * appendUtf8 applies the same scalar check before writing.
 */
#include "toolkit/core/utf8.h"

namespace varnello {

namespace {

constexpr char32_t Replacement = U'\uFFFD';

constexpr bool isUnicodeScalar(char32_t ch) {
  return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

}  // namespace

Utf8Decoder::Result Utf8Decoder::feed(std::uint8_t byte) {
  if (left_ > 0) {
    if (!isContinuation(byte)) {
      // Cleared first, so that the same byte fed again is taken as the start of a character.
      left_ = 0;
      return Result::Broken;
    }
    ch_ = (ch_ << 6) | (byte & 0x3Fu);
    if (--left_ > 0) return Result::Pending;
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    return ch_ >= min_ && isUnicodeScalar(ch_) ? Result::Char : Result::Invalid;
  }
  if (byte < 0x80) {
    ch_ = byte;
    return Result::Char;
  }
  if ((byte & 0xE0) == 0xC0) {
    left_ = 1;
    ch_ = byte & 0x1Fu;
    min_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    left_ = 2;
    ch_ = byte & 0x0Fu;
    min_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    left_ = 3;
    ch_ = byte & 0x07u;
    min_ = 0x10000;
  } else {
    return Result::Invalid;  // a continuation byte with no lead, or no lead at all
  }
  return Result::Pending;
}

char32_t decodeUtf8(std::string_view text, std::size_t& i) {
  Utf8Decoder decoder;
  while (i < text.size()) {
    const Utf8Decoder::Result result = decoder.feed(static_cast<std::uint8_t>(text[i]));
    // Returns before `i` moves, so the next call decodes the byte that broke in: E2 41 gives
    // U+FFFD, then "A". A fresh decoder cannot report this on its first byte, so `i` still
    // advances.
    if (result == Utf8Decoder::Result::Broken) return Replacement;
    ++i;
    if (result == Utf8Decoder::Result::Char) return decoder.ch();
    if (result == Utf8Decoder::Result::Invalid) return Replacement;
  }
  return Replacement;  // the text ends inside the character
}

void appendUtf8(std::string& out, char32_t ch) {
  if (!isUnicodeScalar(ch)) ch = Replacement;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace varnello
