/*
 * Reads an ESC/P byte stream as the printer would and hands the printed characters, with position
 * and mode, to a sink line by line. Each byte goes through a small state machine: text and control
 * codes act at once, while ESC collects a command and its parameters before runSequence changes
 * the state. Characters wait in line_ until a carriage return, a feed or finish() prints them, and
 * some commands discard them instead. Positions are in units of 1/360 inch, with thirds of a unit
 * carried apart for 9-pin feeds.
 */
#include "preview/stream_reader.h"

#include "toolkit/core/cp850.h"

namespace varnello {

namespace {

constexpr std::uint8_t Nul = 0;
constexpr std::uint8_t Bs = 8;
constexpr std::uint8_t Ht = 9;
constexpr std::uint8_t Lf = 10;
constexpr std::uint8_t Vt = 11;
constexpr std::uint8_t Ff = 12;
constexpr std::uint8_t Cr = 13;
constexpr std::uint8_t So = 14;
constexpr std::uint8_t Si = 15;
constexpr std::uint8_t Dc2 = 18;
constexpr std::uint8_t Dc4 = 20;
constexpr std::uint8_t Can = 24;
constexpr std::uint8_t Esc = 27;
constexpr std::uint8_t Del = 127;

bool on(std::uint8_t parameter) { return (parameter & 1) != 0; }  // 0/1 or "0"/"1"

// How many parameter bytes follow ESC and the command byte; -1 for a command
// the printer does not know, which takes none.
int parameterCount(std::uint8_t command) {
  switch (command) {
    case '@': case 'P': case 'M': case 'g': case Si: case So: case 'E': case 'F':
    case 'G': case 'H': case '4': case '5': case '0': case '1': case '2': case '6':
    case '7': case '8': case '9': case '<': case 'O': case 'T':
      return 0;
    case 'x': case 'k': case 'w': case 'W': case '-': case 't': case 'l': case 'Q':
    case '3': case 'A': case '+': case 'J': case 'C': case '!': case ' ': case 'p':
    case 'a': case 'U': case 'N': case 'R': case '%': case 'I': case 'i': case 's':
    case 'r': case '/': case 'j': case 'S': case 'm': case 'q': case 'b': case 'h':
    case 'u': case 25:  // EM: the sheet feeder
      return 1;
    case '$': case '\\': case 'c': case '?': case 'e': case 'f': case 'K': case 'L':
    case 'Y': case 'Z':
      return 2;
    // The first of the three is a mode or similar byte; where a length follows, runSequence takes
    // it from the other two.
    case 'X': case ':': case '*': case '^': case '(': case '&':
      return 3;
    case 'D': case 'B':  // tab stops, a list ended by NUL
      return 0;
    default:
      return -1;
  }
}

// Low byte first: 44 and 1 give 300.
std::uint64_t word(std::uint8_t low, std::uint8_t high) { return low + 256u * high; }

}  // namespace

const char* typefaceName(Typeface face) {
  switch (face) {
    case Typeface::Roman: return "Roman";
    case Typeface::SansSerif: return "Sans serif";
    case Typeface::Courier: return "Courier";
    case Typeface::Prestige: return "Prestige";
    case Typeface::Script: return "Script";
    case Typeface::OcrB: return "OCR-B";
    case Typeface::OcrA: return "OCR-A";
  }
  return "Roman";
}

const char* printerModelName(PrinterModel model) {
  return model == PrinterModel::Pin9 ? "9-pin ESC/P" : "24-pin ESC/P 2";
}

StreamReader::StreamReader(PrintedLineSink& sink, PrinterModel model) : sink_(sink), model_(model) {}

void StreamReader::read(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) read(byte);
}

// The phase outlives the call, so a sequence may be split between two reads.
void StreamReader::read(std::uint8_t byte) {
  switch (phase_) {
    case Phase::Text:
      if (byte == Esc) {
        phase_ = Phase::Escape;
      } else if (byte < 32) {
        control(byte);
      } else {
        character(byte);
      }
      return;
    case Phase::Escape:
      beginSequence(byte);
      return;
    case Phase::Parameters:
      params_[paramCount_++] = byte;
      // ESC "C" 0 m: the page length in inches takes one more byte.
      if (command_ == 'C' && paramCount_ == 1 && byte == 0) paramsNeeded_ = 2;
      if (paramCount_ == paramsNeeded_) runSequence();
      return;
    case Phase::Data:
      // Image and extended data is only counted off. The count is at least 1 on entry, since
      // runSequence enters this phase only for a length above zero.
      if (--dataLeft_ == 0) phase_ = Phase::Text;
      return;
    case Phase::NulList:
      if (byte == Nul) phase_ = Phase::Text;
      return;
  }
}

void StreamReader::beginSequence(std::uint8_t command) {
  command_ = command;
  paramCount_ = 0;
  paramsNeeded_ = parameterCount(command);
  // Only ESC and the command byte are dropped; whatever follows is read as text again.
  if (paramsNeeded_ < 0) {
    ++unknown_;
    phase_ = Phase::Text;
    return;
  }
  // The list has no length up front, so it bypasses runSequence and is skipped up to its NUL.
  if (command == 'D' || command == 'B') {
    phase_ = Phase::NulList;
    return;
  }
  if (paramsNeeded_ == 0) {
    runSequence();
    return;
  }
  phase_ = Phase::Parameters;
}

void StreamReader::runSequence() {
  // Set first, because the cases below may still move on to a list or to data.
  phase_ = Phase::Text;
  PrintMode& mode = state_.mode;
  const std::uint8_t n = params_[0];
  switch (command_) {
    case '@':
      reset();
      break;
    case 'x':
      mode.letterQuality = on(n);
      break;
    case 'k':
      // A number outside the known typefaces leaves the current one.
      if (n < TypefaceCount) mode.typeface = static_cast<Typeface>(n);
      break;
    case 'P':
      mode.pitch = Pitch::Pica;
      break;
    case 'M':
      mode.pitch = Pitch::Elite;
      break;
    case 'g':
      mode.pitch = Pitch::Micron;
      break;
    case Si:
      mode.condensed = true;
      break;
    case So:
      mode.doubleWideLine = true;
      break;
    case 'w':
      mode.doubleHigh = on(n);
      break;
    case 'W':
      mode.doubleWide = on(n);
      // Turning double width off also ends the one-line kind that SO began.
      if (!mode.doubleWide) mode.doubleWideLine = false;
      break;
    case 'E':
    case 'F':
      mode.emphasized = command_ == 'E';
      break;
    case 'G':
    case 'H':
      mode.doubleStrike = command_ == 'G';
      break;
    case '4':
    case '5':
      mode.italic = command_ == '4';
      break;
    case '-':
      mode.underline = on(n);
      break;
    case 't':
      // Takes the number as a byte or as a digit; other values leave the table alone.
      if (n == 0 || n == '0') mode.table = CharacterTable::Italic;
      if ((n >= 1 && n <= 3) || (n >= '1' && n <= '3')) mode.table = CharacterTable::Graphics;
      break;
    case '!':
      // Sets all these modes at once, so a bit left out turns its mode off: 0x28 gives emphasized
      // and double wide, in pica, with the others cleared.
      mode.pitch = (n & 0x01) ? Pitch::Elite : Pitch::Pica;
      mode.condensed = (n & 0x04) != 0;
      mode.emphasized = (n & 0x08) != 0;
      mode.doubleStrike = (n & 0x10) != 0;
      mode.doubleWide = (n & 0x20) != 0;
      mode.italic = (n & 0x40) != 0;
      mode.underline = (n & 0x80) != 0;
      break;
    case ' ':
      // Steps of 1/180 inch in letter quality and 1/120 inch in draft, fixed by the quality in
      // force now.
      mode.extraSpace = n * (mode.letterQuality ? 2 : 3);
      break;
    case 'l': {
      // Counted in columns of the pitch in force now; where it falls stays
      // put when the pitch changes later. What the line held so far is lost.
      const int margin = n * characterWidth(mode);
      // A margin beyond 4.5 inches, or less than 36 units (a tenth of an inch) from the right
      // margin, is ignored whole, and the line is then kept.
      if (margin <= UnitsPerInch * 9 / 2 && margin + 36 <= state_.rightMargin) {
        state_.leftMargin = margin;
        line_.clear();
        state_.x = margin;
      }
      break;
    }
    case 'Q': {
      const int margin = n * characterWidth(mode);
      // Keeps the same 36 units between the margins and stays within the carriage.
      if (margin <= carriage_ && margin >= state_.leftMargin + 36) {
        state_.rightMargin = margin;
        line_.clear();
        state_.x = state_.leftMargin;
      }
      break;
    }
    case '0':
      // In units of 1/360 inch: 45 is 1/8 inch, 35 is 7/72 and 60 is 1/6. The thirds are cleared
      // with each, or an earlier n/216 spacing would go on adding to the feeds.
      state_.lineSpacing = 45;
      state_.lineSpacingThirds = 0;
      break;
    case '1':
      state_.lineSpacing = 35;
      state_.lineSpacingThirds = 0;
      break;
    case '2':
      state_.lineSpacing = 60;
      state_.lineSpacingThirds = 0;
      break;
    case '3':
      if (model_ == PrinterModel::Pin9) {
        setLineSpacing216(n);
      } else {
        // Here a step is 1/180 inch, which is a whole number of units and leaves no thirds.
        state_.lineSpacing = 2 * n;
        state_.lineSpacingThirds = 0;
      }
      break;
    case 'A':
      // Steps of 1/72 inch on the 9-pin model and 1/60 inch on the other.
      state_.lineSpacing = (model_ == PrinterModel::Pin9 ? 5 : 6) * n;
      state_.lineSpacingThirds = 0;
      break;
    case '+':
      state_.lineSpacing = n;
      state_.lineSpacingThirds = 0;
      break;
    case 'J': {
      // A feed without a return: the line so far prints, the position stays.
      printBuffered();
      // lineFeed resets the position and one-line double width, so both are saved and put back.
      const int x = state_.x;
      const bool wide = state_.mode.doubleWideLine;
      if (model_ == PrinterModel::Pin9) {
        lineFeed(5 * n / 3, 5 * n % 3);
      } else {
        lineFeed(2 * n);
      }
      state_.x = x;
      state_.mode.doubleWideLine = wide;
      break;
    }
    case 'C':
      // Two parameters mean inches, one means lines of the current spacing. A length of zero is
      // refused because form feed and onFirstLineOfPage divide by the page length.
      if (paramCount_ == 2) {
        if (params_[1] > 0) state_.pageLength = params_[1] * UnitsPerInch;
      } else if (n * state_.lineSpacing > 0) {
        state_.pageLength = n * state_.lineSpacing;
      }
      // The current line becomes the top of the page even when the length was refused.
      state_.topOfForm = state_.y;
      break;
    case '$': {
      // Counted from the left margin in steps of 1/60 inch; a position past the right margin is
      // ignored.
      const int x = state_.leftMargin + static_cast<int>(word(params_[0], params_[1])) * 6;
      if (x <= state_.rightMargin) state_.x = x;
      break;
    }
    case '\\': {
      // The distance is signed: bytes 0xF6 and 0xFF make -10, which is 20 units to the left in
      // letter quality.
      const auto steps = static_cast<std::int16_t>(word(params_[0], params_[1]));
      const int x = state_.x + steps * (mode.letterQuality ? 2 : 3);
      if (x >= state_.leftMargin && x <= state_.rightMargin) state_.x = x;
      break;
    }
    case 'K': case 'L': case 'Y': case 'Z':  // bit images, a byte a column
      dataLeft_ = word(params_[0], params_[1]);
      break;
    case '*': {  // bit image of m's density: 1, 3 or 6 bytes a column
      const std::uint64_t columns = word(params_[1], params_[2]);
      // For m = 33 and 100 columns, 300 bytes follow. Too small a count would let image bytes
      // print as text.
      const std::uint64_t perColumn = params_[0] >= 71 ? 6 : params_[0] >= 32 ? 3 : 1;
      dataLeft_ = columns * perColumn;
      break;
    }
    case '^':  // 9-pin graphics: two bytes a column
      dataLeft_ = 2 * word(params_[1], params_[2]);
      break;
    case '(':  // the extended commands say their own length
      dataLeft_ = word(params_[1], params_[2]);
      break;
    case 'b':  // a channel's vertical tabs, ended by NUL
      // The channel byte has already been taken as the parameter; the list starts after it.
      phase_ = Phase::NulList;
      break;
    default:  // read to its end; nothing the preview draws
      break;
  }
  // A length of zero stays in text: the data phase counts down before it tests, so it would wrap
  // around.
  if (dataLeft_ > 0) phase_ = Phase::Data;
}

void StreamReader::control(std::uint8_t byte) {
  PrintMode& mode = state_.mode;
  switch (byte) {
    case Cr:
      carriageReturn();
      break;
    case Lf:
    case Vt:  // no vertical tabs set: a line feed
      lineFeed(state_.lineSpacing, state_.lineSpacingThirds);
      break;
    case Ff: {
      const std::int64_t length = state_.pageLength;
      const std::int64_t intoPage = state_.y - state_.topOfForm;
      // Goes to the next page top, a full page on when already at one. With a length of 3960 and
      // 4000 units into the form, page is 2 and the feed is 7920 - 4000 = 3920.
      const std::int64_t page = intoPage >= 0 ? intoPage / length + 1 : 0;
      // Leftover thirds are dropped so that the new page starts exactly at its top, as
      // onFirstLineOfPage requires.
      state_.yThirds = 0;
      lineFeed(static_cast<int>(state_.topOfForm + page * length - state_.y));
      break;
    }
    case So:
      mode.doubleWideLine = true;
      break;
    case Si:
      mode.condensed = true;
      break;
    case Dc2:
      mode.condensed = false;
      break;
    case Dc4:
      mode.doubleWideLine = false;
      break;
    case Can:
      // The characters waiting in the line are never printed.
      line_.clear();
      state_.x = state_.leftMargin;
      break;
    case Bs: {
      const int x = state_.x - characterWidth(mode);
      // Only the position moves; the character already in the line stays, so the next one prints
      // over it.
      if (x >= state_.leftMargin) state_.x = x;
      break;
    }
    case Ht: {
      // Stops lie 8 characters apart at the current width, from the left margin. With a width of
      // 36, a position 300 units in moves to 576.
      const int stop = 8 * characterWidth(mode);
      const int x = state_.leftMargin + ((state_.x - state_.leftMargin) / stop + 1) * stop;
      if (x <= state_.rightMargin) state_.x = x;
      break;
    }
    default:  // NUL, BEL and the rest print nothing
      break;
  }
}

void StreamReader::character(std::uint8_t byte) {
  if (byte == Del) return;
  char32_t glyph = byte;
  bool italicTable = false;
  if (byte >= 128 && state_.mode.table == CharacterTable::Graphics) {
    glyph = cp850ToUnicode(byte);
  } else if (byte >= 128) {
    // In the italic table, 128 to 159 repeat the control codes, so 141 acts as CR.
    if (byte < 160) {
      control(static_cast<std::uint8_t>(byte - 128));  // the italic table has no glyphs here
      return;
    }
    if (byte == 255) return;
    // 160 to 254 are the characters 32 to 126 in italic: 193 prints an italic A. 255 would be DEL
    // and is skipped above.
    glyph = static_cast<char32_t>(byte - 128);
    italicTable = true;
  }
  // A character that does not fit before the right margin goes to the next
  // line, as if a line feed had come; that ends a line's double width too.
  PrintMode mode = printedMode();
  // At the left margin the character prints even if it is too wide, as a feed would gain no room.
  // The mode is worked out again afterwards because the feed ends one-line double width and may
  // leave the page's first line, where double height is held back.
  if (state_.x + characterWidth(mode) > state_.rightMargin && state_.x > state_.leftMargin) {
    lineFeed(state_.lineSpacing, state_.lineSpacingThirds);
    mode = printedMode();
  }
  PrintedCharacter printed;
  printed.mode = mode;
  printed.mode.italic = printed.mode.italic || italicTable;
  printed.byte = byte;
  printed.glyph = glyph;
  printed.x = state_.x;
  printed.y = state_.y;
  printed.width = characterWidth(mode);
  line_.push_back(printed);
  state_.x += printed.width;
}

void StreamReader::printBuffered() {
  if (line_.empty()) return;
  // The sink must take what it needs during the call, as the line is emptied right after.
  sink_.printLine(line_);
  line_.clear();
}

void StreamReader::carriageReturn() {
  printBuffered();
  state_.x = state_.leftMargin;
  // Only the 9-pin model ends one-line double width at a return; the other keeps it until a line
  // feed.
  if (model_ == PrinterModel::Pin9) state_.mode.doubleWideLine = false;
}

// Whole thirds are carried into y, so small steps do not drift. At 1/216 inch a feed is 1 unit and
// 2 thirds, and three feeds from 0 reach 1, 3 and 5.
void StreamReader::lineFeed(int distance, int thirds) {
  printBuffered();
  state_.y += distance;
  state_.yThirds += thirds;
  state_.y += state_.yThirds / 3;
  state_.yThirds %= 3;
  state_.x = state_.leftMargin;
  state_.mode.doubleWideLine = false;
}

// n/216 inch: five thirds of a unit a step.
void StreamReader::setLineSpacing216(int n) {
  state_.lineSpacing = 5 * n / 3;
  state_.lineSpacingThirds = 5 * n % 3;
}

// The mode a character prints in here. The OCR faces keep their size in
// double height, and nothing grows above a page's first line; a 9-pin
// printer prints condensed at full width in double height.
PrintMode StreamReader::printedMode() const {
  // Works on a copy, so double height held back on one line comes back on the next.
  PrintMode mode = state_.mode;
  if (!mode.doubleHigh) return mode;
  const bool ocr = mode.letterQuality && (mode.typeface == Typeface::OcrA || mode.typeface == Typeface::OcrB);
  if (ocr || onFirstLineOfPage()) mode.doubleHigh = false;
  if (mode.doubleHigh && model_ == PrinterModel::Pin9) mode.condensed = false;
  return mode;
}

bool StreamReader::onFirstLineOfPage() const {
  const std::int64_t intoPage = state_.y - state_.topOfForm;
  // Any leftover third means the line is already past the page top.
  return intoPage >= 0 && state_.yThirds == 0 && intoPage % state_.pageLength == 0;
}

// Forgets the unprinted line and all settings, but the paper does not move: y and its thirds are
// kept, and this place becomes the top of form.
void StreamReader::reset() {
  const std::int64_t y = state_.y;
  const int thirds = state_.yThirds;
  line_.clear();
  state_ = PrinterState{};
  // The default state has the narrow margin, so a wide carriage must be put back.
  state_.rightMargin = carriage_;
  state_.y = y;
  state_.yThirds = thirds;
  state_.topOfForm = y;
}

void StreamReader::finish() {
  printBuffered();
  // A sequence cut off by the end of the stream is dropped.
  phase_ = Phase::Text;
}

}  // namespace varnello
