#include "storage/skip_settings_file.h"

#include "toolkit/devices/text_file.h"

namespace varnello {

namespace {

// The bytes one number may take with the blanks around it. A value in range
// needs at most eight ("-32768 " and a line end); more is no number a person
// wrote, and reading on could take the whole disk.
constexpr std::size_t ItemLimit = 64;

}  // namespace

std::pair<std::int16_t, std::int16_t> ReadSkipSettingsFile() {
  TextInput in(SkipSettingsFileName);
  const std::int16_t before = in.readInteger(ItemLimit);
  const std::int16_t after = in.readInteger(ItemLimit);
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
