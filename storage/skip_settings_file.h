#pragma once

#include <cstdint>
#include <utility>

namespace varnello {

// VRNO.INI in the current directory: two integer lines, SkipBefore then
// SkipAfter, each a blank or "-", the digits, a blank and CR LF. Lines that end
// in LF alone, as Linux editors save them, read alike.
inline constexpr const char* SkipSettingsFileName = "VRNO.INI";

// The first two numbers of the file, before and after. Throws Error: 53 when
// there is no file, 62 when it ends before the second number, 6 for a number
// outside -32768..32767 or an item far longer than any number, 13 for an item
// that is no number, 54 when the file is no regular file, or the number of a
// failed open or read.
std::pair<std::int16_t, std::int16_t> ReadSkipSettingsFile();

// Creates or replaces the file whole with both values; the old file stays as
// it was when the write fails (Error with the file error number).
void WriteSkipSettingsFile(std::int16_t before, std::int16_t after);

}  // namespace varnello
