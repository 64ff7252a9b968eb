/*
 * Checks what controls do when code or the user acts on them: which actions raise Click, how
 * option groups hold together, what disabling and hiding do to usability, Tab order and focus, and
 * what a layout table builds. Several tests run a table of cases, building a new TestWindow for
 * each row, applying the row's action and comparing the result. The expected values rest on the
 * window's starting state, with OptA, OptX and Opt1 selected, ChkUp at 0 and the window hidden.
 * Tests that need a tab stop or the focus therefore have to show the window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit/test_window.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

using testing::TestWindow;
using Names = std::vector<std::string>;

// One row of the click table. act runs on a newly built window, and clicks lists the names
// expected in w.clicks afterwards, in order and with repeats. An empty list means that no Click
// may be raised.
struct ClickCase {
  const char* what;
  std::function<void(TestWindow&)> act;
  Names clicks;
};

TEST(ClickRules, CodeAndUserActionsRaiseClickAsTheRulesSay) {
  // The rows keep two rules apart. A value set from code raises Click when it changes the control,
  // even a disabled one, except that an option set to False stays silent. A user's action also
  // needs a usable control, so a disabled or hidden one, or one in a disabled frame, gives no
  // Click.
  const std::vector<ClickCase> cases = {
      {"setting an unselected option True",
       [](TestWindow& w) { w.option("OptB").setValue(true); },
       {"OptB"}},
      {"setting the selected option True",
       [](TestWindow& w) { w.option("OptA").setValue(true); },
       {}},
      {"setting the selected option False",
       [](TestWindow& w) { w.option("OptA").setValue(false); },
       {}},
      {"setting an unselected option False",
       [](TestWindow& w) { w.option("OptB").setValue(false); },
       {}},
      {"setting a disabled option True",
       [](TestWindow& w) {
         // Disabling comes first so that setValue meets a disabled option. That state holds back
         // the user but not the program.
         w.option("OptB").setEnabled(false);
         w.option("OptB").setValue(true);
       },
       {"OptB"}},
      {"setting an option in a disabled frame True",
       [](TestWindow& w) {
         // Only the frame is disabled, which makes OptC unusable through its container. The Click
         // still comes, because setValue does not depend on usability.
         w.control("FrameOpts").setEnabled(false);
         w.option("OptC").setValue(true);
       },
       {"OptC"}},
      {"setting a check box to a new value",
       [](TestWindow& w) { w.check("ChkUp").setValue(1); },
       {"ChkUp"}},
      {"setting a check box to its value", [](TestWindow& w) { w.check("ChkUp").setValue(0); }, {}},
      {"setting a ticked check box to 0",
       [](TestWindow& w) {
         // The first call takes ChkUp from 0 to 1 and the second takes it back to 0. Both are
         // changes, so two clicks are expected, unlike an option, whose change to False raises
         // none.
         w.check("ChkUp").setValue(1);
         w.check("ChkUp").setValue(0);
       },
       {"ChkUp", "ChkUp"}},
      {"setting a disabled check box",
       [](TestWindow& w) {
         w.check("ChkUp").setEnabled(false);
         w.check("ChkUp").setValue(1);
       },
       {"ChkUp"}},
      {"the user choosing the selected option",
       [](TestWindow& w) { w.option("OptA").choose(); },
       {}},
      {"the user choosing another option",
       [](TestWindow& w) { w.option("OptC").choose(); },
       {"OptC"}},
      {"the user choosing a disabled option",
       [](TestWindow& w) {
         // choose() is the user's way to select. It gives no Click here, while setValue(true) on
         // the same disabled option gives one.
         w.option("OptB").setEnabled(false);
         w.option("OptB").choose();
       },
       {}},
      {"the user choosing an option in a disabled frame",
       [](TestWindow& w) {
         // OptB's own Enabled stays True, so it is the container's state that has to stop the
         // choice.
         w.control("FrameOpts").setEnabled(false);
         w.option("OptB").choose();
       },
       {}},
      {"the user toggling a check box",
       [](TestWindow& w) { w.check("ChkUp").toggle(); },
       {"ChkUp"}},
      {"the user toggling a hidden check box",
       [](TestWindow& w) {
         // The check box is still enabled, so being hidden must be enough to make toggle() raise
         // nothing.
         w.check("ChkUp").setVisible(false);
         w.check("ChkUp").toggle();
       },
       {}},
      {"the user pressing a button", [](TestWindow& w) { w.button("CmdGo").press(); }, {"CmdGo"}},
      {"the user pressing a disabled button",
       [](TestWindow& w) {
         w.button("CmdGo").setEnabled(false);
         w.button("CmdGo").press();
       },
       {}},
      {"the user choosing a file list entry of an empty list",
       [](TestWindow& w) { w.list().choose(0); },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window for each row keeps the values, enabled states and recorded clicks of one row
    // out of the next.
    TestWindow w;
    c.act(w);
    // Comparing the whole vector makes an extra, missing or misordered click fail too.
    EXPECT_EQ(w.clicks, c.clicks);
  }
}

TEST(ClickRules, TheClickOfASetValueRunsInsideTheSettingStatement) {
  TestWindow w;
  Names log;
  // Setting ChkUp inside this handler nests one Click in another. Both handlers capture the test's
  // locals by reference, so they must not run after the test body ends.
  w.option("OptB").onClick = [&] {
    log.push_back("OptB begins");
    w.check("ChkUp").setValue(1);
    log.push_back("OptB sees ChkUp " + std::to_string(w.check("ChkUp").value()));
  };
  w.check("ChkUp").onClick = [&] { log.push_back("ChkUp"); };
  w.option("OptB").setValue(true);
  log.push_back("after");
  // This order shows that Click is a nested call. Were clicks queued until the statement had
  // finished, "ChkUp" would come after "OptB sees ChkUp 1", and "after" would come before "OptB
  // begins".
  EXPECT_EQ(log, (Names{"OptB begins", "ChkUp", "OptB sees ChkUp 1", "after"}));
}

TEST(ClickRules, AClickHandlerSeesTheGroupAlreadyUpdated) {
  TestWindow w;
  // Starts false so that the test also fails when the handler is never called.
  bool aClearedBeforeClick = false;
  w.option("OptB").onClick = [&] {
    // Both options are read at the moment of the Click. If Click came before the rest of the group
    // was cleared, OptA would still be selected and the flag would stay false.
    aClearedBeforeClick = !w.option("OptA").value() && w.option("OptB").value();
  };
  w.option("OptB").setValue(true);
  EXPECT_TRUE(aClearedBeforeClick);
}

TEST(OptionGroups, AreTheOptionsOfOneContainer) {
  TestWindow w;
  auto names = [](const std::vector<OptionButton*>& group) {
    Names out;
    for (auto* o : group) out.push_back(o->name());
    return out;
  };
  // A group includes the option it is asked from. Options that lie directly on the window form a
  // group of their own, as Opt1 and Opt2 show.
  EXPECT_EQ(names(w.option("OptB").group()), (Names{"OptA", "OptB", "OptC"}));
  EXPECT_EQ(names(w.option("OptX").group()), (Names{"OptX", "OptY"}));
  EXPECT_EQ(names(w.option("Opt2").group()), (Names{"Opt1", "Opt2"}));

  w.option("OptC").setValue(true);
  EXPECT_FALSE(w.option("OptA").value());
  EXPECT_TRUE(w.option("OptC").value());
  EXPECT_TRUE(w.option("OptX").value()) << "another container's group is untouched";
  EXPECT_TRUE(w.option("Opt1").value()) << "the window's own group is untouched";
}

TEST(Usable, ADisabledOrHiddenContainerMakesItsContentsUnusable) {
  struct Case {
    const char* what;
    std::function<void(TestWindow&)> act;
    bool optAUsable;
    bool optXUsable;
  };
  // OptA lies in FrameOpts and OptX in PicBox, so a change to one container must leave the option
  // in the other usable.
  const std::vector<Case> cases = {
      {"nothing changed", [](TestWindow&) {}, true, true},
      {"frame disabled", [](TestWindow& w) { w.control("FrameOpts").setEnabled(false); }, false,
       true},
      {"frame hidden", [](TestWindow& w) { w.control("FrameOpts").setVisible(false); }, false,
       true},
      {"picture box disabled", [](TestWindow& w) { w.control("PicBox").setEnabled(false); }, true,
       false},
      {"option itself disabled", [](TestWindow& w) { w.option("OptA").setEnabled(false); }, false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    c.act(w);
    EXPECT_EQ(w.option("OptA").usable(), c.optAUsable);
    EXPECT_EQ(w.option("OptX").usable(), c.optXUsable);
  }
  TestWindow w;
  w.control("FrameOpts").setEnabled(false);
  // enabled() reports the control's own setting, while usable() also takes in its containers.
  // Writing the frame's state into its options would lose a setting made on an option itself.
  EXPECT_TRUE(w.option("OptA").enabled()) << "a container leaves its contents' own Enabled alone";
}

TEST(Usable, TakingTheFocusAlsoNeedsTheWindowShown) {
  TestWindow w;
  // The window is still hidden here. usable() does not look at that, but canTakeFocus() does.
  EXPECT_TRUE(w.text("TxtName").usable());
  EXPECT_FALSE(w.text("TxtName").canTakeFocus());
  w.form.setVisible(true);
  EXPECT_TRUE(w.text("TxtName").canTakeFocus());
}

Names tabStopNames(const Form& form) {
  Names out;
  for (auto* c : form.tabStops()) out.push_back(c->name());
  return out;
}

TEST(TabOrder, SkipsWhatCannotTakeTheFocus) {
  struct Case {
    const char* what;
    std::function<void(TestWindow&)> act;
    Names stops;
  };
  // A group gives a single stop, its selected option, hence OptA, OptX and Opt1 but not OptB or
  // OptC.
  const Names all = {"TxtName", "OptA",    "OptX",      "Opt1", "ChkUp",
                     "CmdGo",   "CmdQuit", "TxtFramed", "File1"};
  // Each row names the full list left after its change. In the last one, TabIndex -1 sorts File1
  // ahead of the others and moves it from the last place to the first.
  const std::vector<Case> cases = {
      {"labels, frames, picture boxes and unselected options are left out", [](TestWindow&) {},
       all},
      {"a disabled button is left out",
       [](TestWindow& w) { w.button("CmdGo").setEnabled(false); },
       {"TxtName", "OptA", "OptX", "Opt1", "ChkUp", "CmdQuit", "TxtFramed", "File1"}},
      {"a disabled frame's contents are left out",
       [](TestWindow& w) { w.control("FrameOpts").setEnabled(false); },
       {"TxtName", "OptX", "Opt1", "ChkUp", "CmdGo", "CmdQuit", "TxtFramed", "File1"}},
      {"a hidden text box is left out",
       [](TestWindow& w) { w.text("TxtName").setVisible(false); },
       {"OptA", "OptX", "Opt1", "ChkUp", "CmdGo", "CmdQuit", "TxtFramed", "File1"}},
      {"a group is entered at its selected option",
       [](TestWindow& w) { w.option("OptC").setValue(true); },
       {"TxtName", "OptC", "OptX", "Opt1", "ChkUp", "CmdGo", "CmdQuit", "TxtFramed", "File1"}},
      {"a group with nothing selected has no stop",
       [](TestWindow& w) { w.option("OptA").setValue(false); },
       {"TxtName", "OptX", "Opt1", "ChkUp", "CmdGo", "CmdQuit", "TxtFramed", "File1"}},
      {"TabStop False is left out",
       [](TestWindow& w) { w.control("ChkUp").setTabStop(false); },
       {"TxtName", "OptA", "OptX", "Opt1", "CmdGo", "CmdQuit", "TxtFramed", "File1"}},
      {"the order is by TabIndex, not by creation",
       [](TestWindow& w) { w.control("File1").setTabIndex(-1); },
       {"File1", "TxtName", "OptA", "OptX", "Opt1", "ChkUp", "CmdGo", "CmdQuit", "TxtFramed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    // A hidden window has no stops, so without this call each list would come out empty.
    w.form.setVisible(true);
    c.act(w);
    EXPECT_EQ(tabStopNames(w.form), c.stops);
  }
}

TEST(TabOrder, NothingIsAStopOnAHiddenWindow) {
  TestWindow w;
  EXPECT_TRUE(w.form.tabStops().empty());
}

TEST(Focus, FocusNextWalksTheStopsAndWraps) {
  TestWindow w;
  w.form.setVisible(true);
  EXPECT_EQ(w.focusedName(), "TxtName") << "showing a window focuses its first stop";
  // File1 is the last stop. Going forward wraps to TxtName, going back from there wraps to File1,
  // and one more step back gives TxtFramed.
  w.form.setFocus(w.control("File1"));
  w.form.focusNext();
  EXPECT_EQ(w.focusedName(), "TxtName");
  w.form.focusNext(true);
  EXPECT_EQ(w.focusedName(), "File1");
  w.form.focusNext(true);
  EXPECT_EQ(w.focusedName(), "TxtFramed");
}

TEST(Focus, TabFromAnOptionOffTheOrderGoesOnFromItsPlace) {
  TestWindow w;
  w.form.setVisible(true);
  w.form.setFocus(w.option("OptB"));  // not a stop: OptA is the selected one
  w.form.focusNext();
  EXPECT_EQ(w.focusedName(), "OptX");
  w.form.setFocus(w.option("OptB"));
  // By place alone the stop before OptB would be OptA, but that is in the same group, so the step
  // back passes over it to TxtName.
  w.form.focusNext(true);
  EXPECT_EQ(w.focusedName(), "TxtName") << "Shift+Tab leaves the group too";
}

TEST(Focus, SetFocusFailsWithError5OnWhatCannotTakeIt) {
  struct Case {
    const char* what;
    const char* control;
    std::function<void(TestWindow&)> act;
  };
  const std::vector<Case> cases = {
      {"a label", "LblTitle", [](TestWindow&) {}},
      {"a frame", "FrameOpts", [](TestWindow&) {}},
      {"a picture box", "PicBox", [](TestWindow&) {}},
      {"a disabled button", "CmdGo", [](TestWindow& w) { w.button("CmdGo").setEnabled(false); }},
      {"a hidden text box", "TxtName", [](TestWindow& w) { w.text("TxtName").setVisible(false); }},
      {"an option in a disabled frame", "OptA",
       [](TestWindow& w) { w.control("FrameOpts").setEnabled(false); }},
      {"a text box on a hidden window", "TxtName", [](TestWindow& w) { w.form.setVisible(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    // The window is shown before act so that the row's own obstacle causes the error. The last row
    // hides it again for that purpose.
    w.form.setVisible(true);
    c.act(w);
    try {
      w.form.setFocus(w.control(c.control));
      // ADD_FAILURE records the failure and goes on, where FAIL would leave the test and skip the
      // remaining rows.
      ADD_FAILURE() << "SetFocus was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
}

TEST(Focus, SetFocusOnAnUnselectedOptionIsAllowed) {
  TestWindow w;
  w.form.setVisible(true);
  w.form.setFocus(w.option("OptB"));
  EXPECT_EQ(w.focusedName(), "OptB");
  EXPECT_FALSE(w.option("OptB").value()) << "the focus does not select";
}

TEST(Focus, MovesWhenTheFocusedControlBecomesUnusable) {
  struct Case {
    const char* what;
    const char* focus;
    std::function<void(TestWindow&)> act;
  };
  const std::vector<Case> cases = {
      {"the button is disabled", "CmdGo",
       [](TestWindow& w) { w.button("CmdGo").setEnabled(false); }},
      {"the button is hidden", "CmdGo", [](TestWindow& w) { w.button("CmdGo").setVisible(false); }},
      {"the option's frame is disabled", "OptA",
       [](TestWindow& w) { w.control("FrameOpts").setEnabled(false); }},
      {"the option's picture box is hidden", "OptX",
       [](TestWindow& w) { w.control("PicBox").setVisible(false); }},
      {"the first stop itself is disabled", "TxtName",
       [](TestWindow& w) { w.text("TxtName").setEnabled(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    w.form.setVisible(true);
    // The focus has to be set before act, since setFocus throws once the control cannot take it.
    w.form.setFocus(w.control(c.focus));
    c.act(w);
    ASSERT_NE(w.form.focused(), nullptr);
    // The test does not fix which control comes next, only that it is another one and can take the
    // focus. The TxtName row covers the case where the first stop is itself the one lost.
    EXPECT_NE(w.focusedName(), c.focus);
    EXPECT_TRUE(w.form.focused()->canTakeFocus()) << w.focusedName();
  }
}

TEST(Focus, AHiddenWindowKeepsItsFocusForTheNextShowing) {
  TestWindow w;
  w.form.setVisible(true);
  w.form.setFocus(w.button("CmdQuit"));
  w.form.setVisible(false);
  // Hiding the window must not be treated like hiding the focused control. If it moved the focus,
  // the next showing would not come back to CmdQuit.
  EXPECT_EQ(w.focusedName(), "CmdQuit");
  w.form.setVisible(true);
  EXPECT_EQ(w.focusedName(), "CmdQuit");
}

TEST(Properties, SettersNeverThrowAndKeepWhatWasSet) {
  TestWindow w;
  // The length is given because the text starts with a zero byte; built from the literal alone,
  // the string would be empty. The count of 5 shows that control and high bytes are kept too.
  w.text("TxtName").setText(std::string("\0\xff\x01 x", 5));
  EXPECT_EQ(w.text("TxtName").text().size(), 5u);
  w.button("CmdGo").setCaption("");
  EXPECT_EQ(w.button("CmdGo").accessKey(), 0);
  w.button("CmdGo").setCaption("&Cancel");
  EXPECT_EQ(w.button("CmdGo").caption(), "&Cancel");
  EXPECT_EQ(w.button("CmdGo").accessKey(), 'C');
  // Any tick is stored as 1, so an out-of-range 7 reads back as 1 and raises no error.
  w.check("ChkUp").setValue(7);
  EXPECT_EQ(w.check("ChkUp").value(), 1);
  // A name that is not in the list leaves nothing selected, and fileName() is then empty.
  w.list().setFileName("not listed");
  EXPECT_EQ(w.list().fileName(), "");
}

TEST(Layout, BuildsTheTableValues) {
  TestWindow w;
  EXPECT_EQ(w.form.controls().size(), testing::TestLayout.size());
  EXPECT_EQ(w.text("TxtName").text(), "abc");
  EXPECT_EQ(w.option("OptA").caption(), "Opt &A");
  EXPECT_TRUE(w.option("OptA").value());
  EXPECT_FALSE(w.option("OptB").value());
  // Comparing addresses shows that the container is the window's own FrameOpts and not merely one
  // of the same name.
  EXPECT_EQ(w.control("OptA").container(), &w.control("FrameOpts"));
  EXPECT_EQ(w.control("PicBox").borderStyle(), 1);
  EXPECT_EQ(w.control("FrameOpts").borderStyle(), 1) << "a frame always has a border";
  EXPECT_EQ(w.control("CmdQuit").tabIndex(), 13);
  // Rect holds top, left, height and width, measured inside the container, so CmdQuit is 3 rows
  // high and 10 columns wide.
  EXPECT_EQ(w.control("CmdQuit").rect(), (Rect{13, 20, 3, 10}));
  EXPECT_TRUE(w.clicks.empty()) << "building a window raises nothing";
  EXPECT_FALSE(w.form.visible()) << "a window is created hidden";
}

TEST(Layout, AContainerMustComeFirst) {
  HeadlessBackend backend;
  Desktop desktop(backend);
  Form& form = desktop.createForm("F", Rect{0, 0, 25, 80});
  // The only row names "Later" as its container, and no row before it has built one. Containers
  // have to precede their contents in a table.
  const LayoutRow table[] = {
      {ControlKind::OptionButton, "Opt", "Later", 0, 0, 1, 5, 0, "x", Color::Black, Color::White},
  };
  EXPECT_THROW(buildControls(form, table), std::logic_error);
}

}  // namespace
}  // namespace varnello
