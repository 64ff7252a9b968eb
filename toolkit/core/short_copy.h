#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace varnello {

// Copies `count` bytes, at most 64, with a few overlapping moves of fixed size
// and no call: for the short texts (label lines, fields) copied by the million
// in a merge. Reads and writes nothing outside the `count` bytes.
inline void copyShort(void* to, const void* from, std::size_t count) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  const auto move = [&](std::size_t at, auto word) {
    std::memcpy(&word, in + at, sizeof word);
    std::memcpy(out + at, &word, sizeof word);
  };
  struct Block16 {
    std::uint64_t low, high;
  };
  if (count >= 16) {
    for (std::size_t at = 0; at + 16 < count; at += 16) move(at, Block16{});
    move(count - 16, Block16{});
  } else if (count >= 8) {
    move(0, std::uint64_t{});
    move(count - 8, std::uint64_t{});
  } else if (count >= 4) {
    move(0, std::uint32_t{});
    move(count - 4, std::uint32_t{});
  } else if (count > 0) {
    out[0] = in[0];
    out[count / 2] = in[count / 2];
    out[count - 1] = in[count - 1];
  }
}

}  // namespace varnello
