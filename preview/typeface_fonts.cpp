#include "preview/typeface_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <stdexcept>

#include "preview/outline_font.h"

namespace varnello {

PrinterFace printerFace(const PrintMode& mode) {
  if (!mode.letterQuality) return PrinterFace::Draft;
  return static_cast<PrinterFace>(static_cast<int>(mode.typeface) + 1);
}

const char* printerFaceName(PrinterFace face) {
  if (face == PrinterFace::Draft) return "Draft";
  return typefaceName(static_cast<Typeface>(static_cast<int>(face) - 1));
}

const char* fontFamilyFor(PrinterFace face) {
  switch (face) {
    case PrinterFace::Draft: return "DejaVu Sans Mono";   // fonts-dejavu-core
    case PrinterFace::Roman: return "Liberation Serif";   // fonts-liberation
    case PrinterFace::SansSerif: return "Liberation Sans";
    case PrinterFace::Courier: return "FreeMono";         // fonts-freefont-ttf
    case PrinterFace::Prestige: return "Liberation Mono";
    case PrinterFace::Script: return "Z003";              // fonts-urw-base35
    case PrinterFace::OcrB: return "OCR B";               // fonts-ocr-b
    case PrinterFace::OcrA: return "OCRA";                // fonts-ocr-a
  }
  return "DejaVu Sans Mono";
}

TypefaceFonts::~TypefaceFonts() {
  for (Found& found : faces_)
    if (found.face != nullptr) cairo_font_face_destroy(found.face);
  if (caption_.face != nullptr) cairo_font_face_destroy(caption_.face);
}

TypefaceFonts::Found TypefaceFonts::find(const char* family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) throw std::runtime_error(std::string("no font for ") + family);

  Found found;
  FcChar8* name = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
    found.family = reinterpret_cast<const char*>(name);
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  if (bold && weight < FC_WEIGHT_BOLD) {
    FcPatternDel(match, FC_EMBOLDEN);
    FcPatternAddBool(match, FC_EMBOLDEN, FcTrue);
  }
  found.slanted = italic && slant == FC_SLANT_ROMAN;
  FcChar8* format = nullptr;
  const bool cff = FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                   std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0;
  found.face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  if (cairo_font_face_status(found.face) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot use the font ") + family);
  if (cff && use_ == FontUse::Pdf) {
    cairo_font_face_t* outlines = outlineFontFace(found.face);
    cairo_font_face_destroy(found.face);
    found.face = outlines;
  }
  return found;
}

TypefaceFonts::Font TypefaceFonts::font(PrinterFace face, bool bold, bool italic) {
  Found& found = faces_[static_cast<std::size_t>(face) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0)];
  if (found.face == nullptr) found = find(fontFamilyFor(face), bold, italic);
  return {found.face, found.slanted};
}

const std::string& TypefaceFonts::familyFound(PrinterFace face) {
  font(face, false, false);
  return faces_[static_cast<std::size_t>(face) * 4].family;
}

cairo_font_face_t* TypefaceFonts::captionFace() {
  if (caption_.face == nullptr) caption_ = find("DejaVu Sans", false, false);
  return caption_.face;
}

}  // namespace varnello
