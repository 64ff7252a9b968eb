#pragma once

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "preview/stream_reader.h"

namespace varnello {

// Keeps every printed line, as the printer printed them.
class RecordedLines : public PrintedLineSink {
 public:
  void printLine(std::span<const PrintedCharacter> line) override {
    lines.emplace_back(line.begin(), line.end());
    characters.insert(characters.end(), line.begin(), line.end());
  }
  std::vector<std::vector<PrintedCharacter>> lines;
  std::vector<PrintedCharacter> characters;
};

// A table case's name as a test name: its words run together.
inline std::string testName(const char* name) {
  std::string out;
  bool upper = true;
  for (const char* c = name; *c != 0; ++c) {
    const unsigned char ch = static_cast<unsigned char>(*c);
    if (std::isalnum(ch)) {
      out += upper ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
      upper = false;
    } else {
      upper = true;
    }
  }
  return out;
}

struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return testName(info.param.name);
  }
};

inline std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bytes for a failure message, each as two hex digits.
inline std::string shownBytes(std::string_view text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

inline const std::string SetUpSequence = bytes({27, 108, 10});
inline const std::string Crlf = "\r\n";

inline std::string labelLine(std::string text) {
  text.resize(40, ' ');
  return text + Crlf;
}

// The worked standard label with both options on: "12 OAK ST" and the zero
// byte the filter left of the full stop, four lines of 40 spaces, the empty
// line; 215 bytes.
inline std::string workedStandardLabel(int copies = 1) {
  std::string copy = labelLine(bytes({49, 50, 32, 79, 65, 75, 32, 83, 84, 0}));
  for (int i = 0; i < 4; ++i) copy += labelLine("");
  copy += Crlf;
  std::string out = SetUpSequence;
  for (int i = 0; i < copies; ++i) out += copy;
  return out;
}

inline const std::vector<std::string> FromLines = {"Ann Smith", "12 Mill Lane", "Hove",
                                                   "East Sussex", "BN3 1AA"};
inline const std::vector<std::string> ToLines = {"Bob Jones", "Flat 4", "3 Quay Road", "Whitby",
                                                 "YO21 1BX"};

// The worked two-part label with skips 3 and 3: 447 bytes, 18 lines.
inline std::string workedTwoPartLabel(int copies = 1) {
  std::string copy;
  for (const std::string& line : FromLines) copy += labelLine(line);
  for (int i = 0; i < 4; ++i) copy += " \r\n";
  for (const std::string& line : ToLines) copy += labelLine(line);
  for (int i = 0; i < 4; ++i) copy += " \r\n";
  std::string out = SetUpSequence;
  for (int i = 0; i < copies; ++i) out += copy;
  return out;
}

// What one press of "Set Font " sends for each of the sixteen options.
struct FontPress {
  const char* option;
  std::string bytes;
};
inline const std::vector<FontPress> FontPresses = {
    {"Letter Quality", bytes({7, 27, 'x', 1})}, {"Courier", bytes({7, 27, 'k', 0})},
    {"Sans Serif", bytes({7, 27, 'k', 1})},     {"Prestige", bytes({7, 27, 'k', 2})},
    {"Script", bytes({7, 27, 'k', 4})},         {"Bold", bytes({7, 27, 'k', 6})},
    {"Pica", bytes({7, 27, 'P'})},              {"Elite", bytes({7, 27, 'M'})},
    {"Compressed", bytes({7, 27, 15})},         {"Double High", bytes({7, 27, 'w', 1})},
    {"Double Wide", bytes({7, 27, 14, 14})},    {"Emphasized", bytes({7, 27, 'E'})},
    {"Italic", bytes({7, 27, '4'})},            {"Double Strike", bytes({7, 27, 'G'})},
    {"IBM Character Set", bytes({7, 27, 't', 1})}, {"Reset Printer", bytes({7, 27, '@'})},
};

}  // namespace varnello
