#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnello {

// The number of a typed text, as a copy count or a skip value is read. Letters
// count without regard to case; leading blanks, tabs and line feeds are
// skipped. "&H" reads hexadecimal digits, "&O" or "&" with any other character
// octal ones. Otherwise blanks, tabs, CR and LF are ignored wherever they
// stand, and an optional sign, decimal digits with at most one point and an
// optional exponent (E or D, an optional sign, digits) make the number. The
// first character that does not fit ends it, so a type character (%, &, !, #,
// @) after a number leaves that number. No digits: 0. A number too large for
// a double is plus or minus infinity, never a failure.
double NumberOfText(std::string_view text);

// `value` rounded to the nearest integer, a half to the even neighbour; none
// when it is not finite or too large for an exact integer result.
std::optional<std::int64_t> RoundHalfEven(double value);

// The number of a text rounded (halves to even) as a 16-bit value; none when
// it lies outside -32768..32767.
std::optional<std::int16_t> Int16OfText(std::string_view text);

}  // namespace varnello
