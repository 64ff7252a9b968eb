/*
 * Wraps a FreeType font face in a cairo user font whose glyphs are painted as filled paths.
 * outlineFontFace() hangs the real face on the new one; init() takes it from there and hangs a
 * scaled real font on the user's scaled font, where the other two callbacks fetch it. cairo runs
 * init() first for a scaled font, so they can count on it. What is measured at OutlineSize is
 * divided by it again, since a user font works in units of one em.
 */
#include "preview/outline_font.h"

#include <cairo-ft.h>

namespace varnello {

namespace {

// cairo tells user data keys apart by address, so these must be two objects; their contents do not
// matter.
const cairo_user_data_key_t RealFaceKey{};
const cairo_user_data_key_t RealFontKey{};

// The outlines are taken at 1000 units an em, so that FreeType's steps of
// 1/64 stay far below what shows.
constexpr double OutlineSize = 1000;

void destroyFace(void* face) { cairo_font_face_destroy(static_cast<cairo_font_face_t*>(face)); }
void destroyFont(void* font) { cairo_scaled_font_destroy(static_cast<cairo_scaled_font_t*>(font)); }

// Shared by init() and renderGlyph(), so that advances and outlines agree, neither rounded to a
// pixel grid. The caller destroys the result.
cairo_font_options_t* unhinted() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  return options;
}

cairo_scaled_font_t* realFont(cairo_scaled_font_t* scaled) {
  return static_cast<cairo_scaled_font_t*>(cairo_scaled_font_get_user_data(scaled, &RealFontKey));
}

cairo_status_t init(cairo_scaled_font_t* scaled, cairo_t*, cairo_font_extents_t* extents) {
  auto* real = static_cast<cairo_font_face_t*>(
      cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(scaled), &RealFaceKey));
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, OutlineSize, OutlineSize);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = unhinted();
  cairo_scaled_font_t* font = cairo_scaled_font_create(real, &size, &identity, options);
  cairo_font_options_destroy(options);
  // cairo reports failure through an error object rather than null, hence the status test.
  const cairo_status_t status = cairo_scaled_font_status(font);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(font);
    return status;
  }
  cairo_font_extents_t real_extents;
  cairo_scaled_font_extents(font, &real_extents);
  // An ascent of 800 units becomes 0.8 em.
  extents->ascent = real_extents.ascent / OutlineSize;
  extents->descent = real_extents.descent / OutlineSize;
  extents->height = real_extents.height / OutlineSize;
  extents->max_x_advance = real_extents.max_x_advance / OutlineSize;
  extents->max_y_advance = real_extents.max_y_advance / OutlineSize;
  return cairo_scaled_font_set_user_data(scaled, &RealFontKey, font, destroyFont);
}

// A character the face lacks gets index 0, the missing glyph, and still counts as success. After a
// null face there is no lock to release.
cairo_status_t unicodeToGlyph(cairo_scaled_font_t* scaled, unsigned long unicode, unsigned long* glyph) {
  cairo_scaled_font_t* font = realFont(scaled);
  FT_Face face = cairo_ft_scaled_font_lock_face(font);
  if (face == nullptr) return CAIRO_STATUS_USER_FONT_ERROR;
  *glyph = FT_Get_Char_Index(face, unicode);
  cairo_ft_scaled_font_unlock_face(font);
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t renderGlyph(cairo_scaled_font_t* scaled, unsigned long glyph, cairo_t* cr,
                           cairo_text_extents_t* extents) {
  cairo_scaled_font_t* font = realFont(scaled);
  cairo_glyph_t outline{glyph, 0, 0};
  cairo_text_extents_t real_extents;
  cairo_scaled_font_glyph_extents(font, &outline, 1, &real_extents);
  extents->x_advance = real_extents.x_advance / OutlineSize;
  extents->y_advance = real_extents.y_advance / OutlineSize;
  // With the scale at 1/1000, a path drawn at size 1000 comes out one em high, in step with the
  // advances above.
  cairo_scale(cr, 1 / OutlineSize, 1 / OutlineSize);
  cairo_set_font_face(cr, cairo_scaled_font_get_font_face(font));
  cairo_set_font_size(cr, OutlineSize);
  cairo_font_options_t* options = unhinted();
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_glyph_path(cr, &outline, 1);
  cairo_fill(cr);
  return cairo_status(cr);
}

}  // namespace

cairo_font_face_t* outlineFontFace(cairo_font_face_t* face) {
  cairo_font_face_t* outlines = cairo_user_font_face_create();
  cairo_user_font_face_set_init_func(outlines, init);
  cairo_user_font_face_set_unicode_to_glyph_func(outlines, unicodeToGlyph);
  cairo_user_font_face_set_render_glyph_func(outlines, renderGlyph);
  // This reference belongs to the user data and goes with `outlines`; the caller keeps its own. If
  // attaching fails, destroyFace() will not run, so it is dropped by hand.
  cairo_font_face_reference(face);
  if (cairo_font_face_set_user_data(outlines, &RealFaceKey, face, destroyFace) != CAIRO_STATUS_SUCCESS)
    cairo_font_face_destroy(face);
  return outlines;
}

}  // namespace varnello
