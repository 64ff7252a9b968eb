/*
 * Clears one reused grid, paints the desktop into it and presents it.
 */
#include "toolkit/backends/backend.h"

#include "toolkit/paint/painter.h"

namespace varnello {

void Backend::show(const Desktop& desktop) {
  grid_.clear();
  paintDesktop(desktop, grid_);
  present(grid_);
}

}  // namespace varnello
