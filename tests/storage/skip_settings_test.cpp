/*
 * Checks that a skip value becomes plain decimal text, without padding, from -32768 to 32767.
 */
#include "storage/skip_settings.h"

#include <gtest/gtest.h>

namespace varnello {
namespace {

TEST(SkipValueText, IsTheDigitsWithAMinusAndNoBlanks) {
  EXPECT_EQ(SkipValueText(3), "3");
  EXPECT_EQ(SkipValueText(12), "12");
  EXPECT_EQ(SkipValueText(-4), "-4");
  EXPECT_EQ(SkipValueText(0), "0");
  EXPECT_EQ(SkipValueText(-32768), "-32768");
  EXPECT_EQ(SkipValueText(32767), "32767");
}

}  // namespace
}  // namespace varnello
