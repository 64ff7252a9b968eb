#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnello {

// The number of copies typed in TxtHowMany: at most 4 characters, not empty,
// and a number that rounds (halves to even) to 1 to 9999. std::nullopt when
// the text is refused.
std::optional<std::int16_t> CopyCountOf(std::string_view text);

}  // namespace varnello
