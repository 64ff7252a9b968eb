#pragma once

#include <cstdint>

namespace varnello {

// Distances on the printer in 1/360 inch, the finest step ESC/P moves in:
// 10 cpi is 36 units a character, a line of 6 lines per inch is 60.
inline constexpr int UnitsPerInch = 360;

enum class Pitch : std::uint8_t { Pica, Elite, Micron };  // 10, 12 and 15 cpi

// The typefaces ESC "k" n selects, by n. They print only in letter quality;
// draft has a face of its own.
enum class Typeface : std::uint8_t {
  Roman = 0,
  SansSerif = 1,
  Courier = 2,
  Prestige = 3,
  Script = 4,
  OcrB = 5,
  OcrA = 6,
};
inline constexpr int TypefaceCount = 7;

// ESC "t": the italic table repeats 32-127 in italics above 160; the graphics
// table is the PC character set, code page 850 as the printer is set up for
// label text.
enum class CharacterTable : std::uint8_t { Italic, Graphics };

// Everything that decides how a character looks and how much room it takes.
struct PrintMode {
  Pitch pitch = Pitch::Pica;
  bool condensed = false;       // SI, ESC SI; DC2 ends it
  bool doubleWide = false;      // ESC "W" 1
  bool doubleWideLine = false;  // SO, ESC SO: to the end of the line
  bool doubleHigh = false;      // ESC "w" 1
  bool emphasized = false;      // ESC "E"
  bool doubleStrike = false;    // ESC "G"
  bool underline = false;       // ESC "-" 1
  bool italic = false;          // ESC "4"
  bool letterQuality = false;   // ESC "x" 1; draft at power-on
  Typeface typeface = Typeface::Roman;
  CharacterTable table = CharacterTable::Graphics;
  int extraSpace = 0;  // ESC SP n, in units, added to every character
  friend bool operator==(const PrintMode&, const PrintMode&) = default;
};

// The width of one character cell in this mode. Condensed makes 10 cpi
// 17.14 cpi and 12 cpi 20 cpi; at 15 cpi the printer has no condensed form.
inline int characterWidth(const PrintMode& mode) {
  int width = 36;
  switch (mode.pitch) {
    case Pitch::Pica:
      width = mode.condensed ? 21 : 36;
      break;
    case Pitch::Elite:
      width = mode.condensed ? 18 : 30;
      break;
    case Pitch::Micron:
      width = 24;
      break;
  }
  width += mode.extraSpace;
  return mode.doubleWide || mode.doubleWideLine ? 2 * width : width;
}

// What the print head covers of a line: 24 pins at 1/180 inch; twice that
// for double height, which grows downwards over the next line.
inline int characterHeight(const PrintMode& mode) { return mode.doubleHigh ? 96 : 48; }

const char* typefaceName(Typeface face);

}  // namespace varnello
