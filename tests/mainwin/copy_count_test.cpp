/*
 * Fixes how CopyCountOf turns typed text into a number of copies: a count from 1 to 9999, or no
 * value as a refusal. One test lists texts with their results; the other two allow either outcome
 * but hold every accepted count to the right number or range.
 */
#include "mainwin/copy_count.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varnello {
namespace {

struct CountCase {
  std::string text;
  std::optional<std::int16_t> count;
};

// The value is rounded before its range is checked, with halves going to the even neighbour: "0.5"
// becomes 0 and is refused, "0.51" becomes 1 and passes. "1E4" is well formed but gives 10000,
// which is too many.
TEST(CopyCount, TextsAndTheirCounts) {
  const CountCase cases[] = {
      {"12", 12},
      {" 12", 12},
      {"1 2", 12},
      {"1,00", 1},
      {"0.6", 1},
      {"1.5", 2},
      {"2.5", 2},
      {"3.5", 4},
      {"1E3", 1000},
      {"&H10", 16},
      {"&h10", 16},
      {"1", 1},
      {"9999", 9999},
      {"\t7", 7},
      {"+5", 5},
      {"1d3", 1000},
      {"0.51", 1},
      {"1.49", 1},
      {"&O17", 15},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"0.4", std::nullopt},
      {"0.5", std::nullopt},
      {"ab", std::nullopt},
      {"1E4", std::nullopt},
      {"9E9", std::nullopt},
      {"1E99", std::nullopt},
      {"12345", std::nullopt},
      {"    ", std::nullopt},
      {"-0", std::nullopt},
      {"&HFF", 255},
      {"99999", std::nullopt},
      {"1e", 1},
      {".", std::nullopt},
      {"+", std::nullopt},
      // Five characters are too many even for a count in range.
      {"00012", std::nullopt},
      {"1.000", std::nullopt},
      {" 12 ", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyCountOf(c.text), c.count) << "text \"" << c.text << "\"";
  }
}

TEST(CopyCount, ATypeCharacterAfterTheNumberGivesThatNumberOrARefusal) {
  for (const char* text : {"5%", "5&", "5!", "5#", "5@", "12%!"}) {
    std::optional<std::int16_t> count = CopyCountOf(text);
    // std::stoi stops at the first character that is not a digit, so "12%!" is compared with 12.
    EXPECT_TRUE(!count || *count == std::stoi(text)) << "text \"" << text << "\"";
  }
}

TEST(CopyCount, EveryByteAloneOrAfterADigitIsACountOrARefusal) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    // The third form puts the byte after "&", where it can stand as the letter of a number base.
    for (const std::string& text :
         {std::string(1, byte), std::string{'7', byte}, std::string{'&', byte, '1'}}) {
      std::optional<std::int16_t> count = CopyCountOf(text);
      EXPECT_TRUE(!count || (*count >= 1 && *count <= 9999)) << "byte " << b;
    }
  }
}

}  // namespace
}  // namespace varnello
