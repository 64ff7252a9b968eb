#pragma once

#include <array>
#include <cstdint>

namespace varnello {

// The upper case of printed labels in code page 850: a to z, and 32 high bytes
// to their capitals there (152, 166 and 167, which have none, to plain Y, A
// and O). Every other byte, 0 included, maps to itself.
constexpr std::array<std::uint8_t, 256> makeUpperCaseTable() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b)
    table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b - 32);
  constexpr std::uint8_t high[][2] = {
      {129, 154}, {130, 144}, {131, 182}, {132, 142}, {133, 183}, {134, 143}, {135, 128},
      {136, 210}, {137, 211}, {138, 212}, {139, 216}, {140, 215}, {141, 222}, {145, 146},
      {147, 226}, {148, 153}, {149, 227}, {150, 234}, {151, 235}, {152, 89},  {155, 157},
      {160, 181}, {161, 214}, {162, 224}, {163, 233}, {164, 165}, {166, 65},  {167, 79},
      {198, 199}, {228, 229}, {231, 232}, {236, 237},
  };
  for (const auto& pair : high) table[pair[0]] = pair[1];
  return table;
}

inline constexpr std::array<std::uint8_t, 256> UpperCaseTable = makeUpperCaseTable();

inline char upperCase(char c) {
  return static_cast<char>(UpperCaseTable[static_cast<std::uint8_t>(c)]);
}

}  // namespace varnello
