/*
 * Gives tests a window full of controls that runs without a terminal and remembers what was
 * clicked and typed. Constructing the fixture builds the controls from a constant table, then
 * hangs handlers on them that append to two vectors. Tests reach the controls by the names in that
 * table, act on them and read the vectors back, in the order the events came.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "toolkit/forms/check_box.h"
#include "toolkit/forms/command_button.h"
#include "toolkit/forms/container.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/label.h"
#include "toolkit/forms/layout.h"
#include "toolkit/forms/option_button.h"
#include "toolkit/forms/text_box.h"
#include "toolkit/testing/headless_backend.h"

namespace varnello::testing {

// "f0.lbl" to "f9.lbl" and on: built by appending, as GCC 12 warns wrongly of
// `"f" + text` at -O3 (-Wrestrict).
inline std::string numberedName(int i) {
  std::string name = "f";
  name += std::to_string(i);
  name += ".lbl";
  return name;
}

// A small window with one control of every kind and two option groups in
// containers beside one on the window itself.
inline constexpr Color G = Color::LightGrey;
inline constexpr Color B = Color::Black;
// A row whose third field is empty sits on the window itself; the others name their container
// there, and that container stands earlier in the table. The size must follow the rows: with fewer
// than 16 the array would end in blank ones.
inline constexpr std::array<LayoutRow, 16> TestLayout{{
    {ControlKind::Label, "LblTitle", "", 0, 0, 1, 10, 0, "&Title", G, B},
    {ControlKind::TextBox, "TxtName", "", 1, 0, 1, 10, 1, "abc", G, B},
    {ControlKind::Frame, "FrameOpts", "", 3, 0, 5, 20, 2, "", G, B},
    {ControlKind::OptionButton, "OptA", "FrameOpts", 0, 0, 1, 10, 3, "Opt &A", G, B, true, 1},
    {ControlKind::OptionButton, "OptB", "FrameOpts", 1, 0, 1, 10, 4, "Opt &B", G, B},
    {ControlKind::OptionButton, "OptC", "FrameOpts", 2, 0, 1, 10, 5, "Opt &C", G, B},
    {ControlKind::PictureBox, "PicBox", "", 3, 30, 4, 20, 6, "", G, B, true, 0, 1},
    {ControlKind::OptionButton, "OptX", "PicBox", 0, 0, 1, 10, 7, "&X", G, B, true, 1},
    {ControlKind::OptionButton, "OptY", "PicBox", 1, 0, 1, 10, 8, "&Y", G, B},
    {ControlKind::OptionButton, "Opt1", "", 9, 0, 1, 10, 9, "One", G, B, true, 1},
    {ControlKind::OptionButton, "Opt2", "", 10, 0, 1, 10, 10, "Two", G, B},
    {ControlKind::CheckBox, "ChkUp", "", 11, 0, 1, 10, 11, "&Upper", G, B},
    {ControlKind::CommandButton, "CmdGo", "", 13, 0, 3, 10, 12, "&Go", G, B},
    {ControlKind::CommandButton, "CmdQuit", "", 13, 20, 3, 10, 13, "&Quit", G, B},
    {ControlKind::TextBox, "TxtFramed", "", 1, 40, 3, 12, 14, "", G, B, true, 0, 1},
    {ControlKind::FileListBox, "File1", "", 17, 0, 6, 20, 15, "", G, B},
}};

// The window on a headless desktop, with every Click and KeyPress recorded.
struct TestWindow {
  // Members are built in this order, and the next two each need the one before: the desktop takes
  // the back end, and the form comes from the desktop.
  HeadlessBackend backend;
  Desktop desktop{backend};
  Form& form = desktop.createForm("FrmTest", Rect{0, 0, 25, 80});
  std::vector<std::string> clicks;
  std::vector<int> keyPresses;

  TestWindow() {
    buildControls(form, TestLayout);
    form.setCaption("Test");
    for (const auto& control : form.controls()) {
      // The handler outlives this pass of the loop, so it holds its own copy of the name. It also
      // holds this, so the fixture must stay where it was built.
      std::string name = control->name();
      control->onClick = [this, name] { clicks.push_back(name); };
    }
    // Only TxtName records keys; the code comes by reference but is left unchanged.
    text("TxtName").onKeyPress = [this](int& code) { keyPresses.push_back(code); };
  }

  OptionButton& option(const char* name) { return form.get<OptionButton>(name); }
  CheckBox& check(const char* name) { return form.get<CheckBox>(name); }
  CommandButton& button(const char* name) { return form.get<CommandButton>(name); }
  TextBox& text(const char* name) { return form.get<TextBox>(name); }
  FileListBox& list() { return form.get<FileListBox>("File1"); }
  // The name must be in the layout, as the result is dereferenced directly.
  Control& control(const char* name) { return *form.find(name); }
  std::string focusedName() const {
    return form.focused() != nullptr ? form.focused()->name() : "(none)";
  }
};

}  // namespace varnello::testing
