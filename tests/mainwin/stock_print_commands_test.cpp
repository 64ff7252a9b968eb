/*
 * Prints through a PrintCommands built on a stock two labels wide and compares the bytes sent with
 * rows composed by place, first for standard copies, then for a two-part label.
 */
#include <gtest/gtest.h>

#include <string>

#include "mainwin/print_commands.h"
#include "stock/stock.h"
#include "tests/mainwin/print_commands_fixture.h"

namespace varnello {
namespace {

// The screen's print on a stock of two across, 3.5 x 15/16 in: the window
// hands its label to the stock's printer.
class ScreenOnStockTest : public LabelPrinterTest {
 protected:
  static Stock twoAcross() {
    Stock stock;
    stock.name = "continuous-3.5x15/16-2up";
    stock.across = 2;
    stock.gapAcross = 0.125;
    return stock;
  }
  PrintCommands onStock{main, buffer, skips, stream, speaker, [this] { return readClock(); },
                        twoAcross()};
};

// Both texts are laid over 70 blanks, the right one from column 36. A right text of more than 34
// characters would lengthen the line.
std::string place(const std::string& left, const std::string& right) {
  std::string line(70, ' ');
  line.replace(0, left.size(), left);
  line.replace(36, right.size(), right);
  return line + "\r\n";
}

TEST_F(ScreenOnStockTest, CopiesFillTheRowsAndTwoPartLabelsSitSideBySide) {
  setLines({"Ann Smith", "12 Mill Lane"});
  onStock.PrintStandardLabels(3);
  const std::string full = place("Ann Smith", "Ann Smith") + place("12 Mill Lane", "12 Mill Lane") +
                           place("", "") + place("", "") + place("", "") + Crlf;
  // Three copies at two across leave one over: the last row has blanks on its right half but keeps
  // its full width.
  const std::string half = place("Ann Smith", "") + place("12 Mill Lane", "") + place("", "") +
                           place("", "") + place("", "") + Crlf;
  EXPECT_EQ(sent(), SetUpBytes + full + half);
  EXPECT_EQ(target.jobsEnded(), 1);
  EXPECT_TRUE(log.entries.empty());

  // Two-part labels put the To part beside the From part.
  setLines({"From", "", "", "", "", "To"});
  setSkips(3, 3);
  // sent() still holds the first job, so the second is cut out from here. It opens with the set-up
  // bytes again.
  const std::size_t before = sent().size();
  onStock.PrintTwoPartLabels(1);
  EXPECT_EQ(sent().substr(before), SetUpBytes + place("From", "To") + place("", "") + place("", "") +
                                       place("", "") + place("", "") + Crlf);
}

}  // namespace
}  // namespace varnello
