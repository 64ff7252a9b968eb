/*
 * Turns a page of printed characters into framed text for a terminal or a file. Both page and
 * pageAcross work in two passes: characters are first placed into rows of cells by their position
 * on the paper, then the labels are written out row by row, with styles switched by the codes in
 * style_. The text of a page gathers in one string and goes to out_ in a single write. Stock with
 * one label across takes page, whose cell follows the narrowest print; with more across,
 * pageAcross uses fixed cells of PicaCell units.
 */
#include "preview/terminal_picture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "toolkit/core/utf8.h"

namespace varnello {

namespace {

constexpr int PicaCell = 36;    // a column of 10 cpi
constexpr int NarrowestCell = 18;  // of 20 cpi, elite condensed

struct Cell {
  char32_t glyph = U' ';
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

using Row = std::vector<Cell>;

// Grows the row with plain spaces up to the cell, so characters may come in any order and gaps
// read as blanks. A cell placed twice keeps the later character.
void place(Row& row, std::size_t at, const Cell& cell) {
  if (row.size() <= at) row.resize(at + 1);
  row[at] = cell;
}

// Cells up to the last one that shows something.
std::size_t inkedEnd(const Row& cells) {
  // An underlined space counts as ink, since its line shows. The result is 0 for a row that is
  // empty or all blank.
  std::size_t end = cells.size();
  while (end > 0 && cells[end - 1].glyph == U' ' && !cells[end - 1].underline) --end;
  return end;
}

// The width of a character of this mode without double width.
int singleWidth(const PrintedCharacter& c) {
  // Either mode doubles the width, so a character 36 units wide in double width counts as 18 when
  // the cell size is chosen.
  return c.mode.doubleWide || c.mode.doubleWideLine ? c.width / 2 : c.width;
}

}  // namespace

// Every character of the picture and its frames passes here, so that a terminal without UTF-8 gets
// its own form of each.
void TerminalPicture::put(std::string& text, char32_t ch) const {
  if (style_.text) {
    text += style_.text(ch);
  } else {
    appendUtf8(text, ch);
  }
}

// Draws a top or bottom edge with width columns between its corners. A title is sent as it stands
// and counted in bytes, so it must be plain ASCII. The title "12" uses 5 columns: one dash, two
// spaces and two digits. A title longer than the width pushes the right corner out.
std::string TerminalPicture::border(char32_t left, char32_t right, std::size_t width,
                                    const std::string& title) const {
  std::string line;
  put(line, left);
  std::size_t used = 0;
  if (!title.empty()) {
    put(line, U'\u2500');
    line += " " + title + " ";
    used = title.size() + 3;
  }
  for (; used < width; ++used) put(line, U'\u2500');
  put(line, right);
  return line;
}

bool TerminalPicture::page(const PrintoutPage& page) {
  if (stock_.across > 1) return pageAcross(page);
  // Starts at the widest cell and only shrinks. Blanks have no say, and NarrowestCell is the
  // floor: a page with widths of 36 and 21 gets cells of 21, one with a width of 12 gets 18.
  int cellWidth = PicaCell;
  for (const PrintedCharacter& c : page.characters)
    if (c.inked()) cellWidth = std::min(cellWidth, std::max(NarrowestCell, singleWidth(c)));
  const double unit = cellWidth;
  const std::size_t width = static_cast<std::size_t>(std::lround(stock_.width * UnitsPerInch / unit));
  // Six rows to the inch, a part of a row counting as a whole one. The small subtraction keeps a
  // product that rounding left just above 9 from becoming 10 rows.
  const int rowsPerLabel = std::max(1, static_cast<int>(std::ceil(stock_.pitch * 6 - 1e-9)));
  const int rowsInside = std::max(1, static_cast<int>(std::ceil(stock_.height * 6 - 1e-9)));
  std::set<std::int64_t> troubled;
  for (const LabelTrouble& t : page.troubles) troubled.insert(t.label);

  // label -> row -> cells; a run of a line fills cells one after the other
  // from where its first character falls.
  std::map<std::int64_t, std::map<int, Row>> labels;
  std::int64_t lastY = -1;
  int lastEnd = -1;
  std::size_t next = 0;
  for (const PrintedCharacter& c : page.characters) {
    const std::int64_t label = stock_.labelAt(c.y);
    if (label < page.firstLabel) continue;  // drawn with the page above
    // A row is 60 units high and counted from the label's top: 59 units down is still row 0, 60 is
    // row 1.
    const int row = static_cast<int>((static_cast<double>(c.y) - stock_.labelTop(label)) / 60.0);
    const double fromLeft = (c.x - stock_.labelLeft()) / unit;
    std::size_t at = static_cast<std::size_t>(std::max(0L, std::lround(fromLeft)));
    // Characters that follow each other on the paper follow each other here.
    if (c.y == lastY) at = c.x == lastEnd ? next : std::max(at, next);
    lastEnd = c.x + c.width;
    Row& cells = labels[label][row];
    // A no-break space becomes a plain one, so that inkedEnd sees it as blank.
    const Cell cell{c.glyph == U'\u00a0' ? U' ' : c.glyph,
                    c.mode.emphasized || c.mode.doubleStrike, c.mode.italic, c.mode.underline};
    place(cells, at, cell);
    // A character 36 wide takes two cells of 18. The cells after its first are spaces that carry
    // only the underline, which so runs on unbroken beneath it.
    const std::size_t span = static_cast<std::size_t>(std::max(1L, std::lround(c.width / unit)));
    for (std::size_t i = 1; i < span; ++i) place(cells, at + i, Cell{U' ', false, false, cell.underline});
    next = at + span;
    lastY = c.y;
  }

  std::string text;
  if (!started_) text += style_.start;
  started_ = true;
  auto show = [&](const Row& cells, std::size_t from, std::size_t to) {
    const Cell plain;
    // Points at the cell whose style is in force. Both plain and the row outlive the loop and do
    // not change in it, so the pointer stays good.
    const Cell* style = &plain;
    for (std::size_t i = from; i < to; ++i) {
      const Cell& cell = i < cells.size() ? cells[i] : plain;
      if (cell.bold != style->bold || cell.italic != style->italic ||
          cell.underline != style->underline) {
        // The normal code ends all styles at once, so those the new cell still has are sent again:
        // from bold to bold underlined goes normal, bold, underline.
        if (style->bold || style->italic || style->underline) text += style_.normal;
        if (cell.bold) text += style_.bold;
        if (cell.italic) text += style_.italic;
        if (cell.underline) text += style_.underline;
        style = &cell;
      }
      put(text, cell.glyph);
    }
    // Styles are closed before the frame or the line end follows, or they would spill onto it.
    if (style->bold || style->italic || style->underline) text += style_.normal;
  };
  for (std::int64_t i = 0; i < page.labelCount; ++i) {
    const std::int64_t label = page.firstLabel + i;
    const std::map<int, Row>& rows = labels[label];
    // Labels count from 0 inside and from 1 in the title.
    text += border(U'\u250c', U'\u2510', width, std::to_string(label + 1));
    text += troubled.count(label) ? " !\n" : "\n";
    for (int row = 0; row < rowsPerLabel; ++row) {
      const auto found = rows.find(row);
      const Row empty;
      const Row& cells = found == rows.end() ? empty : found->second;
      // The bottom edge comes before the first row of the gap. A pitch of 1.5 inches gives 9 rows
      // and a height of 1.25 gives 8, so it is drawn ahead of row 8.
      if (row == rowsInside) text += border(U'\u2514', U'\u2518', width, "") + "\n";
      if (row >= rowsInside) {
        // The gap between labels shows only what prints into it.
        if (inkedEnd(cells) == 0) continue;
        // Stands where the frame's left bar would be, keeping the columns in line.
        text += " ";
        show(cells, 0, inkedEnd(cells));
        text += "\n";
        continue;
      }
      put(text, U'\u2502');
      show(cells, 0, width);
      put(text, U'\u2502');
      if (inkedEnd(cells) > width) show(cells, width, inkedEnd(cells));
      text += "\n";
    }
    // Without a gap the loop never reaches rowsInside, so the bottom edge is still to be drawn.
    if (rowsInside >= rowsPerLabel) text += border(U'\u2514', U'\u2518', width, "") + "\n";
  }
  out_.write(text.data(), text.size());
  return true;
}

// Labels side by side: each row's frames beside each other, text that runs
// off a label cut at its frame (the "!" beside it tells).
bool TerminalPicture::pageAcross(const PrintoutPage& page) {
  const std::size_t width = static_cast<std::size_t>(std::lround(stock_.width * 10));
  const int rowsPerLabel = std::max(1, static_cast<int>(std::ceil(stock_.pitch * 6 - 1e-9)));
  const int rowsInside = std::max(1, static_cast<int>(std::ceil(stock_.height * 6 - 1e-9)));
  const int across = stock_.across;
  std::set<std::int64_t> troubled;
  for (const LabelTrouble& t : page.troubles) troubled.insert(t.label);

  // label (a cell of the stock) -> line -> cells
  std::map<std::int64_t, std::map<int, Row>> labels;
  std::int64_t lastY = -1;
  int lastPlace = -1;
  std::size_t next = 0;
  for (const PrintedCharacter& c : page.characters) {
    const std::int64_t row = stock_.labelAt(c.y);
    // On this stock firstLabel and labelCount count rows of labels, while troubles and the map
    // below number single labels.
    if (row < page.firstLabel) continue;  // drawn with the page above
    const int line = static_cast<int>((static_cast<double>(c.y) - stock_.labelTop(row)) / 60.0);
    const int placed = stock_.placeAt(c.x);
    const double fromLeft = (c.x - stock_.labelLeft(placed)) / PicaCell;
    std::size_t at = static_cast<std::size_t>(std::max(0L, std::lround(fromLeft)));
    // Narrow print is spread to one cell a character: starts 0, 18 and 36 units from the label's
    // left go to cells 0, 1 and 2. The place is compared too, so that text entering the next label
    // starts from its own position there.
    if (c.y == lastY && placed == lastPlace) at = std::max(at, next);
    // Labels are numbered along each row: with 3 across, row 2 and place 1 give label 7, titled 8.
    Row& cells = labels[row * across + placed][line];
    const Cell cell{c.glyph == U'\u00a0' ? U' ' : c.glyph,
                    c.mode.emphasized || c.mode.doubleStrike, c.mode.italic, c.mode.underline};
    place(cells, at, cell);
    const bool wide = c.mode.doubleWide || c.mode.doubleWideLine;
    if (wide) place(cells, at + 1, Cell{U' ', false, false, cell.underline});
    next = at + (wide ? 2 : 1);
    lastY = c.y;
    lastPlace = placed;
  }

  std::string text;
  auto show = [&](const Row& cells, std::size_t to) {
    const Cell plain;
    const Cell* style = &plain;
    for (std::size_t i = 0; i < to; ++i) {
      const Cell& cell = i < cells.size() ? cells[i] : plain;
      if (cell.bold != style->bold || cell.italic != style->italic ||
          cell.underline != style->underline) {
        if (style->bold || style->italic || style->underline) text += style_.normal;
        if (cell.bold) text += style_.bold;
        if (cell.italic) text += style_.italic;
        if (cell.underline) text += style_.underline;
        style = &cell;
      }
      put(text, cell.glyph);
    }
    if (style->bold || style->italic || style->underline) text += style_.normal;
  };
  // Lives outside cellsOf, which hands out references to it for lines where nothing was printed.
  const Row empty;
  auto cellsOf = [&](std::int64_t label, int line) -> const Row& {
    const auto found = labels.find(label);
    if (found == labels.end()) return empty;
    const auto cells = found->second.find(line);
    return cells == found->second.end() ? empty : cells->second;
  };
  for (std::int64_t i = 0; i < page.labelCount; ++i) {
    const std::int64_t first = (page.firstLabel + i) * across;
    for (int k = 0; k < across; ++k) {
      text += border(U'\u250c', U'\u2510', width, std::to_string(first + k + 1));
      // Two columns either way, as wide as the space after each frame's other lines, so the next
      // frame stays aligned.
      text += troubled.count(first + k) ? " !" : "  ";
    }
    text += "\n";
    auto bottom = [&] {
      for (int k = 0; k < across; ++k) text += border(U'\u2514', U'\u2518', width, "") + "  ";
      text += "\n";
    };
    for (int line = 0; line < rowsPerLabel; ++line) {
      if (line == rowsInside) bottom();
      if (line >= rowsInside) {
        // The gap between rows shows only what prints into it.
        bool inked = false;
        for (int k = 0; k < across; ++k) inked = inked || inkedEnd(cellsOf(first + k, line)) > 0;
        if (!inked) continue;
        for (int k = 0; k < across; ++k) {
          text += " ";
          show(cellsOf(first + k, line), width);
          // Makes up for the right bar and the two spaces between frames.
          text += "   ";
        }
        text += "\n";
        continue;
      }
      for (int k = 0; k < across; ++k) {
        put(text, U'\u2502');
        show(cellsOf(first + k, line), width);
        put(text, U'\u2502');
        text += "  ";
      }
      text += "\n";
    }
    if (rowsInside >= rowsPerLabel) bottom();
  }
  out_.write(text.data(), text.size());
  return true;
}

}  // namespace varnello
