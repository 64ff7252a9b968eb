#include <gtest/gtest.h>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

using PrintOptions = MainWindowTest;

TEST_F(PrintOptions, BothFlagsStartOff) {
  EXPECT_FALSE(w.UpperCaseFlag);
  EXPECT_FALSE(w.NoPunctuationFlag);
  EXPECT_EQ(w.ChkUcase.value(), 0);
  EXPECT_EQ(w.ChkNoPunc.value(), 0);
}

TEST_F(PrintOptions, TicksToggleEachFlagOnAndOff) {
  click(w.BtnPrint);
  for (int tick = 0; tick < 4; ++tick) {
    click(w.ChkUcase);
    click(w.ChkNoPunc);
    EXPECT_EQ(w.UpperCaseFlag, tick % 2 == 0) << "tick " << tick + 1;
    EXPECT_EQ(w.NoPunctuationFlag, tick % 2 == 0) << "tick " << tick + 1;
    EXPECT_EQ(w.ChkUcase.value(), tick % 2 == 0 ? 1 : 0) << "tick " << tick + 1;
  }
}

TEST_F(PrintOptions, TheBoxesCannotBeTickedOutsideThePrintState) {
  click(w.ChkUcase);
  click(w.ChkNoPunc);
  EXPECT_EQ(w.ChkUcase.value(), 0);
  EXPECT_FALSE(w.UpperCaseFlag);
  EXPECT_FALSE(w.NoPunctuationFlag);
}

TEST_F(PrintOptions, FlagsAreToggledNotReadFromTheBoxes) {
  // Flags out of step with their clear boxes: ticking a box turns its flag
  // over, to off, where a reading of the box would say on.
  w.UpperCaseFlag = true;
  w.NoPunctuationFlag = true;
  w.ChkUcase.setValue(1);
  w.ChkNoPunc.setValue(1);
  EXPECT_FALSE(w.UpperCaseFlag);
  EXPECT_FALSE(w.NoPunctuationFlag);
  // Setting the value a box already has raises no Click.
  w.ChkUcase.setValue(1);
  EXPECT_FALSE(w.UpperCaseFlag);
}

}  // namespace
}  // namespace varnello
