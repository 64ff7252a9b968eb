/*
 * Writes a skip value as decimal text, without padding or a plus sign.
 */
#include "storage/skip_settings.h"

namespace varnello {

std::string SkipValueText(std::int16_t value) { return std::to_string(value); }

}  // namespace varnello
