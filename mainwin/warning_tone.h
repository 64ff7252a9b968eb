#pragma once

namespace varnello {

// The tone sounded before a message that asks the user to put something right.
inline constexpr double WarningToneHz = 600;
inline constexpr double WarningToneTicks = 0.9;

}  // namespace varnello
