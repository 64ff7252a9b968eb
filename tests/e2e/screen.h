#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnello::e2e {

// One cell as tmux shows it: its character (UTF-8) and the attributes that
// make focus and selection visible without colours.
struct ScreenCell {
  std::string ch = " ";
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool dim = false;
  // Drawn from the terminal's line-drawing set; `ch` is what it looks like.
  bool lineDrawing = false;
  int fg = -1;  // 0-255, -1 for the terminal's default
  int bg = -1;
  // A direct colour, 0xRRGGBB (fg and bg are -1 then); -1 for none.
  int fgRgb = -1;
  int bgRgb = -1;
};

struct CellPos {
  int row = 0;
  int col = 0;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

// The pane's cells, read from `tmux capture-pane -p -e -N`.
class Screen {
 public:
  Screen() = default;
  // `captured` is the output of capture-pane with escape sequences.
  static Screen parse(const std::string& captured, int cols);

  int rows() const { return static_cast<int>(cells_.size()); }
  const ScreenCell& at(int row, int col) const;
  // The characters of a row from `col`, `width` cells (to the end when -1).
  std::string text(int row, int col = 0, int width = -1) const;
  // All rows, each ending in a newline: what a failing check prints.
  std::string all() const;
  bool contains(const std::string& text) const;
  // The first cell at which `text` starts, in row order.
  std::optional<CellPos> find(const std::string& text) const;

  // Whether a message box shows `text`: its words start at some cell and go
  // on, wrapped, on the rows below at the same column up to the box border.
  bool showsMessage(const std::string& text) const;
  // The middle cell of a message box button "< Caption >".
  std::optional<CellPos> button(const std::string& caption) const;

  friend bool operator==(const Screen& a, const Screen& b) { return a.all() == b.all(); }

 private:
  std::vector<std::vector<ScreenCell>> cells_;
  int cols_ = 0;
};

}  // namespace varnello::e2e
