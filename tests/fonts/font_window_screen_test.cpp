/*
 * Checks how the font window looks on a text screen of 25 rows by 80 columns, without a terminal
 * or a printer. The fixture builds the window over a headless backend; show() makes it visible and
 * draws it, and the tests then compare what the backend holds. One test compares the whole screen
 * with a picture, another walks the layout table and checks characters and colours at each
 * control's cell, so a failure names the control.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/font_window.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

// The bytes of `count` cells of a screen row.
std::string cells(const CellGrid& grid, int row, int col, int count) {
  // Each cell's code is narrowed to one byte, so drawn symbols compare by their code: the selected
  // mark is 07 here, while the rows of the picture show it as •.
  std::string out;
  for (int c = col; c < col + count; ++c) out += static_cast<char>(grid.at(row, c).ch);
  return out;
}

class FontWindowScreenTest : public ::testing::Test {
 protected:
  // The window starts hidden, so a test that reads the screen calls this first. No event loop has
  // to run.
  void show() {
    fonts.form.setVisible(true);
    desktop.refresh();
  }

  // Declaration order is construction order: the desktop needs the backend, the stream holds the
  // target's address, and the window takes the desktop, stream and speaker. Destruction runs in
  // reverse, so the window goes first.
  HeadlessBackend backend;
  Desktop desktop{backend};
  MemoryPrinterTarget target;
  PrinterStream printer{&target};
  RecordingSpeaker speaker;
  FontWindow fonts{desktop, printer, speaker};
};

TEST_F(FontWindowScreenTest, IsCreatedHiddenWithResetPrinterSelected) {
  EXPECT_FALSE(fonts.form.visible());
  EXPECT_EQ(fonts.form.caption(), "[Printer Fonts]");
  EXPECT_EQ(fonts.form.rect(), (Rect{3, 6, 21, 68}));
  for (const FontSequence& sequence : fontSequences()) {
    SCOPED_TRACE(sequence.option);
    // The comparison is itself the expected value: true for BtnReset and false for the other
    // options, so a second selected option fails too.
    EXPECT_EQ(fonts.form.get<OptionButton>(sequence.option).value(),
              std::string(sequence.option) == "BtnReset");
  }
}

TEST_F(FontWindowScreenTest, FirstAppearance) {
  show();
  // The rectangle {3, 6, 21, 68} puts the frame on rows 3 to 23 and columns 6 to 73. Set Font has
  // the doubled border because it holds the focus when the window first shows.
  const std::vector<std::string> expected = {
      "                                                                                ",
      "                                                                                ",
      "                                                                                ",
      "      ┌──────────────────────── [Printer Fonts] ─────────────────────────┐      ",
      "      │                                                                  │      ",
      "      │               Click a font then click Set Font                   │      ",
      "      │                                                                  │      ",
      "      │  ( ) Letter Quality    ( ) Bold          ( ) Double Wide         │      ",
      "      │                                                                  │      ",
      "      │  ( ) Courier           ( ) Pica          ( ) Emphasized          │      ",
      "      │                                                                  │      ",
      "      │  ( ) Sans Serif        ( ) Elite         ( ) Italic              │      ",
      "      │                                                                  │      ",
      "      │  ( ) Prestige          ( ) Compressed    ( ) Double Strike       │      ",
      "      │                                                                  │      ",
      "      │  ( ) Script            ( ) Double High   ( ) IBM Character Set   │      ",
      "      │                                                                  │      ",
      "      │                                                                  │      ",
      "      │                        (•) Reset Printer                         │      ",
      "      │       ╔══════════════╗                   ┌───────────────┐       │      ",
      "      │       ║  Set Font    ║                   │Exit Font Menu │       │      ",
      "      │       ╚══════════════╝                   └───────────────┘       │      ",
      "      │                                                                  │      ",
      "      └──────────────────────────────────────────────────────────────────┘      ",
      "                                                                                ",
  };
  std::vector<std::string> rows;
  for (int r = 0; r < CellGrid::Rows; ++r) rows.push_back(backend.row(r));
  EXPECT_EQ(rows, expected);
}

// Each row of the layout table drawn where the table puts it: a control at
// (Top, Left) of the window starts at screen (window top + 1 + Top,
// window left + 1 + Left), in its own colours.
TEST_F(FontWindowScreenTest, EveryControlIsDrawnAtItsCell) {
  show();
  const CellGrid& grid = backend.screen();
  const Rect window = fonts.form.rect();
  for (const LayoutRow& layoutRow : fontWindowLayout()) {
    SCOPED_TRACE(layoutRow.name);
    // The extra 1 skips the window's frame. Reset Printer has Top 14 and Left 24, so its mark
    // starts at row 3 + 1 + 14 = 18, column 6 + 1 + 24 = 31.
    const int row = window.top + 1 + layoutRow.top;
    const int col = window.left + 1 + layoutRow.left;
    const std::string caption = layoutRow.caption;
    const int captionWidth = static_cast<int>(caption.size());
    EXPECT_EQ(grid.at(row, col - 1).bg, Color::LightGrey) << "the window shows left of it";
    switch (layoutRow.kind) {
      case ControlKind::Label: {
        std::string padded = caption;
        padded.resize(static_cast<std::size_t>(layoutRow.width), ' ');
        EXPECT_EQ(cells(grid, row, col, layoutRow.width), padded);
        EXPECT_EQ(grid.at(row, col).bg, layoutRow.back);
        EXPECT_EQ(grid.at(row, col + 1).fg, layoutRow.fore);
        break;
      }
      case ControlKind::OptionButton: {
        // The mark with its blank is four cells wide, which is why the caption and its colours are
        // read from col + 4.
        const std::string mark = layoutRow.value != 0 ? "(\x07) " : "( ) ";
        EXPECT_EQ(cells(grid, row, col, 4), mark);
        EXPECT_EQ(cells(grid, row, col + 4, captionWidth), caption);
        EXPECT_EQ(grid.at(row, col + 4).fg, layoutRow.fore);
        EXPECT_EQ(grid.at(row, col + 4).bg, layoutRow.back);
        break;
      }
      case ControlKind::CommandButton: {
        // Corners only have to be non-blank, since the border is doubled or single depending on
        // the focus.
        EXPECT_NE(grid.at(row, col).ch, ' ') << "the button's top-left corner";
        EXPECT_NE(grid.at(row + layoutRow.height - 1, col + layoutRow.width - 1).ch, ' ')
            << "its bottom-right corner";
        // The width less the two border cells. The caption may stand anywhere in it; its exact
        // place is checked by the picture.
        const std::string middle = cells(grid, row + 1, col + 1, layoutRow.width - 2);
        EXPECT_NE(middle.find(caption), std::string::npos) << middle;
        EXPECT_EQ(grid.at(row + 1, col + 1).bg, layoutRow.back);
        break;
      }
      // A control of another kind would otherwise pass with nothing checked but the cell on its
      // left.
      default:
        ADD_FAILURE() << "no such control kind in the font window";
    }
  }
}

}  // namespace
}  // namespace varnello
