#pragma once

#include <string>
#include <string_view>

namespace varnello {

// Why the `--printer` target `preview:PICTURE` cannot draw PICTURE: its name
// must say PDF or PNG (or text). "" when it can, and for every other target.
std::string previewTargetProblem(std::string_view target);

}  // namespace varnello
