#include "storage/skip_settings_file.h"

#include "toolkit/devices/text_file.h"

namespace varnello {

std::pair<std::int16_t, std::int16_t> ReadSkipSettingsFile() {
  TextInput in(SkipSettingsFileName);
  const std::int16_t before = in.readInteger();
  const std::int16_t after = in.readInteger();
  in.close();
  return {before, after};
}

void WriteSkipSettingsFile(std::int16_t before, std::int16_t after) {
  TextOutput out(SkipSettingsFileName);
  out.writeIntegerLine(before);
  out.writeIntegerLine(after);
  out.close();
}

}  // namespace varnello
