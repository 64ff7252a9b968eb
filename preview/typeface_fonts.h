#pragma once

#include <cairo.h>

#include <array>
#include <string>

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

 private:
  struct Found {
    cairo_font_face_t* face = nullptr;
    std::string family;
    bool slanted = false;
  };
  Found find(const char* family, bool bold, bool italic);

  FontUse use_;
  std::array<Found, PrinterFaceCount * 4> faces_{};
  Found caption_;
};

}  // namespace varnello
