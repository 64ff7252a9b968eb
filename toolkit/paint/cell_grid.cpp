/*
 * Resets the screen to one fill cell with the cursor hidden, and converts a row's code page bytes
 * to UTF-8.
 */
#include "toolkit/paint/cell_grid.h"

#include "toolkit/core/cp850.h"
#include "toolkit/core/utf8.h"

namespace varnello {

void CellGrid::clear(Cell fill) {
  cells_.fill(fill);
  cursor.reset();
}

std::string CellGrid::rowText(int row) const {
  std::string out;
  out.reserve(Cols);
  for (int col = 0; col < Cols; ++col) appendUtf8(out, cp850ToUnicode(at(row, col).ch));
  return out;
}

}  // namespace varnello
