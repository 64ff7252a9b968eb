/*
 * Checks a text box's text, cursor and scroll after a run of keys. The main test goes through a
 * table, giving each row a fresh window, a starting text and a string of keys that a small
 * interpreter turns into calls on the box. The others cover the reset by setText and bytes above
 * ASCII.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/test_window.h"

namespace varnello {
namespace {

using testing::TestWindow;

// Keys as characters: < left, > right, ^ home, $ end, # backspace, ~ delete,
// ! insert (overwrite on/off); anything else is typed.
void edit(TextBox& box, const std::string& keys) {
  for (char k : keys) {
    switch (k) {
      case '<':
        box.moveLeft();
        break;
      case '>':
        box.moveRight();
        break;
      case '^':
        box.moveHome();
        break;
      case '$':
        box.moveEnd();
        break;
      case '#':
        box.backspace();
        break;
      case '~':
        box.deleteForward();
        break;
      case '!':
        box.toggleOverwrite();
        break;
      default:
        // Plain char may be signed, so the cast keeps the byte within 0 to 255.
        box.typeByte(static_cast<std::uint8_t>(k));
        break;
    }
  }
}

struct EditCase {
  const char* box;  // TxtName: 10 cells; TxtFramed: 12 wide with a border, so 10 too
  std::string start;
  std::string keys;
  std::string text;
  int cursor;
  int scroll;
};

TEST(TextBoxEditing, KeysEditByBytesAndKeepTheCursorInView) {
  // With ten cells and one needed for the cursor, scroll is at least cursor - 9: ten bytes give 1,
  // twelve give 3. Moving left scrolls only when the cursor would leave the view, so ten steps
  // back from 12 give cursor 2 and scroll 2. Deleting also pulls the text back: four backspaces
  // leave eight bytes, which fit, so scroll is 0.
  const std::vector<EditCase> cases = {
      {"TxtName", "", "hello", "hello", 5, 0},
      {"TxtName", "abc", "X", "Xabc", 1, 0},
      {"TxtName", "abc", "$X", "abcX", 4, 0},
      {"TxtName", "abc", ">>#", "ac", 1, 0},
      {"TxtName", "abc", "#", "abc", 0, 0},
      {"TxtName", "abc", "~", "bc", 0, 0},
      {"TxtName", "abc", "$~", "abc", 3, 0},
      {"TxtName", "abc", "<<<^>", "abc", 1, 0},
      {"TxtName", "abc", "$>>>", "abc", 3, 0},
      {"TxtName", "abc", "!XY", "XYc", 2, 0},
      {"TxtName", "abc", "!XYZW", "XYZW", 4, 0},
      {"TxtName", "abc", "!!X", "Xabc", 1, 0},
      // The cursor takes a cell of its own after the last byte.
      {"TxtName", "", "123456789", "123456789", 9, 0},
      {"TxtName", "", "1234567890", "1234567890", 10, 1},
      {"TxtName", "", "123456789012", "123456789012", 12, 3},
      {"TxtName", "", "123456789012^", "123456789012", 0, 0},
      {"TxtName", "", "123456789012^$", "123456789012", 12, 3},
      {"TxtName", "", "123456789012<<<<<<<<<<", "123456789012", 2, 2},
      {"TxtName", "", "123456789012####", "12345678", 8, 0},
      {"TxtFramed", "", "123456789012", "123456789012", 12, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " \"" + c.start + "\" keys \"" + c.keys + "\"");
    // A new window for each row keeps overwrite mode from carrying over.
    TestWindow w;
    TextBox& box = w.text(c.box);
    box.setText(c.start);
    edit(box, c.keys);
    EXPECT_EQ(box.text(), c.text);
    EXPECT_EQ(box.cursor(), c.cursor);
    EXPECT_EQ(box.scroll(), c.scroll);
  }
}

TEST(TextBoxEditing, SetTextPutsCursorAndScrollAtTheStart) {
  TestWindow w;
  TextBox& box = w.text("TxtName");
  edit(box, "$123456789012");
  // Unless the box has scrolled, the check for scroll 0 below would prove nothing.
  ASSERT_GT(box.scroll(), 0);
  box.setText("new text that is long");
  EXPECT_EQ(box.cursor(), 0);
  EXPECT_EQ(box.scroll(), 0);
}

TEST(TextBoxEditing, BytesAboveAsciiAreSingleCells) {
  TestWindow w;
  TextBox& box = w.text("TxtName");
  box.setText("");
  box.typeByte(0x82);  // é in code page 850
  box.typeByte(0xFF);
  EXPECT_EQ(box.text(), "\x82\xFF");
  EXPECT_EQ(box.cursor(), 2);
}

}  // namespace
}  // namespace varnello
