#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnello {

// The UTF-8 of the terminal and of the tests' typed text, read a byte at a
// time. A character that is overlong, a surrogate or beyond U+10FFFF is
// invalid, as is a byte that can start none.
class Utf8Decoder {
 public:
  enum class Result {
    Char,     // a character is complete: ch()
    Pending,  // more bytes of the character are to come
    Invalid,  // the byte, or the character it completed, is dropped
    Broken,   // a character was broken off by this byte, which is not taken: feed it again
  };

  Result feed(std::uint8_t byte);
  char32_t ch() const { return ch_; }
  bool pending() const { return left_ > 0; }
  // Drops a character begun.
  void reset() { left_ = 0; }

  static constexpr bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

 private:
  int left_ = 0;
  char32_t ch_ = 0;
  char32_t min_ = 0;
};

// The character at `i`, advancing `i` past it; U+FFFD for a malformed one.
char32_t decodeUtf8(std::string_view text, std::size_t& i);

// Appends the UTF-8 of `ch`; U+FFFD for what UTF-8 cannot hold.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace varnello
