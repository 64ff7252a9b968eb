#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/layout_cells.h"
#include "tests/e2e/screen.h"
#include "tests/e2e/tmux_session.h"

namespace varnello::e2e {

// What a window's controls show, read back from the screen at the cells of
// the layout table.

// The text a text box shows, without the blanks on its right.
std::string shownText(const Screen& screen, const LayoutCells& cells, std::string_view name);
// A command button's caption as drawn (no "&"), without surrounding blanks.
std::string buttonCaption(const Screen& screen, const LayoutCells& cells, std::string_view name);
// The caption drawn after an option's or check box's mark.
std::string choiceCaption(const Screen& screen, const LayoutCells& cells, std::string_view name);
bool isSelected(const Screen& screen, const LayoutCells& cells, std::string_view name);
bool isTicked(const Screen& screen, const LayoutCells& cells, std::string_view name);
// The entries the file list shows, top to bottom.
std::vector<std::string> listEntries(const Screen& screen, const LayoutCells& cells,
                                     std::string_view name);
// Whether the control shows the focus: a doubled border for bordered
// controls, the reversed caption of an option or check box, the cursor in a
// one-row text box.
bool showsFocus(const Screen& screen, const TmuxSession::Cursor& cursor, const LayoutCells& cells,
                std::string_view name);
// The screen's text with doubled borders drawn single, so that two screens
// that differ only in where the focus is compare equal.
std::string withoutFocusBorders(const Screen& screen);

}  // namespace varnello::e2e
