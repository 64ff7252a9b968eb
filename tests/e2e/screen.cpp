/*
 * Turns the text tmux captures from a pane, escape sequences included, into a grid of cells and
 * answers questions about that grid. Screen::parse walks the bytes once with a pen of current
 * attributes and a character-set flag, both carried from row to row, and stamps them on the
 * characters it stores. The lookups read the cells through at and text, which tolerate columns
 * past the end of a row. A Screen is a snapshot: nothing here talks to tmux, so a later state
 * needs a new capture.
 */
#include "tests/e2e/screen.h"

#include <cstddef>
#include <sstream>

namespace varnello::e2e {

namespace {

// Takes the byte count from the high bits of the lead byte. A stray continuation byte counts as 1,
// so the parse loop moves forward on malformed input too.
std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// "1;31" gives {1, 31} and ";1" gives {0, 1}, since an omitted parameter means 0.
std::vector<int> numbers(const std::string& params) {
  std::vector<int> out;
  std::string item;
  std::istringstream in(params);
  while (std::getline(in, item, ';')) {
    // tmux may write "4:3" for styled underline; the part before ":" counts.
    out.push_back(item.empty() ? 0 : std::stoi(item.substr(0, item.find(':'))));
  }
  // A bare ESC [ m has no parameters and means reset, so it must yield one 0 rather than an empty
  // list.
  if (out.empty()) out.push_back(0);
  return out;
}

// Codes apply from left to right on top of what the pen holds, so "0;1" resets and then leaves
// only bold. Codes not listed change nothing.
void applySgr(const std::vector<int>& codes, ScreenCell& pen) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int c = codes[i];
    if (c == 0) {
      pen = ScreenCell{};
    } else if (c == 1) {
      pen.bold = true;
    } else if (c == 2) {
      pen.dim = true;
    } else if (c == 4) {
      pen.underline = true;
    } else if (c == 7) {
      pen.reverse = true;
    } else if (c == 22) {
      pen.bold = false;
      pen.dim = false;
    } else if (c == 24) {
      pen.underline = false;
    } else if (c == 27) {
      pen.reverse = false;
    } else if (c >= 30 && c <= 37) {
      pen.fg = c - 30;
      pen.fgRgb = -1;
    } else if (c == 39) {
      pen.fg = -1;
      pen.fgRgb = -1;
    } else if (c >= 40 && c <= 47) {
      pen.bg = c - 40;
      pen.bgRgb = -1;
    } else if (c == 49) {
      pen.bg = -1;
      pen.bgRgb = -1;
    } else if (c >= 90 && c <= 97) {
      // The bright colours follow the eight normal ones: 91 becomes 9.
      pen.fg = c - 90 + 8;
      pen.fgRgb = -1;
    } else if (c >= 100 && c <= 107) {
      pen.bg = c - 100 + 8;
      pen.bgRgb = -1;
    } else if (c == 38 || c == 48 || c == 58) {
      // Extended colours carry operands, which must be skipped with them: in "58;5;1" the 1 would
      // otherwise turn on bold. 58, the underline colour, is consumed but not stored. With
      // operands cut short both values stay -1, the default colour.
      int value = -1;
      int rgb = -1;
      if (i + 2 < codes.size() && codes[i + 1] == 5) {
        value = codes[i + 2];
        i += 2;
      } else if (i + 4 < codes.size() && codes[i + 1] == 2) {
        // 255;128;0 becomes 0xFF8000.
        rgb = codes[i + 2] << 16 | codes[i + 3] << 8 | codes[i + 4];
        i += 4;
      }
      if (c == 38) {
        pen.fg = value;
        pen.fgRgb = rgb;
      }
      if (c == 48) {
        pen.bg = value;
        pen.bgRgb = rgb;
      }
    }
  }
}

// What a letter of the line-drawing set (between SO and SI in tmux's
// capture) looks like.
std::string lineDrawing(char letter) {
  switch (letter) {
    case 'q':
      return "─";
    case 'x':
      return "│";
    case 'l':
      return "┌";
    case 'k':
      return "┐";
    case 'm':
      return "└";
    case 'j':
      return "┘";
    case 't':
      return "├";
    case 'u':
      return "┤";
    case 'w':
      return "┬";
    case 'v':
      return "┴";
    case 'n':
      return "┼";
    case 'a':
      return "▒";
    case '0':
      return "█";
    case '~':
      return "·";
    case 'f':
      return "°";
    case 'g':
      return "±";
    case '-':
      return "↑";
    case '.':
      return "↓";
    case '+':
      return "→";
    case ',':
      return "←";
    default:
      return std::string(1, letter);
  }
}

bool isBorder(const std::string& ch) { return ch == "│" || ch == "║" || ch == "┃"; }

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

Screen Screen::parse(const std::string& captured, int cols) {
  Screen screen;
  screen.cols_ = cols;
  std::istringstream in(captured);
  std::string line;
  // After SO: the line-drawing set, until SI, across rows; so are colours
  // and attributes, which tmux gives only where they change.
  bool shifted = false;
  ScreenCell pen;
  while (std::getline(in, line)) {
    std::vector<ScreenCell> row;
    for (std::size_t i = 0; i < line.size();) {
      auto b = static_cast<unsigned char>(line[i]);
      if (b == 0x0E || b == 0x0F) {
        shifted = b == 0x0E;
        ++i;
        continue;
      }
      if (b == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        // The search starts after the "[", which is itself in the set of final bytes and would end
        // the sequence at once.
        std::size_t end = line.find_first_of(
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
        // An unfinished sequence drops the rest of its line; the cells read so far are kept.
        if (end == std::string::npos) break;
        if (line[end] == 'm') applySgr(numbers(line.substr(i + 2, end - i - 2)), pen);
        i = end + 1;
        continue;
      }
      if (b == 0x1B) {  // a charset switch such as ESC ( B: two more bytes
        i += 3;
        continue;
      }
      std::size_t n = utf8Length(b);
      ScreenCell cell = pen;
      // Only single bytes are translated; a multi-byte character stays as it is even while the
      // line-drawing set is on.
      cell.ch = shifted && n == 1 ? lineDrawing(line[i]) : line.substr(i, n);
      cell.lineDrawing = shifted && n == 1;
      row.push_back(cell);
      i += n;
    }
    while (static_cast<int>(row.size()) < cols) row.push_back(ScreenCell{});
    // The row now has at least cols cells; a longer one is kept whole.
    screen.cells_.push_back(row);
  }
  return screen;
}

// The blank cell is static so that the returned reference outlives the call.
const ScreenCell& Screen::at(int row, int col) const {
  static const ScreenCell outside;
  if (row < 0 || row >= rows() || col < 0) return outside;
  const auto& r = cells_[static_cast<std::size_t>(row)];
  if (col >= static_cast<int>(r.size())) return outside;
  return r[static_cast<std::size_t>(col)];
}

// Columns past the end of the row read as spaces: on an 80-cell row, text(0, 78, 4) is two cells
// and two spaces. A row outside the screen gives an empty string.
std::string Screen::text(int row, int col, int width) const {
  std::string out;
  if (row < 0 || row >= rows()) return out;
  int end =
      width < 0 ? static_cast<int>(cells_[static_cast<std::size_t>(row)].size()) : col + width;
  for (int c = col; c < end; ++c) out += at(row, c).ch;
  return out;
}

std::string Screen::all() const {
  std::string out;
  for (int r = 0; r < rows(); ++r) out += text(r) + "\n";
  return out;
}

bool Screen::contains(const std::string& s) const { return find(s).has_value(); }

std::optional<CellPos> Screen::find(const std::string& s) const {
  for (int r = 0; r < rows(); ++r) {
    int width = static_cast<int>(cells_[static_cast<std::size_t>(r)].size());
    for (int c = 0; c < width; ++c) {
      // Compare cell by cell so that a match is found at its column.
      std::size_t pos = 0;
      // k runs over cells while pos runs over bytes, as "│" is one cell but three bytes. A match
      // cannot continue on the next row.
      int k = c;
      bool ok = true;
      while (pos < s.size()) {
        if (k >= width) {
          ok = false;
          break;
        }
        const std::string& ch = at(r, k++).ch;
        if (s.compare(pos, ch.size(), ch) != 0) {
          ok = false;
          break;
        }
        pos += ch.size();
      }
      if (ok) return CellPos{r, c};
    }
  }
  return std::nullopt;
}

// Each cell where the first word appears is tried as the top left of the text. "Disk is full"
// wrapped as "Disk is" over "full" is joined with one space and matches.
bool Screen::showsMessage(const std::string& message) const {
  std::string first = message.substr(0, message.find(' '));
  for (int r = 0; r < rows(); ++r) {
    for (int c = 0; c < cols_; ++c) {
      if (text(r, c, static_cast<int>(first.size())) != first) continue;
      // Read the block of lines at this column, each up to the border.
      std::string joined;
      for (int row = r; row < rows(); ++row) {
        std::string line;
        for (int col = c; col < cols_ && !isBorder(at(row, col).ch); ++col) line += at(row, col).ch;
        line = trimRight(line);
        if (line.empty()) break;
        joined += (joined.empty() ? "" : " ") + line;
        // Stops once enough is read, or text on the rows below would be joined on and spoil the
        // match.
        if (joined.size() >= message.size()) break;
      }
      if (joined == message) return true;
    }
  }
  return false;
}

std::optional<CellPos> Screen::button(const std::string& caption) const {
  auto pos = find("< " + caption + " >");
  if (!pos) return std::nullopt;
  // Skips the "< ", so the result is the first cell of the caption: a "<" at column 10 gives 12.
  return CellPos{pos->row, pos->col + 2};
}

}  // namespace varnello::e2e
