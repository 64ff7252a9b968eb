// The number of a text: what the user types as a copy count or a skip value.
#include "toolkit/core/text_number.h"

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "mainwin/copy_count.h"

namespace varnello {
namespace {

using fuzz::require;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal form the rule describes, read by the C library: blanks, tabs,
// CR and LF dropped wherever they stand, then the longest prefix of sign,
// digits with at most one point, and an exponent of E or D, sign and digits.
double referenceDecimal(std::string_view text) {
  std::string t;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') t += c;
  }
  std::size_t i = 0;
  std::string number;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) number += t[i++];
  bool anyDigit = false;
  bool seenPoint = false;
  for (; i < t.size() && (isDigit(t[i]) || (t[i] == '.' && !seenPoint)); ++i) {
    anyDigit |= isDigit(t[i]);
    seenPoint |= t[i] == '.';
    number += t[i];
  }
  if (!anyDigit) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exponent += t[j++];
    const std::size_t digitsAt = j;
    for (; j < t.size() && isDigit(t[j]); ++j) exponent += t[j];
    if (j > digitsAt) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

// Leading blanks, tabs and LFs skipped (not CR), "&H" hexadecimal, "&O" or "&"
// octal; nullopt for the decimal form.
std::optional<std::string_view> radixDigits(std::string_view text, int& base) {
  const std::size_t start = text.find_first_not_of(" \t\n");
  if (start == std::string_view::npos || text[start] != '&') return std::nullopt;
  text.remove_prefix(start + 1);
  base = 8;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
    base = 16;
    text.remove_prefix(1);
  } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
    text.remove_prefix(1);
  }
  std::size_t n = 0;
  while (n < text.size() && std::isxdigit(static_cast<unsigned char>(text[n])) &&
         (base == 16 || (text[n] >= '0' && text[n] <= '7')))
    ++n;
  return text.substr(0, n);
}

void checkNumber(std::string_view text, double number) {
  require(!std::isnan(number), "a number is never NaN");
  int base = 10;
  if (const std::optional<std::string_view> digits = radixDigits(text, base)) {
    require(number >= 0, "a hexadecimal or octal number is not negative");
    // Up to 52 bits every digit string is exact in a double.
    if (digits->size() * (base == 16 ? 4 : 3) <= 52) {
      const std::string d(*digits);
      const double exact = d.empty() ? 0 : static_cast<double>(std::strtoull(d.c_str(), nullptr, base));
      require(number == exact, "hexadecimal and octal digits read as the C library reads them");
    }
  } else {
    require(number == referenceDecimal(text), "a decimal number reads as the C library reads it");
  }
}

void checkRounding(double value) {
  const std::optional<std::int64_t> rounded = RoundHalfEven(value);
  if (!std::isfinite(value) || std::fabs(value) > 4611686018427387904.0) {
    require(!rounded, "an infinite or huge number has no integer");
    return;
  }
  require(rounded.has_value(), "a finite number within 2^62 has an integer");
  // The default rounding mode of the floating-point unit is halves to even.
  require(std::fegetround() == FE_TONEAREST, "the rounding mode is to nearest");
  require(static_cast<double>(*rounded) == std::nearbyint(value), "rounding is halves to even");
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const double number = NumberOfText(text);
  checkNumber(text, number);
  checkRounding(number);

  const std::optional<std::int16_t> int16 = Int16OfText(text);
  const std::optional<std::int64_t> rounded = RoundHalfEven(number);
  require(int16.has_value() == (rounded && *rounded >= -32768 && *rounded <= 32767),
          "a 16-bit value exists exactly when the rounded number fits");
  if (int16) require(*int16 == *rounded, "the 16-bit value is the rounded number");

  const std::optional<std::int16_t> count = CopyCountOf(text);
  require(count.has_value() == (size >= 1 && size <= 4 && int16 && *int16 >= 1 && *int16 <= 9999),
          "a copy count is refused, or 1 to 9999 typed in at most four characters");
  if (count) require(*count == *int16, "the copy count is the text's rounded number");

  // A skip value is typed in at most two characters.
  if (size >= 1 && size <= 2) {
    require(number >= -9 && number <= 99, "two characters give a number from -9 to 99");
  }
  return 0;
}
