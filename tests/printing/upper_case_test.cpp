/*
 * Checks the upper-case mapping and the punctuation test against all 256 byte values, so that a
 * byte changed by mistake shows up as well as one left out. A last test runs the filter over a
 * filled label and looks at the lines inside and outside the chosen range.
 */
#include "printing/upper_case.h"

#include <gtest/gtest.h>

#include <map>

#include "printing/punctuation_filter.h"

namespace varnello {
namespace {

TEST(UpperCaseTest, TheTableMapsAToZAndThirtyTwoHighBytesAndNothingElse) {
  std::map<int, int> changed;
  for (int b = 'a'; b <= 'z'; ++b) changed[b] = b - 32;
  const int high[][2] = {
      {129, 154}, {130, 144}, {131, 182}, {132, 142}, {133, 183}, {134, 143}, {135, 128},
      {136, 210}, {137, 211}, {138, 212}, {139, 216}, {140, 215}, {141, 222}, {145, 146},
      {147, 226}, {148, 153}, {149, 227}, {150, 234}, {151, 235}, {152, 89},  {155, 157},
      {160, 181}, {161, 214}, {162, 224}, {163, 233}, {164, 165}, {166, 65},  {167, 79},
      {198, 199}, {228, 229}, {231, 232}, {236, 237},
  };
  for (const auto& [from, to] : high) changed[from] = to;
  // A source byte listed twice would overwrite its first entry and leave fewer than 58.
  ASSERT_EQ(changed.size(), 26u + 32u);
  for (int b = 0; b < 256; ++b) {
    const auto it = changed.find(b);
    const int expected = it == changed.end() ? b : it->second;
    EXPECT_EQ(UpperCaseTable[static_cast<std::size_t>(b)], expected) << "byte " << b;
    // char may be signed: without the cast to unsigned char, byte 200 would come back as -56 and
    // not match.
    EXPECT_EQ(static_cast<unsigned char>(upperCase(static_cast<char>(b))), expected)
        << "byte " << b;
  }
}

TEST(PunctuationFilterTest, OnlyTheSixCharactersAreBlanked) {
  const std::string six = "\":;,.'";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(isBlankedPunctuation(c), six.find(c) != std::string::npos) << "byte " << b;
  }
}

TEST(PunctuationFilterTest, TheFilterWorksInPlaceOnTheChosenLines) {
  LabelBuffer buffer;
  const std::string text = "Mr. O'Hara, \"The Lodge\"; Ayr: KA7!-/&";
  for (int n = 1; n <= 10; ++n) storeLine(buffer, n, text);
  BlankPunctuation(buffer, 1, 5);
  // Each blanked character becomes one NUL, so the text keeps its 37 bytes and 3 blanks fill the
  // line to 40.
  std::string filtered = std::string("Mr\0 O\0Hara\0 \0The Lodge\0\0 Ayr\0 KA7!-/&", 37) + "   ";
  std::string kept = text + "   ";
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(buffer.line(n), filtered) << n;
  for (int n = 6; n <= 10; ++n) EXPECT_EQ(buffer.line(n), kept) << n;
}

}  // namespace
}  // namespace varnello
