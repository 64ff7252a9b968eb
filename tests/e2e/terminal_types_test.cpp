#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

// The program on terminals with eight colours or none, the screen read with
// its attributes: a control that cannot be used looks weaker than one that
// can, and the label lines can be seen.
struct TerminalType {
  const char* term;
  bool colours;
  bool dim;
  // Neither colours nor dim: what can be used is bold, so that what cannot
  // stands apart at normal intensity.
  bool usableBold = false;
};

void PrintTo(const TerminalType& type, std::ostream* out) { *out << type.term; }

class EndToEndTerminalType : public ::testing::TestWithParam<TerminalType> {};

// The cells of a control's caption (an option's, after its mark).
std::vector<ScreenCell> captionCells(const Screen& screen, const LayoutCells& cells,
                                     std::string_view name, int width) {
  Rect r = cells.rect(name);
  std::vector<ScreenCell> out;
  for (int col = r.left + 4; col < r.left + 4 + width; ++col) out.push_back(screen.at(r.top, col));
  return out;
}

TEST_P(EndToEndTerminalType, UnusableControlsLookWeakerAndLabelLinesShow) {
  const TerminalType& type = GetParam();
  TempDir dir;
  TempDir printerDir;
  TmuxSession::Options options;
  options.env = {std::string("TERM=") + type.term};
  TmuxSession tmux(dir.path(), {"--printer", printerDir.file("out.prn")}, 80, 25, options);
  const LayoutCells main = mainWindowCells();
  ASSERT_TRUE(tmux.waitForText("Label Name")) << tmux.screenText();
  // Print disables Load, Save, Clear and Delete and enables Print's frame.
  tmux.click(main.clickCell("BtnPrint"));
  ASSERT_TRUE(tmux.waitForText("Cancel")) << tmux.screenText();
  tmux.settle();
  const Screen screen = tmux.screen();

  for (const ScreenCell& cell : captionCells(screen, main, "BtnSave", 4)) {
    SCOPED_TRACE("disabled Save");
    EXPECT_FALSE(cell.bold) << "bold looks stronger, not weaker";
    EXPECT_EQ(cell.dim, type.dim);
    if (type.colours) {
      EXPECT_EQ(cell.bg, 7);
      // Enabled captions are black; without dim a weaker colour stands in.
      EXPECT_EQ(cell.fg, type.dim ? 0 : 6);
    }
  }
  for (const ScreenCell& cell : captionCells(screen, main, "BtnFontMenu", 9)) {
    SCOPED_TRACE("enabled Font Menu");
    EXPECT_EQ(cell.bold, type.usableBold);
    EXPECT_FALSE(cell.dim);
    if (type.colours) {
      EXPECT_EQ(cell.fg, 0);
    }
  }
  // The label lines: blue, or underlined where there are no colours; the
  // To lines too, although they cannot be used yet.
  for (const char* line : {"Text1", "Text5", "Text6", "TxtSkipBefore"}) {
    SCOPED_TRACE(line);
    Rect r = main.rect(line);
    for (int col = r.left + 1; col < r.left + r.width - 1; ++col) {
      const ScreenCell& cell = screen.at(r.top, col);
      if (type.colours) {
        EXPECT_NE(cell.bg, -1) << "column " << col;
        EXPECT_NE(cell.bg, 7) << "column " << col;
      } else {
        EXPECT_TRUE(cell.underline) << "column " << col;
      }
    }
  }
  // The focus stays visible: the selected option's caption is reversed.
  const std::vector<ScreenCell> focused = captionCells(screen, main, "BtnPrint", 5);
  EXPECT_TRUE(focused.front().reverse) << screen.all();
}

const TerminalType kTypes[] = {
    {"xterm", true, true},
    {"screen", true, true},
    {"linux", true, false},  // dim does not go with colours there
    {"vt100", false, false, true},
    {"vt220", false, false, true},
};

// Under xterm-256color the window is drawn in the PC's own colours: light
// grey is the palette's #A8A8A8 (248), not the terminal's colour 7, and the
// yellow captions on it are #FFFF5F (227).
TEST(EndToEndTerminalColours, The256ColourPaletteDrawsThePcsGrey) {
  TempDir dir;
  TempDir printerDir;
  TmuxSession tmux(dir.path(), {"--printer", printerDir.file("out.prn")}, 80, 25);
  const LayoutCells main = mainWindowCells();
  ASSERT_TRUE(tmux.waitForText("Label Name")) << tmux.screenText();
  tmux.settle();
  const Screen screen = tmux.screen();
  struct Caption {
    const char* name;
    int width;
    int fg;
  };
  for (const Caption& c : {Caption{"BtnStdLabel", 8, 227}, Caption{"Btn2Part", 6, 227},
                           Caption{"BtnHelp", 4, 227}, Caption{"BtnDefault", 20, 227},
                           Caption{"BtnLoad", 4, 16}}) {
    SCOPED_TRACE(c.name);
    for (const ScreenCell& cell : captionCells(screen, main, c.name, c.width)) {
      if (cell.reverse) continue;  // the focused option
      EXPECT_EQ(cell.bg, 248);
      EXPECT_EQ(cell.fg, c.fg);
    }
  }
  // The window's own background, beside the captions.
  const Rect window = main.rect("Label3");
  EXPECT_EQ(screen.at(window.top + 5, window.left + 20).bg, 248);
}

std::string typeName(const ::testing::TestParamInfo<TerminalType>& param) {
  return param.param.term;
}

INSTANTIATE_TEST_SUITE_P(EndToEndTerminalTypes, EndToEndTerminalType, ::testing::ValuesIn(kTypes),
                         typeName);

// With direct colour the PC's colours are drawn as they are: the window's
// light grey is #AAAAAA, its yellow captions #FFFF55.
TEST(EndToEndTerminalColours, DirectColourDrawsThePcsColoursExactly) {
  TempDir dir;
  TempDir printerDir;
  TmuxSession::Options options;
  options.env = {"TERM=xterm-direct"};
  TmuxSession tmux(dir.path(), {"--printer", printerDir.file("out.prn")}, 80, 25, options);
  const LayoutCells main = mainWindowCells();
  ASSERT_TRUE(tmux.waitForText("Label Name")) << tmux.screenText();
  tmux.settle();
  const Screen screen = tmux.screen();
  for (const ScreenCell& cell : captionCells(screen, main, "Btn2Part", 6)) {
    EXPECT_EQ(cell.bgRgb, 0xAAAAAA);
    EXPECT_EQ(cell.fgRgb, 0xFFFF55);
  }
  // Black is number 0, which direct-colour terminfo gives to the terminal's
  // own black, as the first eight numbers.
  for (const ScreenCell& cell : captionCells(screen, main, "BtnSave", 4)) {
    EXPECT_EQ(cell.bgRgb, 0xAAAAAA);
    EXPECT_EQ(cell.fg, 0);
  }
  const CellPos line = main.at("Text1");
  EXPECT_EQ(screen.at(line.row, line.col + 1).bgRgb, 0x0000AA) << "the blue label lines";
}

class EndToEndNoAlternateScreen : public ::testing::TestWithParam<const char*> {};

// A terminal without an alternate screen keeps what was drawn on it: at Exit
// the program clears it and leaves the cursor at its start, where the shell
// writes its prompt on an empty screen.
TEST_P(EndToEndNoAlternateScreen, ExitLeavesAClearedScreen) {
  TempDir dir;
  TempDir printerDir;
  TmuxSession::Options options;
  options.env = {std::string("TERM=") + GetParam()};
  TmuxSession tmux(dir.path(), {"--printer", printerDir.file("out.prn")}, 80, 25, options);
  ASSERT_TRUE(tmux.waitForText("Label Name")) << tmux.screenText();
  tmux.key("M-e");
  tmux.key("M-e");
  ASSERT_EQ(tmux.waitForExit(), 0);
  const Screen screen = tmux.screen();
  for (int row = 0; row < screen.rows(); ++row)
    EXPECT_EQ(screen.text(row).find_first_not_of(' '), std::string::npos) << screen.all();
  const TmuxSession::Cursor cursor = tmux.cursor();
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(cursor.col, 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndNoAlternateScreen,
                         ::testing::Values("linux", "vt100", "vt220"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
}  // namespace varnello::e2e
