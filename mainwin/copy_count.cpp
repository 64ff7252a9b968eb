#include "mainwin/copy_count.h"

#include "toolkit/core/text_number.h"

namespace varnello {

namespace {
constexpr std::size_t MaxCountLength = 4;
constexpr std::int16_t MinCopies = 1;
constexpr std::int16_t MaxCopies = 9999;
}  // namespace

std::optional<std::int16_t> CopyCountOf(std::string_view text) {
  if (text.empty() || text.size() > MaxCountLength) return std::nullopt;
  // A number beyond 16 bits has no count at all; it is refused like any other
  // out of range.
  std::optional<std::int16_t> count = Int16OfText(text);
  if (!count || *count < MinCopies || *count > MaxCopies) return std::nullopt;
  return count;
}

}  // namespace varnello
