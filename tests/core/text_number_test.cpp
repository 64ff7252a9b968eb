/*
 * Checks how typed text becomes a number. NumberOfText reads as much of the start as forms a
 * number and gives 0 when there is none; RoundHalfEven turns that into a whole number, or nothing
 * when it does not fit; Int16OfText gives a 16-bit value under the same rules. Most tables go
 * through one helper that checks the first two steps together. The rest feed in odd or very long
 * texts and the exact limits of rounding.
 */
#include "toolkit/core/text_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace varnello {
namespace {

using namespace std::string_literals;

constexpr double Inf = std::numeric_limits<double>::infinity();

// An empty rounded value means that the number, though it may be finite, is outside 64 bits.
struct NumberCase {
  std::string text;
  double number;
  std::optional<std::int64_t> rounded;
};

std::string shown(const std::string& text) {
  std::string out;
  // Unsigned, so that a byte such as 0xE9 gives the digits e and 9; a negative char would index
  // outside the digit string.
  for (unsigned char c : text) {
    if (c < 32 || c >= 127) {
      // The first digit is made a string because adding a char to a literal would move a pointer
      // instead of joining text.
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return "\"" + out + "\"";
}

void check(const NumberCase& c) {
  const double number = NumberOfText(c.text);
  // Infinity is compared exactly, since EXPECT_DOUBLE_EQ allows a few steps of difference and
  // would take the largest finite double for it.
  if (std::isinf(c.number)) {
    EXPECT_EQ(number, c.number) << shown(c.text);
  } else {
    EXPECT_DOUBLE_EQ(number, c.number) << shown(c.text);
  }
  EXPECT_FALSE(std::isnan(number)) << shown(c.text);
  EXPECT_EQ(RoundHalfEven(number), c.rounded) << shown(c.text);
}

TEST(TextNumberTest, TheCopyCountExamples) {
  // A blank inside the digits is skipped, so "1 2" is 12, but a comma ends the number, so "1,00"
  // is 1. Halves go to the even side: 1.5 and 2.5 both become 2.
  const NumberCase cases[] = {
      {"12", 12, 12},          {" 12", 12, 12}, {"1 2", 12, 12}, {"1,00", 1, 1},
      {"0.6", 0.6, 1},         {"1.5", 1.5, 2}, {"2.5", 2.5, 2}, {"1E3", 1000, 1000},
      {"&H10", 16, 16},        {"0.4", 0.4, 0}, {"ab", 0, 0},    {"1E4", 10000, 10000},
      {"12345", 12345, 12345},
  };
  for (const auto& c : cases) check(c);
}

TEST(TextNumberTest, TheSkipValueExamples) {
  const NumberCase cases[] = {
      {"7", 7, 7},  {"12", 12, 12}, {"-3", -3, -3}, {" 5", 5, 5},
      {"5x", 5, 5}, {"ab", 0, 0},   {".5", 0.5, 0}, {".6", 0.6, 1},
  };
  for (const auto& c : cases) check(c);
}

TEST(TextNumberTest, RadixForms) {
  // Without a letter the digits are octal, so "&78" stops before the 8 and gives 7. A blank ends
  // these digits, unlike decimal ones: "&H1 0" is 1. Blanks, tabs and line feeds may come before
  // the ampersand, but a carriage return may not. "&HFFFF" is 65535, not -1.
  const NumberCase cases[] = {
      {"&O17", 15, 15}, {"&o17", 15, 15},      {"&17", 15, 15},
      {"&78", 7, 7},    {"&8", 0, 0},          {"&H1F", 31, 31},
      {"&h1f", 31, 31}, {"&HfF", 255, 255},    {"&HG", 0, 0},
      {"&", 0, 0},      {"&H", 0, 0},          {"&O", 0, 0},
      {"&X7", 0, 0},    {" \t\n&H10", 16, 16}, {"&H1 0", 1, 1},
      {"\r&H10", 0, 0}, {"&H-1", 0, 0},        {"&HFFFF", 65535, 65535},
  };
  for (const auto& c : cases) check(c);
}

TEST(TextNumberTest, DecimalForms) {
  // D marks an exponent just as E does. An exponent without digits is dropped, so "1e+-5" is 1,
  // and a second point ends the number, so "1.2.3" is 1.2.
  const NumberCase cases[] = {
      {"1D2", 100, 100}, {"1d2", 100, 100},   {"1D+2", 100, 100}, {"1D-2", 0.01, 0},
      {"1e2", 100, 100}, {"2.5E-1", 0.25, 0}, {"1e", 1, 1},       {"1E+", 1, 1},
      {"1e+-5", 1, 1},   {"+", 0, 0},         {"-", 0, 0},        {".", 0, 0},
      {"+5", 5, 5},      {"-0", 0, 0},        {"0.05", 0.05, 0},  {"100", 100, 100},
      {"1.50", 1.5, 2},  {"3.5", 3.5, 4},     {"-2.5", -2.5, -2}, {"-1.5", -1.5, -2},
      {"-0.5", -0.5, 0}, {"1..5", 1, 1},      {"1.2.3", 1.2, 1},  {".e5", 0, 0},
      {"E5", 0, 0},      {"--5", 0, 0},       {"+-5", 0, 0},      {"1,5", 1, 1},
      {"12a", 12, 12},   {"0x10", 0, 0},      {"", 0, 0},         {"   ", 0, 0},
  };
  for (const auto& c : cases) check(c);
}

TEST(TextNumberTest, BlanksTabsAndLineEndsAreIgnored) {
  // These are skipped between any two parts, also after a sign or inside an exponent: "1E - 2" is
  // 0.01.
  const NumberCase cases[] = {
      {"\t12", 12, 12},        {"\n12", 12, 12},   {"\r12", 12, 12},    {"1\t2", 12, 12},
      {"1\n2", 12, 12},        {"1\r\n2", 12, 12}, {" - 5", -5, -5},    {"  -5", -5, -5},
      {"\t+\t5", 5, 5},        {"1 . 5", 1.5, 2},  {"1 E 2", 100, 100}, {"1E - 2", 0.01, 0},
      {"1 2 3 4", 1234, 1234}, {"12\t", 12, 12},
  };
  for (const auto& c : cases) check(c);
}

TEST(TextNumberTest, TypeCharactersEndTheNumber) {
  // The sign at the end is not part of the value, and in front of the digits it leaves no number
  // at all, so "%12" is 0.
  const NumberCase cases[] = {
      {"12%", 12, 12},   {"12&", 12, 12},  {"12!", 12, 12},    {"12#", 12, 12},
      {"12@", 12, 12},   {"1.5!", 1.5, 2}, {"2.5#", 2.5, 2},   {"&H10&", 16, 16},
      {"&H10%", 16, 16}, {"&O7!", 7, 7},   {"1E2#", 100, 100}, {"%12", 0, 0},
  };
  for (const auto& c : cases) check(c);
}

TEST(TextNumberTest, OverflowingNumbersAreInfiniteAndRefusedByRounding) {
  // 1E308 still fits a double but not 64 bits, while 1E309 is already infinite. The length of the
  // text alone is no overflow: 500 zeros before a 7 still give 7. An exponent that is itself too
  // long for an integer must go to infinity or to 0 by its sign.
  const NumberCase cases[] = {
      {"1E400", Inf, std::nullopt},
      {"-1E400", -Inf, std::nullopt},
      {"1E308", 1e308, std::nullopt},
      {"1E309", Inf, std::nullopt},
      {"1E99999999999999999999999", Inf, std::nullopt},
      {"1E-400", 0, 0},
      {"1E-99999999999999999999999", 0, 0},
      {std::string(400, '9'), Inf, std::nullopt},
      {"&HFFFFFFFFFFFFFFFFFFFF", 1208925819614629174706175.0, std::nullopt},
      {"&H" + std::string(300, 'F'), Inf, std::nullopt},
      {"&O" + std::string(400, '7'), Inf, std::nullopt},
      {"0." + std::string(500, '0') + "1", 0, 0},
      {std::string(500, '0') + "7", 7, 7},
      {"1" + std::string(18, '0'), 1e18, 1000000000000000000},
  };
  for (const auto& c : cases) check(c);
}

TEST(TextNumberTest, OddInputsNeverFail) {
  // An octal escape takes up to three digits, so "1\0002" is a 1, a NUL and a 2, and the s suffix
  // keeps what follows the NUL.
  const std::string odd[] = {
      "\0"s,
      "1\0002"s,
      "\xff\x80",
      "\x1b[A",
      "NaN",
      "nan",
      "Infinity",
      "inf",
      "-inf",
      "1e-",
      "&&",
      "&H&H",
      "..",
      "e",
      "D",
      "+.",
      "-.e",
      ".5.5",
      "\xe9"
      "5",
      std::string(100000, '1'),
      std::string(100000, ' '),
      std::string(100000, '.'),
      "1" + std::string(100000, '0'),
      "." + std::string(100000, '0') + "1",
      "1E" + std::string(100000, '9'),
      "&H" + std::string(100000, '0') + "1",
  };
  for (const auto& text : odd) {
    const double number = NumberOfText(text);
    // Cut to 20 bytes because some of these texts are 100000 long.
    EXPECT_FALSE(std::isnan(number)) << shown(text.substr(0, 20));
    (void)RoundHalfEven(number);
    (void)Int16OfText(text);
  }
  // The NUL is not skipped like a blank but ends the number; otherwise this would be 12.
  EXPECT_EQ(NumberOfText("1\0002"s), 1);
  EXPECT_EQ(NumberOfText("NaN"), 0);
  EXPECT_EQ(NumberOfText("Infinity"), 0);
}

TEST(TextNumberTest, RoundingHalvesGoToTheEvenNeighbour) {
  // 0.49999999999999994 is the last double below a half; adding 0.5 and rounding down would
  // wrongly give 1. Near 2 to the power of 52 the same shortcut would spoil whole numbers such as
  // 4503599627370497.
  const std::pair<double, std::int64_t> cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {0.49999999999999994, 0},
      {2.5000000000000004, 3},
      {4503599627370495.5, 4503599627370496},
      {4503599627370497.0, 4503599627370497},
      {-0.0, 0},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(RoundHalfEven(Inf), std::nullopt);
  // The largest 64-bit value is about 9.22e18, so this finite number is refused too.
  EXPECT_EQ(RoundHalfEven(1e19), std::nullopt);
}

TEST(TextNumberTest, SixteenBitValues) {
  // The limits apply after rounding: 32767.5 becomes 32768 and is refused, while -32768.5 goes to
  // the even -32768 and fits. "&HFFFF" does not wrap to -1.
  const std::pair<std::string, std::optional<std::int16_t>> cases[] = {
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", std::nullopt},
      {"-32769", std::nullopt},
      {"32767.5", std::nullopt},
      {"32766.5", 32766},
      {"-32768.5", -32768},
      {"1E400", std::nullopt},
      {"ab", 0},
      {".6", 1},
      {"-5", -5},
      {"&HFFFF", std::nullopt},
      {"&H7FFF", 32767},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(Int16OfText(text), value) << shown(text);
}

}  // namespace
}  // namespace varnello
