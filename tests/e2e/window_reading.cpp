/*
 * Reads a control's displayed state back out of a captured terminal screen. Each reader that takes
 * a control name asks LayoutCells for its rectangle or cell, then interprets the characters there,
 * so a result depends on the layout matching what was drawn. Nothing is cached: for showsFocus,
 * the screen and the cursor have to come from the same moment.
 */
#include "tests/e2e/window_reading.h"

#include <utility>

namespace varnello::e2e {

namespace {

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A text box needs three rows for a frame with text inside; a lower one has no frame, so its focus
// shows through the cursor.
bool bordered(const LayoutRow& layoutRow) {
  return layoutRow.kind == ControlKind::FileListBox ||
         layoutRow.kind == ControlKind::CommandButton ||
         (layoutRow.kind == ControlKind::TextBox && layoutRow.height >= 3);
}

}  // namespace

std::string shownText(const Screen& screen, const LayoutCells& cells, std::string_view name) {
  Rect r = cells.rect(name);
  // The text sits one cell inside the frame: a box at row 5, column 10, 20 wide is read at row 6
  // from column 11 for 18 cells.
  if (r.height >= 3) return trimRight(screen.text(r.top + 1, r.left + 1, r.width - 2));
  return trimRight(screen.text(r.top, r.left, r.width));
}

std::string buttonCaption(const Screen& screen, const LayoutCells& cells, std::string_view name) {
  Rect r = cells.rect(name);
  // Height 3 gives offset 1, the middle row, and height 1 gives 0.
  return trim(screen.text(r.top + (r.height - 1) / 2, r.left + 1, r.width - 2));
}

std::string choiceCaption(const Screen& screen, const LayoutCells& cells, std::string_view name) {
  Rect r = cells.rect(name);
  // A control wider than its container is cut off by the container's border.
  std::string shown;
  // The mark and a blank take four cells, so a control 10 wide at column 5 is scanned from column
  // 9 to 14.
  for (int col = r.left + 4; col < r.left + r.width; ++col) {
    const std::string& ch = screen.at(r.top, col).ch;
    if (ch == "│" || ch == "║") break;
    shown += ch;
  }
  return trimRight(shown);
}

bool isSelected(const Screen& screen, const LayoutCells& cells, std::string_view name) {
  CellPos at = cells.at(name);
  return screen.text(at.row, at.col, 3) == "(•)";
}

bool isTicked(const Screen& screen, const LayoutCells& cells, std::string_view name) {
  CellPos at = cells.at(name);
  return screen.text(at.row, at.col, 3) == "[X]";
}

std::vector<std::string> listEntries(const Screen& screen, const LayoutCells& cells,
                                     std::string_view name) {
  Rect r = cells.rect(name);
  std::vector<std::string> out;
  // The first and last rows are the frame. Blank rows are dropped, so an index in the result need
  // not match a row.
  for (int row = r.top + 1; row < r.top + r.height - 1; ++row) {
    std::string entry = trim(screen.text(row, r.left + 1, r.width - 2));
    if (!entry.empty()) out.push_back(entry);
  }
  return out;
}

bool showsFocus(const Screen& screen, const TmuxSession::Cursor& cursor, const LayoutCells& cells,
                std::string_view name) {
  const LayoutRow& layoutRow = cells.layoutRow(name);
  Rect r = cells.rect(name);
  if (bordered(layoutRow)) return screen.at(r.top, r.left).ch == "╔";
  if (layoutRow.kind == ControlKind::TextBox) {
    return cursor.visible && cursor.row == r.top && cursor.col >= r.left &&
           cursor.col < r.left + r.width;
  }
  if (layoutRow.kind == ControlKind::OptionButton || layoutRow.kind == ControlKind::CheckBox) {
    return screen.at(r.top, r.left + 4).reverse;
  }
  return false;
}

std::string withoutFocusBorders(const Screen& screen) {
  static const std::pair<std::string, std::string> kSingle[] = {{"╔", "┌"}, {"╗", "┐"}, {"╚", "└"},
                                                                {"╝", "┘"}, {"═", "─"}, {"║", "│"}};
  std::string text = screen.all();
  for (const auto& [from, to] : kSingle) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
      text.replace(pos, from.size(), to);
      pos += to.size();
    }
  }
  return text;
}

}  // namespace varnello::e2e
