/*
 * Checks how the two print option boxes drive their text flags, UpperCaseFlag and
 * NoPunctuationFlag. Each click toggles a flag without looking at the box, so box and flag agree
 * only as long as both start from off.
 */
#include <gtest/gtest.h>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

using PrintOptions = MainWindowTest;

TEST_F(PrintOptions, BothFlagsStartEmpty) {
  EXPECT_EQ(w.UpperCaseFlag, "");
  EXPECT_EQ(w.NoPunctuationFlag, "");
  EXPECT_EQ(w.ChkUcase.value(), 0);
  EXPECT_EQ(w.ChkNoPunc.value(), 0);
}

TEST_F(PrintOptions, TicksToggleEachFlagBetweenYesAndItsOwnOff) {
  // The boxes take clicks only in the print state, so this has to come first.
  click(w.BtnPrint);
  const char* upper[] = {"YES", "", "YES", ""};
  // Off is a single space here, not the empty text the flag starts with.
  const char* noPunc[] = {"YES", " ", "YES", " "};
  for (int tick = 0; tick < 4; ++tick) {
    click(w.ChkUcase);
    click(w.ChkNoPunc);
    EXPECT_EQ(w.UpperCaseFlag, upper[tick]) << "tick " << tick + 1;
    EXPECT_EQ(w.NoPunctuationFlag, noPunc[tick]) << "tick " << tick + 1;
    EXPECT_EQ(w.ChkUcase.value(), tick % 2 == 0 ? 1 : 0) << "tick " << tick + 1;
  }
}

TEST_F(PrintOptions, TheBoxesCannotBeTickedOutsideThePrintState) {
  click(w.ChkUcase);
  click(w.ChkNoPunc);
  EXPECT_EQ(w.ChkUcase.value(), 0);
  EXPECT_EQ(w.UpperCaseFlag, "");
  EXPECT_EQ(w.NoPunctuationFlag, "");
}

TEST_F(PrintOptions, FlagsAreToggledNotReadFromTheBoxes) {
  // Only the exact "YES" counts as on, so anything else toggles to "YES".
  w.UpperCaseFlag = "yes";
  w.NoPunctuationFlag = "YES ";
  // Changing the value from code raises the same Click as a tick, which is what toggles the flag.
  w.ChkUcase.setValue(1);
  w.ChkNoPunc.setValue(1);
  EXPECT_EQ(w.UpperCaseFlag, "YES");
  EXPECT_EQ(w.NoPunctuationFlag, "YES");
  // Setting the value a box already has raises no Click.
  w.ChkUcase.setValue(1);
  // Had a Click been raised, the flag would have toggled from "YES" to empty.
  EXPECT_EQ(w.UpperCaseFlag, "YES");
}

}  // namespace
}  // namespace varnello
