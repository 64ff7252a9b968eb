#pragma once

#include "toolkit/forms/desktop.h"
#include "toolkit/paint/cell_grid.h"

namespace varnello {

// Draws the visible window, then the progress line and the open message box
// over it, into the grid. Reads the model only.
void paintDesktop(const Desktop& desktop, CellGrid& grid);

}  // namespace varnello
