#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/forms/color.h"

namespace varnello {

enum CellAttr : std::uint8_t {
  AttrNone = 0,
  AttrBold = 1,
  AttrReverse = 2,
  AttrUnderline = 4,
  // Where a text box takes text: a terminal without colours marks it.
  AttrField = 8,
};

// One cell of the screen: a byte of the PC character set and its colours.
struct Cell {
  std::uint8_t ch = ' ';
  Color fg = Color::LightGrey;
  Color bg = Color::Black;
  std::uint8_t attrs = AttrNone;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorPos {
  int row = 0;
  int col = 0;
  friend bool operator==(const CursorPos&, const CursorPos&) = default;
};

// The 80x25 screen as the painter leaves it.
class CellGrid {
 public:
  static constexpr int Rows = 25;
  static constexpr int Cols = 80;

  Cell& at(int row, int col) { return cells_[row * Cols + col]; }
  const Cell& at(int row, int col) const { return cells_[row * Cols + col]; }
  void clear(Cell fill = Cell{});
  // Where the terminal cursor stands, none when it is hidden.
  std::optional<CursorPos> cursor;

  // A row as UTF-8, each byte shown as its Unicode character.
  std::string rowText(int row) const;
  friend bool operator==(const CellGrid&, const CellGrid&) = default;

 private:
  std::array<Cell, Rows * Cols> cells_{};
};

}  // namespace varnello
