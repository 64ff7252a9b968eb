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
    EXPECT_FALSE(cell.bold);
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
    {"vt100", false, false},
};

std::string typeName(const ::testing::TestParamInfo<TerminalType>& param) {
  return param.param.term;
}

INSTANTIATE_TEST_SUITE_P(EndToEndTerminalTypes, EndToEndTerminalType, ::testing::ValuesIn(kTypes),
                         typeName);

}  // namespace
}  // namespace varnello::e2e
