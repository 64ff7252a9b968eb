#pragma once

#include <cairo.h>

namespace varnello {

// A font face that draws the glyphs of `face`, one of cairo's FreeType
// faces, as filled outlines. In a PDF cairo embeds it as a Type 3 font of
// paths, its text still mapped to Unicode: the way for fonts whose own
// embedding cairo does not do soundly (its subsetting of CFF outlines
// leaves a PDF damaged for OCR-B). Returns a new reference.
cairo_font_face_t* outlineFontFace(cairo_font_face_t* face);

}  // namespace varnello
