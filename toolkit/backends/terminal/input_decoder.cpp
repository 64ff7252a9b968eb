#include "toolkit/backends/terminal/input_decoder.h"

#include <charconv>
#include <csignal>
#include <optional>

namespace varnello {

namespace {

KeyEvent keyOf(Key key, bool alt = false) { return KeyEvent{key, 0, alt}; }

// The final byte of a cursor key, alike in CSI and SS3 sequences.
std::optional<Key> cursorKeyOf(std::uint8_t final) {
  switch (final) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    default:
      return std::nullopt;
  }
}

// The numbers of a CSI parameter string ("1;3" -> {1, 3}); an empty field is
// 0, a field that is not a number makes the whole string unusable.
std::optional<std::vector<int>> parameters(std::string_view text) {
  std::vector<int> out;
  while (true) {
    auto semi = text.find(';');
    std::string_view field = text.substr(0, semi);
    int value = 0;
    if (!field.empty()) {
      auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (ec != std::errc{} || end != field.data() + field.size() || value < 0) {
        return std::nullopt;
      }
    }
    out.push_back(value);
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

// A mouse report's button code and 1-based cell as an event; motion, the
// middle and right buttons and anything else give none. The X10 form reports
// every release as button 3; SGR reports a release by its final byte.
std::optional<MouseEvent> mouseOf(int button, int x, int y, bool released = false) {
  if (x < 1 || y < 1) return std::nullopt;
  constexpr int ModifierBits = 4 | 8 | 16;  // Shift, Meta, Ctrl
  MouseEvent ev;
  ev.row = y - 1;
  ev.col = x - 1;
  switch (button & ~ModifierBits) {
    case 0:
      ev.action = released ? MouseAction::LeftRelease : MouseAction::LeftPress;
      return ev;
    case 3:
      if (released) return std::nullopt;
      ev.action = MouseAction::LeftRelease;
      return ev;
    case 64:
      if (released) return std::nullopt;
      ev.action = MouseAction::WheelUp;
      return ev;
    case 65:
      if (released) return std::nullopt;
      ev.action = MouseAction::WheelDown;
      return ev;
    default:
      return std::nullopt;
  }
}

// C1 controls that matter to the decoder, as characters.
constexpr char32_t C1Dcs = 0x90;
constexpr char32_t C1Sos = 0x98;
constexpr char32_t C1Csi = 0x9B;
constexpr char32_t C1St = 0x9C;
constexpr char32_t C1Osc = 0x9D;
constexpr char32_t C1Pm = 0x9E;
constexpr char32_t C1Apc = 0x9F;
constexpr char32_t C1Ss3 = 0x8F;

constexpr std::uint8_t CtrlC = 0x03;
constexpr std::uint8_t CtrlZ = 0x1A;
constexpr std::uint8_t CtrlBackslash = 0x1C;
constexpr std::uint8_t Bel = 0x07;
constexpr std::uint8_t Can = 0x18;
constexpr std::uint8_t Sub = 0x1A;

// What ends a bracketed paste.
constexpr std::string_view PasteEnd = "\x1b[201~";

// The letters after ESC that open a control string: DCS, SOS, OSC, PM, APC.
bool opensString(std::uint8_t b) {
  return b == 'P' || b == 'X' || b == ']' || b == '^' || b == '_';
}

}  // namespace

std::vector<InputEvent> InputDecoder::feed(std::string_view bytes) {
  std::vector<InputEvent> out;
  feed(bytes, out);
  return out;
}

void InputDecoder::feed(std::string_view bytes, std::vector<InputEvent>& out) {
  for (char c : bytes) byte(static_cast<std::uint8_t>(c), out);
  // A long paste goes in as it comes, not all at its end.
  if (state_ == State::Paste) givePaste(out);
}

std::vector<InputEvent> InputDecoder::flushPending() {
  std::vector<InputEvent> out;
  // Giving a string back feeds its bytes again, which may leave something
  // pending once more; each round is shorter than the one before.
  while (hasPending()) {
    if (state_ == State::Escape) {
      out.emplace_back(keyOf(Key::Escape));
    } else if (state_ == State::Csi && seq_.empty()) {
      out.emplace_back(KeyEvent{Key::Char, U'[', true});
    } else if (state_ == State::Ss3) {
      out.emplace_back(KeyEvent{Key::Char, U'O', true});
    } else if (state_ == State::Paste) {
      givePaste(out);
    } else if (state_ == State::String || state_ == State::StringEscape) {
      bool escapeLast = state_ == State::StringEscape;
      utf8_.reset();
      giveBackString(out);
      if (hasPending()) continue;
      if (escapeLast) out.emplace_back(keyOf(Key::Escape));
      continue;
    }
    reset();
    utf8_.reset();
  }
  return out;
}

void InputDecoder::reset() {
  if (state_ == State::Paste) {
    paste_.clear();
    pasteEndSeen_ = 0;
    pasteAfterCr_ = false;
    pasteUtf8_.reset();
  }
  state_ = State::Ground;
  seq_.clear();
  stringIntroducer_.reset();
  string_.clear();
  stringTooLong_ = false;
}

void InputDecoder::startString(std::optional<std::uint8_t> introducer) {
  reset();
  state_ = State::String;
  stringIntroducer_ = introducer;
}

// An unterminated string that began with ESC and a letter was Alt+letter and
// the keys typed after it (access keys are letters); any other is dropped.
void InputDecoder::giveBackString(std::vector<InputEvent>& out) {
  std::optional<std::uint8_t> introducer = stringIntroducer_;
  std::string bytes = std::move(string_);
  bool tooLong = stringTooLong_;
  reset();
  if (!introducer || (*introducer != 'P' && *introducer != 'X') || tooLong) return;
  out.emplace_back(KeyEvent{Key::Char, static_cast<char32_t>(*introducer), true});
  for (char c : bytes) byte(static_cast<std::uint8_t>(c), out);
}

void InputDecoder::stringByte(std::uint8_t b) {
  bool utf8St = !charset_ && b == 0x9C && !string_.empty() &&
                static_cast<std::uint8_t>(string_.back()) == 0xC2;
  bool byteSt = charset_ && (*charset_)[b] == C1St;
  if (b == Bel || utf8St || byteSt || b == Can || b == Sub) {
    // Ended (BEL, ST) or cancelled (CAN, SUB): nothing of it is input.
    reset();
    return;
  }
  if (b == 0x1B) {
    state_ = State::StringEscape;
    return;
  }
  if (string_.size() < MaxString) {
    string_ += static_cast<char>(b);
  } else {
    stringTooLong_ = true;
  }
}

void InputDecoder::byte(std::uint8_t b, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::Ground:
      ground(b, false, out);
      return;

    case State::Escape:
      if (b == '[') {
        state_ = State::Csi;
        seq_.clear();
      } else if (b == 'O') {
        state_ = State::Ss3;
      } else if (b == 0x1B) {
        // ESC ESC: the first was the Escape key on its own.
        out.emplace_back(keyOf(Key::Escape));
      } else if (opensString(b)) {
        startString(b);
      } else {
        state_ = State::Ground;
        ground(b, true, out);
      }
      return;

    case State::Csi:
      if (b >= 0x40 && b <= 0x7E) {
        if (b == 'M' && seq_.empty()) {
          state_ = State::X10Mouse;
          return;
        }
        finishCsi(b, out);
        // The start of a paste leaves the decoder in it.
        if (state_ == State::Csi) reset();
      } else if (b >= 0x20 && b <= 0x3F) {
        seq_ += static_cast<char>(b);
        if (seq_.size() > MaxSequence) {
          seq_.clear();
          state_ = State::Skip;
        }
      } else {
        // A control byte breaks the sequence off; the byte itself still counts.
        reset();
        byte(b, out);
      }
      return;

    case State::Skip:
      if (b >= 0x40 && b <= 0x7E) {
        reset();
      } else if (b < 0x20 || b > 0x7E) {
        reset();
        byte(b, out);
      }
      return;

    case State::Ss3:
      if (b >= 0x40 && b <= 0x7E) {
        finishSs3(b, out);
        reset();
      } else if (b >= 0x20 && b <= 0x3F) {
        // A modifier inside SS3 (ESC O 1 ; 5 A on some terminals): collect it
        // as CSI does.
        state_ = State::Csi;
        seq_.assign(1, static_cast<char>(b));
      } else {
        reset();
        byte(b, out);
      }
      return;

    case State::String:
      stringByte(b);
      return;

    case State::StringEscape:
      if (b == '\\') {
        reset();  // ESC "\\" is ST
        return;
      }
      // ESC and anything else: the string was never one the terminal sent;
      // the ESC begins a new sequence.
      giveBackString(out);
      state_ = State::Escape;
      byte(b, out);
      return;

    case State::Paste:
      pasteByte(b, out);
      return;

    case State::X10Mouse:
      seq_ += static_cast<char>(b);
      if (seq_.size() == 3) {
        finishX10(out);
        reset();
      }
      return;
  }
}

void InputDecoder::ground(std::uint8_t b, bool alt, std::vector<InputEvent>& out) {
  if (utf8_.pending() && Utf8Decoder::isContinuation(b)) {
    // A character that is overlong, a surrogate or out of range is dropped.
    if (utf8_.feed(b) == Utf8Decoder::Result::Char) character(utf8_.ch(), utf8Alt_, out);
    return;
  }
  // Anything but a continuation ends a broken character, which is dropped.
  utf8_.reset();
  if (b == 0x1B) {
    state_ = State::Escape;
    return;
  }
  if (b == CtrlC || b == CtrlBackslash) {
    out.emplace_back(QuitEvent{b == CtrlC ? SIGINT : SIGQUIT});
  } else if (b == CtrlZ) {
    suspend_ = true;
  } else if (b == '\r' || b == '\n') {
    out.emplace_back(keyOf(Key::Enter, alt));
  } else if (b == '\t') {
    out.emplace_back(keyOf(Key::Tab, alt));
  } else if (b == 0x7F || b == 0x08) {
    out.emplace_back(keyOf(Key::Backspace, alt));
  } else if (b < 0x20) {
    // Other control keys mean nothing here.
  } else if (b < 0x80) {
    out.emplace_back(KeyEvent{Key::Char, static_cast<char32_t>(b), alt});
  } else if (charset_) {
    if (char32_t ch = (*charset_)[b]; ch != 0) character(ch, alt, out);
  } else if (utf8_.feed(b) == Utf8Decoder::Result::Pending) {
    utf8Alt_ = alt;
  }
  // A stray continuation byte or an invalid lead byte is ignored.
}

// A character of text, or a C1 control, which is no more text than a C0 one:
// the 8-bit forms of CSI, SS3 and the string openers act as their ESC forms.
void InputDecoder::character(char32_t ch, bool alt, std::vector<InputEvent>& out) {
  if (ch < 0x80 || ch >= 0xA0) {
    out.emplace_back(KeyEvent{Key::Char, ch, alt});
    return;
  }
  switch (ch) {
    case C1Csi:
      state_ = State::Csi;
      seq_.clear();
      return;
    case C1Ss3:
      state_ = State::Ss3;
      return;
    case C1Dcs:
    case C1Sos:
    case C1Osc:
    case C1Pm:
    case C1Apc:
      startString(std::nullopt);
      return;
    default:
      return;
  }
}

void InputDecoder::finishCsi(std::uint8_t final, std::vector<InputEvent>& out) {
  std::string_view text = seq_;
  bool sgrMouse = !text.empty() && text.front() == '<';
  if (sgrMouse) text.remove_prefix(1);
  // Private markers and intermediates ("?", ">", " ") mean replies and keys we
  // do not know.
  if (text.find_first_not_of("0123456789;") != std::string_view::npos) return;
  auto params = parameters(text);
  if (!params) return;
  const std::vector<int>& p = *params;

  if (sgrMouse) {
    if ((final == 'M' || final == 'm') && p.size() == 3) {
      if (auto ev = mouseOf(p[0], p[1], p[2], final == 'm')) out.emplace_back(*ev);
    }
    return;
  }

  if (std::optional<Key> key = cursorKeyOf(final)) {
    out.emplace_back(keyOf(*key));
    return;
  }
  switch (final) {
    case 'Z':
      out.emplace_back(keyOf(Key::BackTab));
      return;
    case 'M':
      // rxvt's decimal mouse report: button + 32, column, row.
      if (p.size() == 3) {
        if (auto ev = mouseOf(p[0] - 32, p[1], p[2])) out.emplace_back(*ev);
      }
      return;
    case '~':
      switch (p.front()) {
        case 1:
        case 7:
          out.emplace_back(keyOf(Key::Home));
          return;
        case 2:
          out.emplace_back(keyOf(Key::Insert));
          return;
        case 3:
          out.emplace_back(keyOf(Key::Delete));
          return;
        case 4:
        case 8:
          out.emplace_back(keyOf(Key::End));
          return;
        case 5:
          out.emplace_back(keyOf(Key::PageUp));
          return;
        case 6:
          out.emplace_back(keyOf(Key::PageDown));
          return;
        case 200:
          // The rest is pasted text, up to ESC [ 201 ~.
          seq_.clear();
          state_ = State::Paste;
          return;
        default:
          return;  // function keys, a stray end of a paste
      }
    default:
      return;
  }
}

// A byte of a paste: the end marker is looked for byte by byte; what began
// like it and was not is text after all.
void InputDecoder::pasteByte(std::uint8_t b, std::vector<InputEvent>& out) {
  if (static_cast<char>(b) == PasteEnd[pasteEndSeen_]) {
    if (++pasteEndSeen_ < PasteEnd.size()) return;
    givePaste(out);
    reset();
    return;
  }
  if (pasteEndSeen_ > 0) {
    const std::string_view held = PasteEnd.substr(0, pasteEndSeen_);
    pasteEndSeen_ = 0;
    for (char c : held) pasteText(static_cast<std::uint8_t>(c));
    pasteByte(b, out);
    return;
  }
  pasteText(b);
}

// A CR, an LF, or a CR LF is one line break; other control codes (Tab, Esc,
// Ctrl+C, C1 controls) are dropped, as is a broken character.
void InputDecoder::pasteText(std::uint8_t b) {
  const bool afterCr = std::exchange(pasteAfterCr_, false);
  char32_t ch = 0;
  if (charset_) {
    ch = (*charset_)[b];
  } else if (pasteUtf8_.pending() && Utf8Decoder::isContinuation(b)) {
    if (pasteUtf8_.feed(b) != Utf8Decoder::Result::Char) return;
    ch = pasteUtf8_.ch();
  } else {
    pasteUtf8_.reset();
    if (b >= 0x80) {
      pasteUtf8_.feed(b);
      return;
    }
    ch = b;
  }
  if (ch == U'\r' || ch == U'\n') {
    if (ch == U'\n' && afterCr) return;
    paste_ += U'\n';
    pasteAfterCr_ = ch == U'\r';
    return;
  }
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return;
  paste_ += ch;
}

void InputDecoder::givePaste(std::vector<InputEvent>& out) {
  if (paste_.empty()) return;
  out.emplace_back(PasteEvent{std::move(paste_)});
  paste_.clear();
}

void InputDecoder::finishSs3(std::uint8_t final, std::vector<InputEvent>& out) {
  if (std::optional<Key> key = cursorKeyOf(final)) {
    out.emplace_back(keyOf(*key));
  } else if (final == 'M') {
    out.emplace_back(keyOf(Key::Enter));  // keypad Enter
  }
  // F1-F4 and the rest of the keypad mean nothing here.
}

void InputDecoder::finishX10(std::vector<InputEvent>& out) {
  auto value = [this](std::size_t i) { return static_cast<std::uint8_t>(seq_[i]) - 32; };
  if (auto ev = mouseOf(value(0), value(1), value(2))) out.emplace_back(*ev);
}

}  // namespace varnello
