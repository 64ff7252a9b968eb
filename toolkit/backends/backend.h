#pragma once

#include "toolkit/forms/screen.h"
#include "toolkit/paint/cell_grid.h"

namespace varnello {

// A screen that shows the desktop by painting it into a cell grid and
// presenting the grid: the terminal, or the headless back end of the tests.
class Backend : public Screen {
 public:
  void show(const Desktop& desktop) final;
  // Shows a painted frame.
  virtual void present(const CellGrid& grid) = 0;

 private:
  CellGrid grid_;
};

}  // namespace varnello
