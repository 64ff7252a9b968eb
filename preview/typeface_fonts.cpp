/*
 * Finds, through fontconfig, the cairo font faces that stand in for the printer's faces, and keeps
 * them for reuse. A request goes from font to found, which on first use calls find to match a
 * family and make to build the face. Characters missing from that font go through fallbackFor,
 * which picks another font and records the substitution for the legend. Faces and character sets
 * are held as raw references, owned by faces_, fallbacks_ and caption_ and given back in the
 * destructor, so the pointers handed out must not outlive this object.
 */
#include "preview/typeface_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <stdexcept>

#include "preview/outline_font.h"
#include "toolkit/core/utf8.h"

namespace varnello {

// Draft has no typeface, so the letter-quality faces sit one higher than their Typeface values.
// The two enums must keep the same order, as printerFaceName relies on the same shift backwards.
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

// Found has no destructor, and its copies share the same references, so just one copy may be
// released. The pointers are cleared to make a second call on the same object do nothing.
void TypefaceFonts::release(Found& found) {
  if (found.face != nullptr) cairo_font_face_destroy(found.face);
  if (found.characters != nullptr) FcCharSetDestroy(found.characters);
  found.face = nullptr;
  found.characters = nullptr;
}

TypefaceFonts::~TypefaceFonts() {
  for (Found& found : faces_) release(found);
  for (Found& found : fallbacks_) release(found);
  release(caption_);
}

// Asks fontconfig for the nearest font, which may be of another family when the one named is not
// installed. Throws when there is no match or the font cannot be used.
TypefaceFonts::Found TypefaceFonts::find(const char* family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions must come before the match: they apply the configured rules and fill in
  // what the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) throw std::runtime_error(std::string("no font for ") + family);

  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  // The font found is lighter than asked, so it is thickened when drawn. An old value is deleted
  // first, as an added one would land behind it in the list. This has to precede make, which
  // builds the face from the pattern.
  if (bold && weight < FC_WEIGHT_BOLD) {
    FcPatternDel(match, FC_EMBOLDEN);
    FcPatternAddBool(match, FC_EMBOLDEN, FcTrue);
  }
  try {
    Found found = make(match, family, italic);
    FcPatternDestroy(match);
    return found;
  } catch (...) {
    FcPatternDestroy(match);
    throw;
  }
}

// The font of a match, drawn through its outlines in a PDF where it is CFF.
TypefaceFonts::Found TypefaceFonts::make(FcPattern* match, const char* family, bool italic) {
  // The match stays the caller's to destroy. The family name is copied and the character set gets
  // a reference of its own, so the result does not depend on the pattern's strings and sets.
  Found found;
  FcChar8* name = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
    found.family = reinterpret_cast<const char*>(name);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  // Only an upright font needs leaning; an oblique one already slants. A font that states no slant
  // is taken as upright.
  found.slanted = italic && slant == FC_SLANT_ROMAN;
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch)
    found.characters = FcCharSetCopy(characters);
  FcChar8* format = nullptr;
  const bool cff = FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                   std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0;
  found.face = cairo_ft_font_face_create_for_pattern(match);
  if (cairo_font_face_status(found.face) != CAIRO_STATUS_SUCCESS) {
    // Nothing else would free the references already taken, as found is a plain local.
    release(found);
    throw std::runtime_error(std::string("cannot use the font ") + family);
  }
  if (cff && use_ == FontUse::Pdf) {
    cairo_font_face_t* outlines = outlineFontFace(found.face);
    cairo_font_face_destroy(found.face);
    found.face = outlines;
  }
  return found;
}

TypefaceFonts::Found& TypefaceFonts::found(PrinterFace face, bool bold, bool italic) {
  // Four slots a face, bold adding 2 and italic 1: Courier, face 3, in bold italic is slot 15. A
  // slot is filled on first use, and if find throws it stays empty and is tried again next time.
  Found& found = faces_[static_cast<std::size_t>(face) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0)];
  if (found.face == nullptr) found = find(fontFamilyFor(face), bold, italic);
  return found;
}

// Answers from the cheapest source first: the table for characters below 256, then the font's
// character set, then the remembered choices, and only then a search through fontconfig's sorted
// fonts.
int TypefaceFonts::fallbackFor(PrinterFace face, bool bold, bool italic, char32_t ch) {
  Found& own = found(face, bold, italic);
  // Without a character set there is no telling what is missing, so the face's own font is used.
  if (own.characters == nullptr) return -1;
  if (ch < 256) {
    std::uint8_t& known = own.lowCharacters[ch];
    if (known == 0) known = FcCharSetHasChar(own.characters, ch) ? 1 : 2;
    if (known == 1) return -1;
  } else if (FcCharSetHasChar(own.characters, ch)) {
    return -1;
  }
  const int style = static_cast<int>(face) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
  // A remembered -1 counts as an answer too, so a character no font has is not searched for again.
  const auto known = fallbackOf_.find({style, ch});
  if (known != fallbackOf_.end()) return known->second;

  // fontconfig's fallbacks for the face's font, best first.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fontFamilyFor(face)));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Untrimmed, so the list also keeps fonts that add no characters beyond those before them.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  int chosen = -1;
  for (int i = 0; sorted != nullptr && i < sorted->nfont && chosen < 0; ++i) {
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch ||
        !FcCharSetHasChar(characters, ch))
      continue;
    // A font from the sorted list must be merged with the request before it can be used for
    // drawing.
    FcPattern* match = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
    if (match == nullptr) continue;
    Found fallback;
    try {
      fallback = make(match, fontFamilyFor(face), italic);
    } catch (const std::runtime_error&) {
      FcPatternDestroy(match);
      // A font that cannot be used is passed over for the next one that has the character.
      continue;
    }
    FcPatternDestroy(match);
    fallback.style = style;
    // One font of a style, however many characters it stands in for.
    for (std::size_t f = 0; f < fallbacks_.size(); ++f)
      if (fallbacks_[f].style == style && fallbacks_[f].family == fallback.family) {
        chosen = static_cast<int>(f);
        // The same font is already held for this style, so the new references are given back and
        // the old number serves.
        release(fallback);
        break;
      }
    if (chosen < 0) {
      // The list now owns the references. It only grows, so numbers handed out stay valid, while
      // references to its elements may not survive the growth.
      fallbacks_.push_back(fallback);
      chosen = static_cast<int>(fallbacks_.size() - 1);
    }
  }
  // The character sets looked at above belong to this list, so it is freed only after the loop.
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  fallbackOf_[{style, ch}] = chosen;
  if (chosen >= 0) {
    std::u32string& characters = substituted_[{face, fallbacks_[static_cast<std::size_t>(chosen)].family}];
    // Styles are looked up apart but listed together by face and family: a character drawn in
    // regular and in bold arrives here twice and is named once.
    if (characters.find(ch) == std::u32string::npos) characters += ch;
  }
  return chosen;
}

std::string substitutionLine(PrinterFace face, const std::u32string& characters, const std::string& family) {
  std::string line = std::string(printerFaceName(face)) + " lacks";
  for (char32_t ch : characters) {
    line += ' ';
    appendUtf8(line, ch);
  }
  return line + ": drawn in " + family;
}

std::vector<std::string> TypefaceFonts::substitutions() const {
  std::vector<std::string> lines;
  for (const auto& [key, characters] : substituted_)
    lines.push_back(substitutionLine(key.first, characters, key.second));
  return lines;
}

// Takes a number returned by fallbackFor; -1 must be sorted out by the caller, as it is no index.
TypefaceFonts::Font TypefaceFonts::fallbackFont(int fallback) {
  const Found& found = fallbacks_[static_cast<std::size_t>(fallback)];
  return {found.face, found.slanted};
}

TypefaceFonts::Font TypefaceFonts::font(PrinterFace face, bool bold, bool italic) {
  const Found& own = found(face, bold, italic);
  return {own.face, own.slanted};
}

const std::string& TypefaceFonts::familyFound(PrinterFace face) {
  // Called only to have the regular slot filled before its family is read.
  font(face, false, false);
  return faces_[static_cast<std::size_t>(face) * 4].family;
}

cairo_font_face_t* TypefaceFonts::captionFace() {
  if (caption_.face == nullptr) caption_ = find("DejaVu Sans", false, false);
  return caption_.face;
}

}  // namespace varnello
