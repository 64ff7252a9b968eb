#pragma once

#include <cstdint>
#include <string>

namespace varnello {

// The blank-line counts of two-part labels, kept in VRNO.INI. Both are 0 until
// the settings are loaded.
struct SkipSettings {
  std::int16_t SkipBefore = 0;
  std::int16_t SkipAfter = 0;
  // 1 once the file was read or replaced by the defaults.
  std::int16_t SettingsLoaded = 0;
};

// How a skip value is shown in its box: "3", "12", "-4", "0".
std::string SkipValueText(std::int16_t value);

}  // namespace varnello
