#pragma once

#include <string>
#include <vector>

namespace varnello {

// Words of `text` wrapped into lines of at most `width` cells (a byte is a
// cell); a line break in `text` starts a new paragraph. Used by the screen's
// boxes and captions and by the command line's help.
std::vector<std::string> wordWrap(const std::string& text, int width);

}  // namespace varnello
