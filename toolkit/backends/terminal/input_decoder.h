#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/forms/input_event.h"

namespace varnello {

// Turns the bytes a terminal sends into key and mouse events: UTF-8 text,
// control keys, CSI and SS3 sequences, Alt as a leading ESC, and xterm mouse
// reports (SGR and the older X10 form). Garbage is swallowed; nothing here
// waits or reads.
class InputDecoder {
 public:
  // Longest sequence we collect; anything longer is swallowed up to its end.
  static constexpr std::size_t MaxSequence = 32;

  std::vector<InputEvent> feed(std::string_view bytes);
  void feed(std::string_view bytes, std::vector<InputEvent>& out);

  // No further byte arrived within the escape delay: a lone ESC is the Escape
  // key, ESC "[" or ESC "O" alone are Alt+"[" and Alt+"O", and an unfinished
  // sequence or character is dropped.
  std::vector<InputEvent> flushPending();
  // Whether a byte is held back waiting for the rest of its sequence, so the
  // caller should wait only the escape delay for more.
  bool hasPending() const { return state_ != State::Ground || utf8Left_ > 0; }

 private:
  enum class State { Ground, Escape, Csi, Ss3, X10Mouse, Skip };

  void byte(std::uint8_t b, std::vector<InputEvent>& out);
  void ground(std::uint8_t b, bool alt, std::vector<InputEvent>& out);
  void utf8(std::uint8_t b, std::vector<InputEvent>& out);
  void finishCsi(std::uint8_t final, std::vector<InputEvent>& out);
  void finishSs3(std::uint8_t final, std::vector<InputEvent>& out);
  void finishX10(std::vector<InputEvent>& out);
  void reset();

  State state_ = State::Ground;
  std::string seq_;  // bytes after ESC "[" (or ESC "[" "M" for X10)
  int utf8Left_ = 0;
  char32_t utf8Char_ = 0;
  char32_t utf8Min_ = 0;
  bool utf8Alt_ = false;
};

}  // namespace varnello
