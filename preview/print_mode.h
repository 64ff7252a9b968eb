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

// What the print head covers of a line: 24 pins at 1/180 inch, the baseline
// 40 units below the line's top. Double height doubles a character from its
// baseline up, over the line above.
inline constexpr int HeadHeight = 48;
inline constexpr int BaselineDrop = 40;
inline int characterHeight(const PrintMode& mode) { return mode.doubleHigh ? 2 * HeadHeight : HeadHeight; }

// The printers a stream may be meant for. They read a few things apart: a
// 9-pin printer ends SO's double width at CR, moves ESC J and ESC 3 in
// 1/216 inch and ESC A in 1/72, and prints condensed at full width in double
// height; a 24-pin ESC/P 2 printer keeps SO across CR, moves in 1/180 and
// 1/60 inch and condenses double height too.
enum class PrinterModel : std::uint8_t { Pin24, Pin9 };

// "24-pin ESC/P 2"
const char* printerModelName(PrinterModel model);

const char* typefaceName(Typeface face);

}  // namespace varnello
