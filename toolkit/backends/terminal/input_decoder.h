#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/core/utf8.h"
#include "toolkit/forms/input_event.h"

namespace varnello {

// The characters of a terminal whose character set has one byte a character
// (ISO-8859-x, ASCII): byte -> Unicode, 0 where the byte stands for nothing.
using SingleByteCharset = std::array<char32_t, 256>;

// Turns the bytes a terminal sends into key and mouse events: text (UTF-8, or
// a single-byte character set), control keys, CSI and SS3 sequences, Alt as a
// leading ESC, xterm mouse reports (SGR and the older X10 form), and the
// control strings (OSC, DCS, APC, PM, SOS) that terminals send as replies,
// which are swallowed whole, as are C1 controls. Garbage is swallowed;
// nothing here waits or reads. The terminal sends Ctrl+C, Ctrl+\ and Ctrl+Z
// as bytes (its line discipline makes no signals of them, so that a paste
// cannot): Ctrl+C and Ctrl+\ end the program as SIGINT and SIGQUIT would,
// Ctrl+Z asks for a suspend. A bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~)
// is text: its line breaks kept, every other control byte dropped.
class InputDecoder {
 public:
  // Longest sequence we collect; anything longer is swallowed up to its end.
  static constexpr std::size_t MaxSequence = 32;
  // Longest control string kept for giving back as keys (see flushPending).
  static constexpr std::size_t MaxString = 4096;

  // A UTF-8 terminal.
  InputDecoder() = default;
  explicit InputDecoder(const SingleByteCharset& charset) : charset_(charset) {}

  std::vector<InputEvent> feed(std::string_view bytes);
  void feed(std::string_view bytes, std::vector<InputEvent>& out);

  // No further byte arrived within the escape delay: a lone ESC is the Escape
  // key, ESC "[" or ESC "O" alone are Alt+"[" and Alt+"O", and an unfinished
  // sequence or character is dropped, and so is an unfinished control string,
  // except one that began with ESC and a letter: that was typed, not sent by
  // the terminal (Alt+P, then keys), and comes back as those keys. A paste
  // under way ends with the text it has.
  std::vector<InputEvent> flushPending();
  // Whether a byte is held back waiting for the rest of its sequence, so the
  // caller should wait only the escape delay for more.
  bool hasPending() const { return state_ != State::Ground || utf8_.pending(); }
  // Whether the rest of a sequence is awaited, which the caller waits for
  // no longer than the escape delay. A paste under way is not: it lasts
  // until its end comes, however long the terminal takes to send it.
  bool awaitsSequence() const { return hasPending() && state_ != State::Paste; }
  // Whether Ctrl+Z came since the last look.
  bool takeSuspend() { return std::exchange(suspend_, false); }

 private:
  enum class State { Ground, Escape, Csi, Ss3, X10Mouse, Skip, String, StringEscape, Paste };

  void byte(std::uint8_t b, std::vector<InputEvent>& out);
  void ground(std::uint8_t b, bool alt, std::vector<InputEvent>& out);
  void character(char32_t ch, bool alt, std::vector<InputEvent>& out);
  void stringByte(std::uint8_t b);
  void startString(std::optional<std::uint8_t> introducer);
  void giveBackString(std::vector<InputEvent>& out);
  void finishCsi(std::uint8_t final, std::vector<InputEvent>& out);
  void finishSs3(std::uint8_t final, std::vector<InputEvent>& out);
  void finishX10(std::vector<InputEvent>& out);
  void pasteByte(std::uint8_t b, std::vector<InputEvent>& out);
  void pasteText(std::uint8_t b);
  void givePaste(std::vector<InputEvent>& out);
  void reset();

  std::optional<SingleByteCharset> charset_;
  State state_ = State::Ground;
  std::string seq_;  // bytes after ESC "[" (or ESC "[" "M" for X10)
  Utf8Decoder utf8_;
  bool utf8Alt_ = false;
  // A control string: the letter after ESC that began it (none for an 8-bit
  // introducer), and its bytes so far, kept while they may still be keys.
  std::optional<std::uint8_t> stringIntroducer_;
  std::string string_;
  bool stringTooLong_ = false;
  bool suspend_ = false;
  // A paste under way: its text so far, how much of the end marker has come,
  // and its own character decoder.
  std::u32string paste_;
  std::size_t pasteEndSeen_ = 0;
  bool pasteAfterCr_ = false;
  Utf8Decoder pasteUtf8_;
};

}  // namespace varnello
