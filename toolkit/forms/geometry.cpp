/*
 * Turns positions relative to a container into screen cells, and lays out the scroll bar, message
 * boxes and progress line. screenRect and innerRect call each other up the chain of containers
 * until they reach the window, so a control's place is worked out afresh on each call. Hit testing
 * uses the same rectangles.
 */
#include "toolkit/forms/geometry.h"

#include <algorithm>

#include "toolkit/core/word_wrap.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/text_box.h"

namespace varnello {

namespace {

// Takes one cell off each side; a rectangle two cells high is left with height 0.
Rect shrink(const Rect& r) { return Rect{r.top + 1, r.left + 1, r.height - 2, r.width - 2}; }

bool hasBorder(const Control& container) {
  if (container.kind() == ControlKind::Frame) return true;
  return container.kind() == ControlKind::PictureBox && container.borderStyle() != 0;
}

// What a message box's button looks like: "[ Yes ]".
int buttonWidth(const MessageBoxButton& button) {
  // The 4 covers the brackets and blanks: "&Yes" shows 3 letters and takes 7 cells.
  return static_cast<int>(parseCaption(button.caption).text.size()) + 4;
}

}  // namespace

Rect innerRect(const Form& form) {
  if (form.borderStyle() == 0) return form.rect();
  return shrink(form.rect());
}

Rect innerRect(const Control& container) {
  Rect outer = screenRect(container);
  return hasBorder(container) ? shrink(outer) : outer;
}

Rect screenRect(const Control& control) {
  // In a bordered window at row 2, column 5, the inside starts at 3, 6. A frame placed at 1, 2
  // then lands on 4, 8, and a control at 0, 0 inside it on 5, 9.
  Rect origin =
      control.container() != nullptr ? innerRect(*control.container()) : innerRect(control.form());
  const Rect& r = control.rect();
  return Rect{origin.top + r.top, origin.left + r.left, r.height, r.width};
}

Rect textArea(const TextBox& box) {
  Rect outer = screenRect(box);
  // A border needs three rows, so a lower box shows its text in its first row.
  if (box.borderStyle() == 1 && outer.height >= 3)
    return Rect{outer.top + 1, outer.left + 1, 1, outer.width - 2};
  return Rect{outer.top, outer.left, 1, outer.width};
}

Rect listArea(const FileListBox& list) { return shrink(screenRect(list)); }

std::optional<ScrollBar> scrollBarOf(const FileListBox& list) {
  Rect area = listArea(list);
  int count = static_cast<int>(list.entries().size());
  if (count <= area.height || area.height < 2) return std::nullopt;
  const Rect r = screenRect(list);
  ScrollBar bar;
  bar.col = r.left + r.width - 1;
  bar.upRow = area.top;
  bar.downRow = area.top + area.height - 1;
  int track = area.height - 2;
  if (track > 0) {
    int last = count - area.height;
    // Adding half of last rounds to the nearest row. With 20 entries in 10 rows, last is 10 and
    // track is 8: top entry 5 gives offset 4, and top entry 10 gives 7, the row just above the
    // lower arrow.
    int thumb = area.top + 1 + (last > 0 ? (list.topIndex() * (track - 1) + last / 2) / last : 0);
    bar.thumbRow = std::clamp(thumb, area.top + 1, bar.downRow - 1);
  }
  return bar;
}

Control* controlAt(const Form& form, int row, int col) {
  const auto& controls = form.controls();
  // Walks backwards because later controls are drawn over earlier ones.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    Control& control = **it;
    // Only where it is drawn: inside the window's border and every container's.
    bool hit = control.visible() && screenRect(control).contains(row, col) &&
               innerRect(form).contains(row, col);
    for (const Control* c = control.container(); c != nullptr && hit; c = c->container()) {
      hit = c->visible() && innerRect(*c).contains(row, col);
    }
    if (hit) return &control;
  }
  return nullptr;
}

Caption parseCaption(const std::string& caption) {
  Caption out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // "&&" yields a plain "&", a final "&" is kept, and only the first marked letter counts: "Save
    // && E&xit" becomes "Save & Exit" with offset 8.
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && out.accessOffset < 0)
        out.accessOffset = static_cast<int>(out.text.size());
    }
    out.text += caption[i];
  }
  return out;
}

Rect progressRect(const std::string& text) {
  // The width stops at the screen's 80 columns; a text of 20 takes 26 cells from column 27.
  const int width = std::min(static_cast<int>(text.size()) + 6, ScreenCols);
  return Rect{(ScreenRows - 3) / 2, (ScreenCols - width) / 2, 3, width};
}

MessageBoxLayout layoutMessageBox(const MessageBox& box) {
  constexpr int MaxTextWidth = 60;
  constexpr int ButtonGap = 2;
  constexpr int Padding = 2;  // blank cells between the border and the text

  MessageBoxLayout layout;
  layout.lines = wordWrap(box.text, MaxTextWidth);
  // An empty text still takes one line, so the rows below can be counted alike.
  if (layout.lines.empty()) layout.lines.emplace_back();

  int textWidth = 0;
  for (const auto& line : layout.lines)
    textWidth = std::max(textWidth, static_cast<int>(line.size()));
  int buttonsWidth = 0;
  for (const auto& button : box.buttons) buttonsWidth += buttonWidth(button);
  // The test for no buttons matters because size() is unsigned and 0 - 1 would wrap.
  if (!box.buttons.empty()) buttonsWidth += ButtonGap * static_cast<int>(box.buttons.size() - 1);
  int titleWidth = static_cast<int>(box.title.size()) + 2;

  int inner = std::max({textWidth, buttonsWidth, titleWidth}) + 2 * Padding;
  inner = std::min(inner, ScreenCols - 2);
  // Border, blank row, text, blank row, buttons, border.
  int maxLines = ScreenRows - 6;
  // Lines past the nineteenth are dropped so that the buttons stay on the screen.
  if (static_cast<int>(layout.lines.size()) > maxLines)
    layout.lines.resize(static_cast<std::size_t>(maxLines));
  int height = static_cast<int>(layout.lines.size()) + 5;
  int width = inner + 2;

  // One line of 20 characters with Yes and No and a short title gives a 6 by 26 frame at row 9,
  // column 27. The text is then at 11, 30 and the buttons, 15 cells together, start at 13, 32.
  layout.frame = Rect{(ScreenRows - height) / 2, (ScreenCols - width) / 2, height, width};
  layout.textTop = layout.frame.top + 2;
  layout.textLeft = layout.frame.left + 1 + Padding;
  int buttonRow = layout.frame.top + height - 2;
  int left = layout.frame.left + (width - buttonsWidth) / 2;
  for (const auto& button : box.buttons) {
    int w = buttonWidth(button);
    layout.buttons.push_back(Rect{buttonRow, left, 1, w});
    left += w + ButtonGap;
  }
  return layout;
}

}  // namespace varnello
