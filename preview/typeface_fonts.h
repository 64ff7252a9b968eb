#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "preview/print_mode.h"

namespace varnello {

// The printer's faces: draft, or in letter quality the typeface selected.
enum class PrinterFace : std::uint8_t { Draft, Roman, SansSerif, Courier, Prestige, Script, OcrB, OcrA };
inline constexpr int PrinterFaceCount = 8;

PrinterFace printerFace(const PrintMode& mode);
const char* printerFaceName(PrinterFace face);
// The font family that stands for a face on screen and paper, from Debian's
// font packages (installed by tools/setup.sh).
const char* fontFamilyFor(PrinterFace face);

// What the fonts draw: an image, or a PDF, into which each font must embed
// soundly.
enum class FontUse : std::uint8_t { Image, Pdf };

// "OCR-A lacks É à ç: drawn in DejaVu Sans"
std::string substitutionLine(PrinterFace face, const std::u32string& characters, const std::string& family);

// Real fonts for the printer's faces, found through fontconfig, each in
// regular, bold (emphasized, double strike) and italic. A bold the font has
// not is made by fontconfig's emboldening, an italic by leaning it. For a
// PDF, a font of CFF outlines is drawn through its outlines (see
// outline_font.h).
class TypefaceFonts {
 public:
  explicit TypefaceFonts(FontUse use = FontUse::Image) : use_(use) {}
  ~TypefaceFonts();
  TypefaceFonts(const TypefaceFonts&) = delete;
  TypefaceFonts& operator=(const TypefaceFonts&) = delete;

  struct Font {
    cairo_font_face_t* face;
    bool slant;  // italic asked of a font that has none: lean it when drawing
  };
  Font font(PrinterFace face, bool bold, bool italic);
  // The family fontconfig found for the face: what the legend names.
  const std::string& familyFound(PrinterFace face);
  // The face of the legend and captions.
  cairo_font_face_t* captionFace();

  // A character the face's font lacks is drawn from the first of
  // fontconfig's fallbacks for that font that has it: its number here, or
  // -1 where the face's own font has it (or no font has).
  int fallbackFor(PrinterFace face, bool bold, bool italic, char32_t ch);
  Font fallbackFont(int fallback);
  // Each face's characters drawn from another font so far, a line for each
  // face and font: "OCR-A lacks É à ç: drawn in DejaVu Sans".
  std::vector<std::string> substitutions() const;
  const std::string& fallbackFamily(int fallback) const { return fallbacks_[static_cast<std::size_t>(fallback)].family; }

 private:
  struct Found {
    cairo_font_face_t* face = nullptr;
    std::string family;
    bool slanted = false;
    FcCharSet* characters = nullptr;
    std::array<std::uint8_t, 256> lowCharacters{};  // 0 not looked up, 1 has, 2 lacks
    int style = -1;  // of a fallback: the face and style it stands in for
  };
  Found find(const char* family, bool bold, bool italic);
  Found& found(PrinterFace face, bool bold, bool italic);
  Found make(FcPattern* match, const char* family, bool italic);
  static void release(Found& found);

  FontUse use_;
  std::array<Found, PrinterFaceCount * 4> faces_{};
  Found caption_;
  std::vector<Found> fallbacks_;
  std::map<std::pair<int, char32_t>, int> fallbackOf_;  // (face and style, character)
  // (face, fallback family) -> the characters, in the order first drawn
  std::map<std::pair<PrinterFace, std::string>, std::u32string> substituted_;
};

}  // namespace varnello
