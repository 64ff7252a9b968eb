/*
 * Reads a number from typed text, then rounds and range-checks it for callers that need an
 * integer. NumberOfText chooses the reader: text starting with & goes to radixNumber, the rest to
 * decimalNumber, which gathers significant digits and a decimal scale and leaves the conversion to
 * std::from_chars. Int16OfText chains NumberOfText and RoundHalfEven, so a number that overflowed
 * to infinity ends as no value.
 */
#include "toolkit/core/text_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace varnello {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit of `base` (8 or 16), or -1.
int digitValue(char c, int base) {
  c = upper(c);
  // With base 8 the digits 8, 9 and A to F come out too large and turn into -1 below.
  int d = -1;
  if (isDigit(c)) d = c - '0';
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

double radixNumber(std::string_view text, int base) {
  double value = 0;
  for (char c : text) {
    const int d = digitValue(c, base);
    // A blank ends the number here, unlike in decimalNumber: "&H1 F" is 1.
    if (d < 0) break;
    value = value * base + d;  // grows to infinity at worst
  }
  return value;
}

// Exponents beyond this make every mantissa overflow or vanish; clamping the
// exponent's digits keeps its arithmetic far from overflow.
constexpr long long ExponentLimit = 100000;

double decimalNumber(std::string_view text) {
  std::size_t i = 0;
  const auto skipIgnored = [&] {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
      ++i;
  };
  skipIgnored();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  std::string digits;     // significant digits, without leading zeros
  long long pointAt = 0;  // the value is 0.digits x 10^pointAt
  bool anyDigit = false;
  bool seenPoint = false;
  for (;;) {
    skipIgnored();
    if (i >= text.size()) break;
    const char c = text[i];
    if (isDigit(c)) {
      anyDigit = true;
      if (c == '0' && digits.empty()) {
        // Zeros right after the point only lower the scale: "0.05" leaves digits "5" and pointAt
        // -1, while "12.5" leaves "125" and 2.
        if (seenPoint) --pointAt;
      } else {
        digits.push_back(c);
        if (!seenPoint) ++pointAt;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    ++i;
  }

  long long exponent = 0;
  skipIgnored();
  // An exponent letter without digits after it counts as exponent 0, so "5E" is 5.
  if (anyDigit && i < text.size() && (upper(text[i]) == 'E' || upper(text[i]) == 'D')) {
    ++i;
    skipIgnored();
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    for (;;) {
      skipIgnored();
      if (i >= text.size() || !isDigit(text[i])) break;
      exponent = std::min(exponent * 10 + (text[i] - '0'), ExponentLimit);
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }

  // Reached by text without digits and by plain zeros alike; the sign is dropped, so "-0" gives
  // positive zero.
  if (digits.empty()) return 0;
  const long long scale = pointAt + exponent;
  const double infinity = std::numeric_limits<double>::infinity();
  double magnitude = 0;
  // The first of the digits is not zero, so a scale above 400 is far beyond the largest double,
  // and one below -400 vanishes and leaves the magnitude 0.
  if (scale > 400) {
    magnitude = infinity;
  } else if (scale >= -400) {
    const std::string number = "0." + digits + "e" + std::to_string(scale);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    // from_chars reports too large and too small with the same code and leaves magnitude
    // unchanged; the sign of the scale tells them apart.
    if (result.ec == std::errc::result_out_of_range) magnitude = scale > 0 ? infinity : 0;
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace

double NumberOfText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  text.remove_prefix(i);
  if (!text.empty() && text[0] == '&') {
    text.remove_prefix(1);
    if (!text.empty() && upper(text[0]) == 'H') return radixNumber(text.substr(1), 16);
    // The O is optional: "&17" and "&O17" both give 15, and a lone "&" gives 0.
    if (!text.empty() && upper(text[0]) == 'O') text.remove_prefix(1);
    return radixNumber(text, 8);
  }
  return decimalNumber(text);
}

std::optional<std::int64_t> RoundHalfEven(double value) {
  // Beyond 2^62 no double has a fraction, and the cast stays in range.
  constexpr double Limit = 4611686018427387904.0;
  if (!std::isfinite(value) || value > Limit || value < -Limit) return std::nullopt;
  const double below = std::floor(value);
  const double fraction = value - below;  // exact for every double
  double rounded = below;
  // floor rounds downwards for negative values too, so the fraction is at least 0 and below 1. 2.5
  // stays at 2, 3.5 goes to 4, and -2.5 has -3 below it, which is odd, and goes to -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0)) rounded = below + 1;
  return static_cast<std::int64_t>(rounded);
}

std::optional<std::int16_t> Int16OfText(std::string_view text) {
  const std::optional<std::int64_t> value = RoundHalfEven(NumberOfText(text));
  // The range is checked after rounding: "32767.4" passes, "32767.5" becomes 32768 and gives none.
  if (!value || *value < std::numeric_limits<std::int16_t>::min() ||
      *value > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*value);
}

}  // namespace varnello
