#pragma once

#include <span>

#include "toolkit/forms/layout.h"
#include "toolkit/forms/rect.h"

namespace varnello {

// The main window on the screen, border included.
inline constexpr Rect MainWindowRect{0, 0, 25, 80};
inline constexpr const char* MainWindowCaption = "Varnello";

// Every control of the main window, one row each, containers first.
std::span<const LayoutRow> mainWindowLayout();

}  // namespace varnello
