#pragma once

namespace varnello {

// A rectangle of character cells. For a control, Top and Left count from the
// first cell inside its container's border; for a window, from the screen.
struct Rect {
  int top = 0;
  int left = 0;
  int height = 1;
  int width = 1;

  bool contains(int row, int col) const {
    return row >= top && row < top + height && col >= left && col < left + width;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace varnello
