#pragma once

#include <string>
#include <variant>

namespace varnello {

// Keys other than printable characters. Key::Char carries the character.
enum class Key {
  Char,
  Enter,
  Tab,
  BackTab,
  Escape,
  Backspace,
  Delete,
  Insert,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
};

struct KeyEvent {
  Key key = Key::Char;
  char32_t ch = 0;  // the Unicode character of Key::Char
  bool alt = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A click is a press and a release on the same control; the wheel acts at once.
enum class MouseAction { LeftPress, LeftRelease, WheelUp, WheelDown };

// Screen cells count from 0 at the top-left corner.
struct MouseEvent {
  MouseAction action = MouseAction::LeftPress;
  int row = 0;
  int col = 0;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// The terminal is going away (SIGTERM, SIGHUP, SIGINT, SIGQUIT, end of input): the
// program ends after the terminal is restored, with 128 plus the signal's
// number as its exit status, as shells expect of a program a signal ended.
struct QuitEvent {
  int signal = 0;
  friend bool operator==(const QuitEvent&, const QuitEvent&) = default;
};

// Text the user pasted: it goes into the focused text box as text, never as
// keys. Line breaks are '\n'; no other control character is in it.
struct PasteEvent {
  std::u32string text;
  friend bool operator==(const PasteEvent&, const PasteEvent&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent, QuitEvent, PasteEvent>;

}  // namespace varnello
