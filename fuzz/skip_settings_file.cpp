// The settings reader: any VRNO.INI a user or another program left behind.
#include "storage/skip_settings_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

using fuzz::require;

// The decimal digits of a value, without sign or leading zeros.
std::string magnitudeDigits(std::int16_t value) { return std::to_string(std::abs(int{value})); }

std::string writtenLine(std::int16_t value) {
  return (value < 0 ? "-" : " ") + magnitudeDigits(value) + " \r\n";
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  varnello::fuzz::enterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzz::putFile(SkipSettingsFileName, input);

  std::pair<std::int16_t, std::int16_t> values;
  try {
    values = ReadSkipSettingsFile();
  } catch (const Error& e) {
    // The file exists and is readable: only its content can fail the load.
    require(e.number() == err::InputPastEndOfFile || e.number() == err::TypeMismatch ||
                e.number() == err::Overflow,
            "a refused file fails as too short, no number or out of range");
    return 0;
  }
  const auto [before, after] = values;
  require(input.find(magnitudeDigits(before)) != std::string_view::npos &&
              input.find(magnitudeDigits(after)) != std::string_view::npos,
          "each value read is written in the file");

  // The values read are saved in the written form and read back unchanged.
  WriteSkipSettingsFile(before, after);
  require(fuzz::fileBytes(SkipSettingsFileName) == writtenLine(before) + writtenLine(after),
          "the file written is two lines of blank or minus, digits, blank, CR LF");
  require(ReadSkipSettingsFile() == values, "saved settings read back as they were");
  return 0;
}
