/*
 * Paints one page of a printout with cairo: the legend and ruler on top, below them the label
 * stock with the characters printed on it. paintPage() sets the order, as later layers cover
 * earlier ones, and moves the origin below the legend before the stock is drawn. Characters and
 * labels keep their places in the whole printout, so the painters of the stock and the print
 * subtract `top`, the position of the page's first row. pageSize() gives the dimensions that
 * paintPage() draws to, and the Ruler object carries its picture from one page to the next.
 */
#include "preview/page_painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "preview/stream_reader.h"
#include "toolkit/core/utf8.h"

namespace varnello {

namespace {

constexpr double Inch = UnitsPerInch;
constexpr double HoleSpacing = 0.5 * Inch;
constexpr double HoleRadius = 0.07 * Inch;
constexpr double CornerRadius = 0.06 * Inch;
constexpr double LegendSize = 32;  // 6.4 pt
constexpr double LegendLine = 38;

struct Rgb {
  double r, g, b;
};
constexpr Rgb Platen{0.82, 0.83, 0.85};
constexpr Rgb Paper{1.0, 1.0, 1.0};
constexpr Rgb LabelFace{1.0, 0.995, 0.965};
constexpr Rgb Outline{0.62, 0.62, 0.6};
constexpr Rgb Trouble{0.84, 0.1, 0.1};
constexpr Rgb Ink{0.08, 0.08, 0.12};
constexpr Rgb Caption{0.25, 0.25, 0.3};

void colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Leaves a closed path for the caller to fill or stroke. The arcs run clockwise from the top right
// corner, and cairo joins each to the one before with a straight side. The new sub-path keeps the
// first arc from being joined to an earlier point. `r` should not exceed half the shorter side.
void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The em of a character's font: its cell of 10 cpi at 6 lines per inch
// holds a 11 pt face; the print head makes it narrower or wider with the
// pitch and twice as tall, from the same baseline, in double height.
constexpr double EmHeight = 56;

// All that decides which cairo font and matrix a character needs; neighbours with equal keys can
// share a run.
struct FontKey {
  PrinterFace face;
  bool bold;
  bool italic;
  int width;
  bool tall;
  int fallback;  // the font standing in for the face's, or -1
  friend bool operator==(const FontKey&, const FontKey&) = default;
};

// The fallback depends on the glyph, so two characters of the same mode can have different keys.
// Emphasized and double strike both come out as bold.
FontKey fontKey(const PrintedCharacter& c, TypefaceFonts& fonts) {
  FontKey key{printerFace(c.mode), c.mode.emphasized || c.mode.doubleStrike, c.mode.italic, c.width,
              c.mode.doubleHigh, -1};
  key.fallback = fonts.fallbackFor(key.face, key.bold, key.italic, c.glyph);
  return key;
}

void selectFont(cairo_t* cr, TypefaceFonts& fonts, const FontKey& key) {
  const TypefaceFonts::Font font =
      key.fallback >= 0 ? fonts.fallbackFont(key.fallback) : fonts.font(key.face, key.bold, key.italic);
  cairo_set_font_face(cr, font.face);
  const double height = key.tall ? 2 * EmHeight : EmHeight;
  // A cell 36 units wide gets the full em of 56, one of 18 units gets 28. Height does not depend
  // on the cell's width.
  const double width = EmHeight * (key.width - 0.0) / 36.0;
  cairo_matrix_t matrix;
  // Glyph space has y pointing down, so points above the baseline have negative y and the negative
  // shear moves them right: the top of a 56 unit em by 11.2 units.
  cairo_matrix_init(&matrix, width, 0, font.slant ? -0.2 * height : 0, height, 0, 0);
  cairo_set_font_matrix(cr, &matrix);
}

bool blank(const PrintedCharacter& c) { return c.glyph == U' ' || c.glyph == U'\u00a0'; }

// One run of characters in one font on one line, each glyph centred in its
// cell. The run's text, its blanks too, is one cluster: the PDF holds it as
// the run's text as typed, so that it is found and copied as words, whatever
// gaps the cells leave between the glyphs. Blanks have no glyph.
void showRun(cairo_t* cr, const std::vector<const PrintedCharacter*>& run, double top) {
  // `utf8` is the text to be copied, `inked` the part that has glyphs, and `drawn` the cell for
  // each character of `inked`, in the same order. A no-break space is stored as a plain one.
  std::string utf8;
  std::string inked;
  std::vector<const PrintedCharacter*> drawn;
  drawn.reserve(run.size());
  for (const PrintedCharacter* c : run) {
    if (blank(*c)) {
      utf8 += ' ';
      continue;
    }
    appendUtf8(utf8, c->glyph);
    appendUtf8(inked, c->glyph);
    drawn.push_back(c);
  }
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  cairo_glyph_t* glyphs = nullptr;
  int glyphCount = 0;
  // Just the glyph numbers are wanted from this call; the positions it fills in are replaced
  // below. Since `glyphs` starts as null, cairo allocates the array and cairo_glyph_free() must
  // release it.
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, inked.data(), static_cast<int>(inked.size()), &glyphs,
                                       &glyphCount, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    return;
  // Glyphs are matched to cells by index, so this holds just when each character gave one glyph;
  // with another count the run is not shown.
  if (glyphCount == static_cast<int>(drawn.size())) {
    for (int i = 0; i < glyphCount; ++i) {
      cairo_text_extents_t extents;
      cairo_scaled_font_glyph_extents(font, &glyphs[i], 1, &extents);
      const PrintedCharacter& c = *drawn[static_cast<std::size_t>(i)];
      // A cell at 360, 36 wide, with an advance of 33.6 puts the glyph at 361.2. An advance wider
      // than the cell sticks out equally on both sides.
      glyphs[i].x = c.x + (c.width - extents.x_advance) / 2;
      glyphs[i].y = static_cast<double>(c.y) - top + BaselineDrop;
    }
    // The cluster counts bytes, not characters: "A é" is 4 bytes of text but 2 glyphs. cairo wants
    // the clusters to cover all the bytes and glyphs it is given.
    const cairo_text_cluster_t whole{static_cast<int>(utf8.size()), glyphCount};
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyphCount, &whole, 1,
                           cairo_text_cluster_flags_t{});
  }
  cairo_glyph_free(glyphs);
}

void paintCharacters(cairo_t* cr, std::span<const PrintedCharacter> characters, TypefaceFonts& fonts,
                     double top) {
  colour(cr, Ink);
  std::vector<const PrintedCharacter*> run;
  // The key of the font now set in `cr`. It outlasts a flush, so a new run in the same font needs
  // no new selection; nothing drawn in this loop may change the font behind its back.
  std::optional<FontKey> current;
  // Trailing blanks are dropped, so the text of a run ends with its last inked character.
  auto flush = [&] {
    while (!run.empty() && blank(*run.back())) run.pop_back();
    if (!run.empty()) showRun(cr, run, top);
    run.clear();
  };
  for (const PrintedCharacter& c : characters) {
    // Drawn cell by cell and apart from the runs, so that underlined blanks show their line
    // although they have no glyph.
    if (c.mode.underline) {
      cairo_rectangle(cr, c.x, static_cast<double>(c.y) - top + BaselineDrop + 5, c.width,
                      c.mode.doubleHigh ? 6 : 3);
      cairo_fill(cr);
    }
    // True when the cell starts exactly where the last one of the run ends, on the same line:
    // after a cell at 72 that is 36 wide, x must be 108.
    const bool follows = !run.empty() && run.back()->y == c.y && run.back()->x + run.back()->width == c.x;
    // Blanks join the run they fall in, whatever their mode; they start none.
    if (blank(c)) {
      if (follows) {
        run.push_back(&c);
      } else {
        flush();
      }
      continue;
    }
    const FontKey key = fontKey(c, fonts);
    if (!current || !(*current == key) || !follows) {
      // The old run has to be shown before selectFont(), because showRun() draws with whatever
      // font `cr` holds.
      flush();
      if (!current || !(*current == key)) selectFont(cr, fonts, key);
      current = key;
    }
    run.push_back(&c);
  }
  flush();
}

void paintStock(cairo_t* cr, const PrintoutPage& page, const LabelStock& stock, double top,
                double height) {
  const double stockWidth = stock.stockWidth() * Inch;
  colour(cr, Paper);
  cairo_rectangle(cr, 0, 0, stockWidth, height);
  cairo_fill(cr);

  // Sprocket holes every half inch of the stock, and the strips' perforation.
  colour(cr, Platen);
  // Holes are centred at 90, 270, 450 and so on, counted from the start of the printout, so their
  // spacing carries on from page to page. With `top` at 400 the first is ceil(310 / 180) * 180 +
  // 90 = 450, drawn 50 units down.
  const double first = std::ceil((top - HoleSpacing / 2) / HoleSpacing) * HoleSpacing + HoleSpacing / 2;
  // The loop goes one radius past the bottom edge, so that a hole centred just below it still
  // shows its upper part; paintPage() clips the rest.
  for (double y = first; y - top < height + HoleRadius; y += HoleSpacing) {
    for (double x : {LabelStock::SprocketStrip * Inch / 2, stockWidth - LabelStock::SprocketStrip * Inch / 2}) {
      // Without a new sub-path each circle would be joined to the one before by a line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y - top, HoleRadius, 0, 2 * M_PI);
    }
  }
  cairo_fill(cr);
  colour(cr, Outline);
  const double dashes[] = {6, 10};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_set_line_width(cr, 1.5);
  for (double x : {stock.labelLeft() - 8, stock.labelRight(stock.across - 1) + 8}) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, height);
  }
  cairo_stroke(cr);
  // Back to solid lines, or the label outlines below would be dashed too.
  cairo_set_dash(cr, nullptr, 0, 0);

  std::set<std::int64_t> troubled;
  for (const LabelTrouble& t : page.troubles) troubled.insert(t.label);
  for (std::int64_t i = 0; i < page.labelCount; ++i) {
    // `firstLabel` and `labelCount` count rows of labels, whereas the troubles name single labels.
    const std::int64_t row = page.firstLabel + i;
    const double y = stock.labelTop(row) - top;
    for (int place = 0; place < stock.across; ++place) {
      // Labels are numbered from 0 along each row: with 3 across, place 1 of row 4 is label 13.
      const std::int64_t label = row * stock.across + place;
      roundedRectangle(cr, stock.labelLeft(place), y, stock.labelRight(place) - stock.labelLeft(place),
                       stock.heightUnits(), CornerRadius);
      colour(cr, LabelFace);
      // Keeps the path, which the stroke below needs for the outline.
      cairo_fill_preserve(cr);
      const bool marked = troubled.count(label) > 0;
      colour(cr, marked ? Trouble : Outline);
      cairo_set_line_width(cr, marked ? 6 : 1.5);
      cairo_stroke(cr);
      if (marked) {
        // A red corner: this label will not look as typed.
        const double right = stock.labelRight(place);
        // The colour is still Trouble from the outline, so it is not set again.
        cairo_move_to(cr, right - 60, y);
        cairo_line_to(cr, right, y);
        cairo_line_to(cr, right, y + 60);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
    }
  }
}

// The labels of the page's rows.
std::string labelRange(const PrintoutPage& page, const LabelStock& stock) {
  // Counted from 1 for the reader: 3 across, first row 2 and 4 rows give labels 7 to 18.
  const std::int64_t first = page.firstLabel * stock.across + 1;
  const std::int64_t last = (page.firstLabel + page.labelCount) * stock.across;
  if (first == last) return "Label " + std::to_string(first);
  return "Labels " + std::to_string(first) + "-" + std::to_string(last);
}

void paintLegend(cairo_t* cr, const PrintoutPage& page, const LabelStock& stock, TypefaceFonts& fonts,
                 PrinterModel model) {
  // A set, so that each face is named once, in a fixed order, however many characters use it.
  std::set<PrinterFace> faces;
  for (const PrintedCharacter& c : page.characters)
    if (c.inked()) faces.insert(printerFace(c.mode));
  const std::string legend = labelRange(page, stock) + ", " + stock.describe() + ", as a " +
                             printerModelName(model) + " printer prints them";
  std::string fontsUsed;
  for (PrinterFace face : faces)
    fontsUsed += std::string(fontsUsed.empty() ? "" : "; ") + printerFaceName(face) + ": " + fonts.familyFound(face);
  // The characters of the page that another font stands in for.
  std::map<std::pair<PrinterFace, int>, std::u32string> substituted;
  for (const PrintedCharacter& c : page.characters) {
    if (!c.inked() || blank(c)) continue;
    // The same key paintCharacters() works out, so the legend names the fallbacks that the print
    // really uses.
    const FontKey key = fontKey(c, fonts);
    if (key.fallback < 0) continue;
    std::u32string& characters = substituted[{key.face, key.fallback}];
    // Each character is listed once for its face and fallback, in the order of first appearance.
    if (characters.find(c.glyph) == std::u32string::npos) characters += c.glyph;
  }
  std::string substitutions;
  for (const auto& [key, characters] : substituted)
    substitutions += (substitutions.empty() ? "" : "; ") +
                     substitutionLine(key.first, characters, fonts.fallbackFamily(key.second));

  cairo_set_font_face(cr, fonts.captionFace());
  cairo_set_font_size(cr, LegendSize);
  colour(cr, Caption);
  // Baselines fall at 40, 78, 116 and 154 when all four lines are there, which keeps them above
  // the ruler's marks in the 210 units of LegendHeight. An empty line takes no space; the next one
  // moves up.
  double y = 40;
  cairo_move_to(cr, 20, y);
  cairo_show_text(cr, legend.c_str());
  for (const std::string* line : {&fontsUsed, &substitutions}) {
    if (line->empty()) continue;
    y += LegendLine;
    cairo_move_to(cr, 20, y);
    cairo_show_text(cr, line->c_str());
  }
  if (page.troubles.empty()) return;
  // One trouble is spelled out and the others are counted: a troubleCount of 4 adds "(and 3 more
  // on this page)".
  std::string troubles = describe(page.troubles.front());
  if (page.troubleCount > 1)
    troubles += " (and " + std::to_string(page.troubleCount - 1) + " more on this page)";
  colour(cr, Trouble);
  y += LegendLine;
  cairo_move_to(cr, 20, y);
  cairo_show_text(cr, troubles.c_str());
}

// Inches from the printer's first column, where margins are counted, along
// the top of the stock: a tick every tenth, a number every inch, and the
// platen's end at 8 inches, past which nothing prints.
void paintRuler(cairo_t* cr, double width, TypefaceFonts& fonts) {
  const double base = LegendHeight;
  colour(cr, Caption);
  cairo_set_line_width(cr, 1.5);
  for (int tenth = 0; tenth * Inch / 10 <= width; ++tenth) {
    // Worked out afresh from the whole number of tenths, so that no rounding adds up along the
    // ruler. Ticks are 36 units apart, longest at the inch and middling at the half.
    const double x = tenth * Inch / 10;
    const double length = tenth % 10 == 0 ? 24 : tenth % 5 == 0 ? 14 : 8;
    cairo_move_to(cr, x, base);
    cairo_line_to(cr, x, base - length);
  }
  cairo_stroke(cr);
  cairo_set_font_face(cr, fonts.captionFace());
  cairo_set_font_size(cr, LegendSize * 0.8);
  for (int inch = 1; inch * Inch <= width; ++inch) {
    const std::string number = std::to_string(inch);
    cairo_move_to(cr, inch * Inch + 4, base - 8);
    cairo_show_text(cr, number.c_str());
  }
  const double platen = PrinterState::DefaultRight;
  // A page narrower than the platen gets no mark.
  if (platen <= width) {
    colour(cr, Trouble);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, platen, base - 30);
    cairo_line_to(cr, platen, base);
    cairo_stroke(cr);
    cairo_move_to(cr, platen - 150, base - 34);
    cairo_show_text(cr, "platen ends");
  }
}

}  // namespace

void paintPrintedCharacters(cairo_t* cr, std::span<const PrintedCharacter> characters,
                            TypefaceFonts& fonts, double top) {
  paintCharacters(cr, characters, fonts, top);
}

// Inked characters can widen the page beyond the stock, with a tenth of an inch to spare; blanks
// cannot. On stock 1800 units wide, a character at 1850 that is 36 wide makes the page 1922.
PageSize pageSize(const PrintoutPage& page, const LabelStock& stock) {
  double width = stock.stockWidth() * Inch;
  for (const PrintedCharacter& c : page.characters)
    if (c.inked()) width = std::max(width, static_cast<double>(c.x + c.width) + 36);
  return {width, LegendHeight + static_cast<double>(page.labelCount) * stock.pitchUnits()};
}

// The width alone decides whether the picture is drawn again, so later calls with the same width
// do not look at `fonts`.
void Ruler::paint(cairo_t* cr, double width, TypefaceFonts& fonts) {
  if (picture_ == nullptr || width != width_) {
    // Drawn once for a width and painted on every page of it: a PDF holds
    // it once.
    if (picture_ != nullptr) cairo_surface_destroy(picture_);
    const cairo_rectangle_t extents{0, 0, width, LegendHeight};
    // Needs the alpha channel: the ruler is painted over the legend, which has to show through
    // between the marks.
    picture_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* drawing = cairo_create(picture_);
    paintRuler(drawing, width, fonts);
    cairo_destroy(drawing);
    width_ = width;
  }
  cairo_save(cr);
  cairo_set_source_surface(cr, picture_, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

Ruler::~Ruler() {
  if (picture_ != nullptr) cairo_surface_destroy(picture_);
}

void paintPage(cairo_t* cr, const PrintoutPage& page, const LabelStock& stock, TypefaceFonts& fonts,
               Ruler& ruler, PrinterModel model) {
  const PageSize size = pageSize(page, stock);
  // Undoes the translation and the clip at the end, so the caller can paint the next page with the
  // same `cr`.
  cairo_save(cr);
  colour(cr, Platen);
  cairo_paint(cr);
  paintLegend(cr, page, stock, fonts, model);
  ruler.paint(cr, size.width, fonts);

  const double stockHeight = size.height - LegendHeight;
  const double top = stock.labelTop(page.firstLabel);
  cairo_translate(cr, 0, LegendHeight);
  // The clip keeps tall glyphs, and labels that reach over the edge, from running into the legend
  // above.
  cairo_rectangle(cr, 0, 0, size.width, stockHeight);
  cairo_clip(cr);
  paintStock(cr, page, stock, top, stockHeight);
  paintCharacters(cr, page.characters, fonts, top);
  cairo_restore(cr);
}

}  // namespace varnello
