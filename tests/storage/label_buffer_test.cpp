/*
 * Checks how text gets into the ten label lines and comes back out. storeLine cuts or pads a text
 * to 40 bytes, and line and showLine give the full 40 back, padding included. The tests also cover
 * the two ways to clear a buffer and the limits of the line numbers.
 */
#include "storage/label_buffer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace varnello {
namespace {

const std::string Blank40(40, ' ');

struct StoreCase {
  const char* what;
  std::string text;
  std::string line;
};

TEST(LabelBufferTest, TheStoreRuleKeepsFortyBytesPaddedWithBlanks) {
  const StoreCase cases[] = {
      {"empty text", "", Blank40},
      {"short text", "HOME", "HOME" + std::string(36, ' ')},
      {"leading and trailing blanks stay", "  A  ", "  A  " + std::string(35, ' ')},
      {"exactly forty", std::string(40, 'x'), std::string(40, 'x')},
      {"fifty cut to forty", std::string(40, 'a') + "0123456789", std::string(40, 'a')},
      {"NUL and high bytes are bytes", std::string("\0\xff", 2),
       std::string("\0\xff", 2) + std::string(38, ' ')},
  };
  for (const auto& c : cases) {
    LabelBuffer buffer;
    storeLine(buffer, 3, c.text);
    EXPECT_EQ(buffer.line(3), c.line) << c.what;
    EXPECT_EQ(showLine(buffer, 3), c.line) << c.what;
    // A neighbouring line must stay blank, which would show a store that hit the wrong line.
    EXPECT_EQ(buffer.line(2), Blank40) << c.what;
  }
}

TEST(LabelBufferTest, ABufferStartsBlankAndClearsToZero) {
  LabelBuffer buffer;
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(buffer.line(n), Blank40) << n;
  buffer.clearToZero();
  // Cleared lines hold NUL bytes and not blanks; BlankLabel below brings the blanks back.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(buffer.line(n), std::string(40, '\0')) << n;
  storeLine(buffer, 10, "LAST");
  BlankLabel(buffer);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(showLine(buffer, n), Blank40) << n;
}

TEST(LabelBufferTest, LinesAreNumberedOneToTen) {
  LabelBuffer buffer;
  for (int n = 1; n <= 10; ++n) storeLine(buffer, n, std::to_string(n));
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(buffer.line(n).substr(0, 2), (std::to_string(n) + " ").substr(0, 2));
  EXPECT_THROW(buffer.line(0), std::out_of_range);
  EXPECT_THROW(buffer.line(11), std::out_of_range);
  EXPECT_THROW(storeLine(buffer, 11, "x"), std::out_of_range);
  // Unlike storeLine, setLine does not pad a short text but throws.
  EXPECT_THROW(buffer.setLine(1, "short"), std::invalid_argument);
}

}  // namespace
}  // namespace varnello
