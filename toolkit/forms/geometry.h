#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/forms/control.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/message_box.h"
#include "toolkit/forms/rect.h"

namespace varnello {

class FileListBox;
class TextBox;

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenCols = 80;

// Where things sit on the screen. Shared by the painter and by mouse hit
// testing, so that what is drawn is what is clicked.

// The first cell inside a window's border.
Rect innerRect(const Form& form);
// The control's cells on the screen: the container's inner origin plus the
// control's Top and Left (a frame, and a picture box with a border, add one
// cell).
Rect screenRect(const Control& control);
// The cells inside a container's border on the screen (a frame always has a
// border, a picture box with BorderStyle 1); the control's own cells otherwise.
Rect innerRect(const Control& container);
// The row of cells in which a text box shows its text: inside the border of a
// box with BorderStyle 1 and Height 3 or more, the box's first row otherwise.
Rect textArea(const TextBox& box);
// The cells of a file list box's entries, inside its border: one entry a row.
Rect listArea(const FileListBox& list);
// The scroll bar a file list shows in its right border when it holds more
// entries than rows: the column, the rows of its two arrows and of its thumb.
struct ScrollBar {
  int col = 0;
  int upRow = 0;
  int downRow = 0;
  int thumbRow = -1;  // -1 when the track has no room for a thumb
};
std::optional<ScrollBar> scrollBarOf(const FileListBox& list);
// The topmost usable or unusable control under a screen cell, nullptr for the
// window itself. Later controls lie on top of earlier ones.
Control* controlAt(const Form& form, int row, int col);

// A caption with its "&" removed, and the offset of the marked letter (-1).
struct Caption {
  std::string text;
  int accessOffset = -1;
};
Caption parseCaption(const std::string& caption);

// A message box centred on the screen.
struct MessageBoxLayout {
  Rect frame;                      // border included
  std::vector<std::string> lines;  // the wrapped text
  int textTop = 0;                 // screen row of the first text line
  int textLeft = 0;                // screen column where every text line starts
  std::vector<Rect> buttons;       // screen cells of each button
};
MessageBoxLayout layoutMessageBox(const MessageBox& box);

// The progress line of a long command, its border included, centred on the
// screen.
Rect progressRect(const std::string& text);

}  // namespace varnello
