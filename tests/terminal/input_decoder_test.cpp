#include "toolkit/backends/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/terminal/single_byte_tables.h"

namespace varnello {
namespace {

KeyEvent key(Key k, bool alt = false) { return KeyEvent{k, 0, alt}; }
PasteEvent paste(std::u32string text) { return PasteEvent{std::move(text)}; }
KeyEvent ch(char32_t c, bool alt = false) { return KeyEvent{Key::Char, c, alt}; }
MouseEvent mouse(MouseAction action, int row, int col) { return MouseEvent{action, row, col}; }

std::string describe(const InputEvent& ev) {
  if (auto* k = std::get_if<KeyEvent>(&ev)) {
    return "key " + std::to_string(static_cast<int>(k->key)) + " ch " +
           std::to_string(static_cast<unsigned>(k->ch)) + (k->alt ? " alt" : "");
  }
  if (auto* m = std::get_if<MouseEvent>(&ev)) {
    return "mouse " + std::to_string(static_cast<int>(m->action)) + " at " +
           std::to_string(m->row) + "," + std::to_string(m->col);
  }
  if (auto* p = std::get_if<PasteEvent>(&ev)) {
    std::string text;
    for (char32_t c : p->text) {
      if (c == U'\n') {
        text += "\\n";
      } else if (c < 0x80) {
        text += static_cast<char>(c);
      } else {
        text += "U+" + std::to_string(static_cast<unsigned>(c));
      }
    }
    return "paste \"" + text + "\"";
  }
  return "quit " + std::to_string(std::get<QuitEvent>(ev).signal);
}

std::string describe(const std::vector<InputEvent>& events) {
  std::string out = "[";
  for (const auto& ev : events) out += describe(ev) + "; ";
  return out + "]";
}

std::string printable(const std::string& bytes) {
  std::string out;
  // The bytes are taken as unsigned: where char is signed, 0xC3 would be negative, count as below
  // 0x20 and print with extra F digits.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "ESC";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Case {
  std::string bytes;
  std::vector<InputEvent> events;
};

// Each case is fed in one piece, then the escape delay is taken as passed.
void expectDecodes(const std::vector<Case>& cases,
                   const std::optional<SingleByteCharset>& charset = std::nullopt) {
  for (const auto& c : cases) {
    // A new decoder for each case, so that an unfinished sequence cannot leak into the next one.
    InputDecoder decoder = charset ? InputDecoder(*charset) : InputDecoder();
    auto events = decoder.feed(c.bytes);
    // The bytes alone cannot tell a lone ESC from the start of a slow sequence. The flush decides
    // it as if nothing more came, and its events go after those of the feed.
    auto rest = decoder.flushPending();
    events.insert(events.end(), rest.begin(), rest.end());
    EXPECT_EQ(events, c.events) << "input: " << printable(c.bytes) << "\n got: " << describe(events)
                                << "\n want: " << describe(c.events);
    EXPECT_FALSE(decoder.hasPending()) << printable(c.bytes);
  }
}

TEST(InputDecoder, PlainKeysAndText) {
  // The control key case passes its length, 4, because the NUL in it would otherwise end the
  // string after one byte.
  expectDecodes({
      {"a", {ch(U'a')}},
      {"Az 9", {ch(U'A'), ch(U'z'), ch(U' '), ch(U'9')}},
      {"\r", {key(Key::Enter)}},
      {"\n", {key(Key::Enter)}},
      {"\t", {key(Key::Tab)}},
      {"\x7F", {key(Key::Backspace)}},
      {"\x08", {key(Key::Backspace)}},
      {std::string("\x01\x00\x1Fx", 4), {ch(U'x')}},  // other control keys mean nothing
      {"~", {ch(U'~')}},
  });
}

TEST(InputDecoder, Utf8CharactersAndBrokenBytes) {
  // Bytes that form no valid character vanish without a replacement, and decoding resumes at the
  // next byte that can start one: after the lone 0xC3 the x is still text. 0xC3 0xA9 gives (3 <<
  // 6) + 0x29 = 0xE9.
  expectDecodes({
      {"\xC3\xA9", {ch(U'\u00E9')}},  // é
      {"\xC3\x9F\xC3\xB1", {ch(U'\u00DF'), ch(U'\u00F1')}},
      {"\xE2\x82\xAC", {ch(U'\u20AC')}},  // € decodes; turning it into a byte is not ours
      {"\xF0\x9F\x98\x80", {ch(U'\U0001F600')}},
      {"\x80x", {ch(U'x')}},  // stray continuation
      {"\xC3x", {ch(U'x')}},  // lead without continuation
      {"\xC0\xAF", {}},       // overlong "/"
      {"\xED\xA0\x80", {}},   // surrogate
      {"\xC2\x85", {}},       // C1 control
      {"\xFF\xFEq", {ch(U'q')}},
      {"\xE2\x82", {}},  // cut short, then silence
  });
}

TEST(InputDecoder, CursorAndEditingKeys) {
  // Terminals differ in what they send for the same key, so several spellings lead to one event:
  // Home comes as CSI H, SS3 H, CSI 1~ or CSI 7~.
  expectDecodes({
      {"\x1B[A", {key(Key::Up)}},      {"\x1B[B", {key(Key::Down)}},
      {"\x1B[C", {key(Key::Right)}},   {"\x1B[D", {key(Key::Left)}},
      {"\x1BOA", {key(Key::Up)}},      {"\x1BOD", {key(Key::Left)}},
      {"\x1B[H", {key(Key::Home)}},    {"\x1B[F", {key(Key::End)}},
      {"\x1B[1~", {key(Key::Home)}},   {"\x1B[4~", {key(Key::End)}},
      {"\x1B[7~", {key(Key::Home)}},   {"\x1B[8~", {key(Key::End)}},
      {"\x1BOH", {key(Key::Home)}},    {"\x1BOF", {key(Key::End)}},
      {"\x1B[2~", {key(Key::Insert)}}, {"\x1B[3~", {key(Key::Delete)}},
      {"\x1B[5~", {key(Key::PageUp)}}, {"\x1B[6~", {key(Key::PageDown)}},
      {"\x1B[Z", {key(Key::BackTab)}}, {"\x1BOM", {key(Key::Enter)}},
  });
}

TEST(InputDecoder, ModifiedKeysGiveThePlainKey) {
  // The number after the semicolon is the modifier (2 Shift, 3 Alt, 5 Ctrl) and is dropped, so
  // even the Alt form leaves alt false. Complete sequences without a meaning here give no event,
  // and their bytes do not turn up as text.
  expectDecodes({
      {"\x1B[1;3A", {key(Key::Up)}},
      {"\x1B[1;5D", {key(Key::Left)}},
      {"\x1B[3;2~", {key(Key::Delete)}},
      {"\x1BO1;5C", {key(Key::Right)}},
      {"\x1B[15~", {}},    // F5
      {"\x1B[200~", {}},   // paste bracket
      {"\x1B[?1;2c", {}},  // a device attribute reply
      {"\x1BOP", {}},      // F1
  });
}

TEST(InputDecoder, AltKeysAndTheEscapeKey) {
  // ESC directly before a character means Alt with that key. A second ESC settles the first as the
  // Escape key, so ESC ESC [ A is Escape and then Up. An ESC [ or ESC O with nothing after it
  // becomes Alt with that character at the flush.
  expectDecodes({
      {"\x1B", {key(Key::Escape)}},
      {"\x1Bo", {ch(U'o', true)}},
      {"\x1BY", {ch(U'Y', true)}},
      {"\x1B\xC3\xA9", {ch(U'\u00E9', true)}},
      {"\x1B\r", {key(Key::Enter, true)}},
      {"\x1B\x1B", {key(Key::Escape), key(Key::Escape)}},
      {"\x1B[", {ch(U'[', true)}},
      {"\x1BO", {ch(U'O', true)}},
      {"\x1B\x1B[A", {key(Key::Escape), key(Key::Up)}},
      {"x\x1B", {ch(U'x'), key(Key::Escape)}},
  });
}

TEST(InputDecoder, MouseReports) {
  // Three report formats give the same events. With "<" the fields are decimal button, column and
  // row, and a final m means release: 0;80;25 is row 24, column 79. The three-byte form adds 32 to
  // each value, so "0" (48) is column 48 - 32 - 1 = 15 and "*" (42) is row 9. The form with
  // decimals but no "<" adds 32 to the button alone: 35 is 3, a release.
  expectDecodes({
      {"\x1B[<0;1;1M", {mouse(MouseAction::LeftPress, 0, 0)}},
      {"\x1B[<0;80;25M", {mouse(MouseAction::LeftPress, 24, 79)}},
      {"\x1B[<0;12;5m", {mouse(MouseAction::LeftRelease, 4, 11)}},
      {"\x1B[<16;12;5m", {mouse(MouseAction::LeftRelease, 4, 11)}},
      {"\x1B[<2;12;5m", {}},   // right button released
      {"\x1B[<64;12;5m", {}},  // the wheel has no release
      {"\x1B[<64;3;4M", {mouse(MouseAction::WheelUp, 3, 2)}},
      {"\x1B[<65;3;4M", {mouse(MouseAction::WheelDown, 3, 2)}},
      {"\x1B[<16;3;4M", {mouse(MouseAction::LeftPress, 3, 2)}},  // Ctrl+click
      {"\x1B[<1;3;4M", {}},                                      // middle
      {"\x1B[<2;3;4M", {}},                                      // right
      {"\x1B[<32;3;4M", {}},                                     // drag
      {"\x1B[<35;3;4M", {}},                                     // motion
      {"\x1B[<0;0;4M", {}},                                      // off the screen
      {"\x1B[<0;3M", {}},                                        // a field missing
      {"\x1B[<0;3;4;5M", {}},                                    // a field too many
      {"\x1B[<0;300;200M", {mouse(MouseAction::LeftPress, 199, 299)}},
      {"\x1B[M !!", {mouse(MouseAction::LeftPress, 0, 0)}},
      {"\x1B[M 0*", {mouse(MouseAction::LeftPress, 9, 15)}},
      {"\x1B[M#0*", {mouse(MouseAction::LeftRelease, 9, 15)}},  // a release, of any button
      {"\x1B[M`0*", {mouse(MouseAction::WheelUp, 9, 15)}},
      {"\x1B[Ma0*", {mouse(MouseAction::WheelDown, 9, 15)}},
      {"\x1B[32;16;10M", {mouse(MouseAction::LeftPress, 9, 15)}},
      {"\x1B[35;16;10M", {mouse(MouseAction::LeftRelease, 9, 15)}},
  });
}

// Replies to queries and pasted escape codes: nothing of them is text.
TEST(InputDecoder, ControlStringsAreSwallowedToTheirEnd) {
  expectDecodes({
      {"\x1B]0;title\x07x", {ch(U'x')}},
      {"\x1B]11;rgb:0000/0000/0000\x1B\\x", {ch(U'x')}},
      {"\x1BP1$r0m\x1B\\x", {ch(U'x')}},  // DCS
      {"\x1BP>|tmux 3.3a\x1B\\", {}},
      {"\x1B_Gi=1;OK\x1B\\", {}},  // APC
      {"\x1B^private\x07", {}},    // PM
      {"\x1BXstart of string\x1B\\", {}},
      {"\x1B]2;Gr\xC3\xBC\xC3\x9F"
       "e\x07ok",
       {ch(U'o'), ch(U'k')}},
      {"\x1B]0;cancelled\x18q", {ch(U'q')}},  // CAN
      {"\x1B]0;" + std::string(10000, 'a') + "\x07z", {ch(U'z')}},
      {"\x1B]0;no end, then silence", {}},
  });
}

TEST(InputDecoder, C1ControlsAreNotText) {
  // A C1 control stands for ESC and the byte 0x40 lower: 0x9D is ESC ] and 0x9B is ESC [. In UTF-8
  // it arrives as two bytes, 0xC2 first, so a bare 0x9D is a broken byte and the text after it is
  // kept.
  expectDecodes({
      {"\xC2\x9D"
       "0;title\xC2\x9C"
       "x",
       {ch(U'x')}},  // 8-bit OSC and ST, as UTF-8
      {"\xC2\x90"
       "1$r0m\x07y",
       {ch(U'y')}},  // 8-bit DCS, ended by BEL
      {"\xC2\x9F"
       "apc\x1B\\",
       {}},
      {"\xC2\x9B"
       "A",
       {key(Key::Up)}},  // 8-bit CSI
      {"\xC2\x9B"
       "<0;3;4M",
       {mouse(MouseAction::LeftPress, 3, 2)}},
      {"\xC2\x8F"
       "B",
       {key(Key::Down)}},  // 8-bit SS3
      {"\xC2\x84\xC2\x9C\xC2\x85z", {ch(U'z')}},
      {"\x9D"
       "0;t\x07q",
       {ch(U'0'), ch(U';'), ch(U't'), ch(U'q')}},  // not UTF-8: a broken byte
  });
}

// ESC and a letter that opens a string is also what Alt and that letter send
// (Alt+P presses "&Print"): with no end to the string it was typed.
TEST(InputDecoder, UnendedStringAfterEscLetterIsTheKeysTyped) {
  // At the flush the letter becomes an Alt key and the bytes held after it are decoded afresh, so
  // ESC P ESC [ A gives Alt+P and then Up. An unended ESC ] gives nothing instead.
  expectDecodes({
      {"\x1BP", {ch(U'P', true)}},
      {"\x1BX", {ch(U'X', true)}},
      {"\x1B]", {}},  // no access key is "]"
      {"\x1BPab", {ch(U'P', true), ch(U'a'), ch(U'b')}},
      {"\x1BP\x1B[A", {ch(U'P', true), key(Key::Up)}},
      {"\x1BPa\x1B", {ch(U'P', true), ch(U'a'), key(Key::Escape)}},
      {"\x1BX\x1BPq", {ch(U'X', true), ch(U'P', true), ch(U'q')}},
      {"\x1BP\xC3\xA9", {ch(U'P', true), ch(U'\u00E9')}},
      {"\x1BP\x1Bo", {ch(U'P', true), ch(U'o', true)}},
  });
}

TEST(InputDecoder, SingleByteCharacterSets) {
  // With a table, 0xC3 0xA9 is two characters and bytes from 0x80 to 0x9F act as C1 controls
  // directly, without the 0xC2 in front.
  expectDecodes(
      {
          {"Gr\xFC\xDF"
           "e",
           {ch(U'G'), ch(U'r'), ch(U'\u00FC'), ch(U'\u00DF'), ch(U'e')}},
          {"\xC3\xA9", {ch(U'\u00C3'), ch(U'\u00A9')}},  // not UTF-8 here
          {"\x1B\xE9", {ch(U'\u00E9', true)}},
          {"\x9D"
           "0;title\x9C"
           "x",
           {ch(U'x')}},  // 8-bit OSC and ST
          {"\x90"
           "q\x07",
           {}},
          {"\x9B"
           "A",
           {key(Key::Up)}},
          {"\x85z", {ch(U'z')}},
          {"\x1B]0;t\x1B\\\xE4", {ch(U'\u00E4')}},
      },
      latin1());
  // In the ASCII table the entries from 128 are 0, so both 0xFC and 0x9B are dropped. 0x9B does
  // not start a sequence here, which leaves the A behind it as text.
  expectDecodes({{"\xFC"
                  "a\x9B"
                  "A",
                  {ch(U'a'), ch(U'A')}}},
                ascii());
}

TEST(InputDecoder, BrokenSequencesAreSwallowed) {
  // A control byte ends the broken sequence and still acts itself: the CR gives Enter and the ESC
  // starts the next sequence. An overlong sequence is swallowed up to its final letter, so neither
  // its digits nor that letter turn up as text.
  expectDecodes({
      {"\x1B[1;3", {}},                            // cut short, then silence
      {"\x1B[M !", {}},                            // mouse report cut short
      {"\x1B[1\rx", {key(Key::Enter), ch(U'x')}},  // a control byte breaks it off
      {"\x1B[1\x1B[A", {key(Key::Up)}},
      {"\x1B[" + std::string(100, '1') + "Ax", {ch(U'x')}},  // far too long
      {"\x1B[" + std::string(100, ';') + "\rx", {key(Key::Enter), ch(U'x')}},
      {"\x1B[<" + std::string(40, '9') + ";1;1Mz", {ch(U'z')}},
      {"\x1B[99999999999999999999A", {}},
  });
}

// The terminal makes no signals of these keys (so that a paste cannot):
// Ctrl+C and Ctrl+\ end the program as their signals would.
TEST(InputDecoder, CtrlCAndCtrlBackslashEndTheProgramCtrlZSuspends) {
  expectDecodes({
      {"\x03", {QuitEvent{SIGINT}}},
      {"\x1C", {QuitEvent{SIGQUIT}}},
      {"a\x03" "b", {ch(U'a'), QuitEvent{SIGINT}, ch(U'b')}},
  });
  InputDecoder decoder;
  EXPECT_EQ(decoder.feed("x\x1Ay"), (std::vector<InputEvent>{ch(U'x'), ch(U'y')}));
  EXPECT_TRUE(decoder.takeSuspend());
  EXPECT_FALSE(decoder.takeSuspend());
  EXPECT_TRUE(decoder.feed("\x1B[200~\x1A\x1B[201~").empty());
  EXPECT_FALSE(decoder.takeSuspend()) << "a pasted Ctrl+Z is no key";
}

// A bracketed paste is text, whatever it holds: line breaks (CR, LF, CR LF)
// are kept as one each, every other control code is dropped, and nothing of
// it is a key, Esc, Tab, Enter and Ctrl+C included.
TEST(InputDecoder, ABracketedPasteIsTextNotKeys) {
  const std::string start = "\x1B[200~";
  const std::string end = "\x1B[201~";
  expectDecodes({
      {start + "Ann Smith\r12 Mill Lane\x03" + end, {paste(U"Ann Smith\n12 Mill Lane")}},
      {start + "a\r\nb\nc\rd" + end, {paste(U"a\nb\nc\nd")}},
      {start + "\r\r" + end, {paste(U"\n\n")}},
      {start + "tab\there\x1B esc\x7F" + end, {paste(U"tabhere esc")}},
      {start + "Z\xC3\xBCrich \xE2\x82\xAC" + end, {paste(U"Z\u00FCrich \u20AC")}},
      {start + "\xC2\x9B" "1A" + end, {paste(U"1A")}},  // an 8-bit CSI is no key either
      {start + "\x1B[201" + end, {paste(U"[201")}},   // what began like the end
      {start + "\x1B[20x" + end + "q", {paste(U"[20x"), ch(U'q')}},
      {start + end, {}},
      {start + "x" + end + "\x1B[A", {paste(U"x"), key(Key::Up)}},
      {"\x1B[201~k", {ch(U'k')}},  // an end without a start is nothing
  });
  // In a single-byte character set the bytes are its characters.
  expectDecodes({{start + "caf\xE9\r" + end, {paste(U"caf\u00E9\n")}}}, latin1());
}

// The terminal's reads split a paste anywhere; it goes in as it comes, and
// waits for its end however long that takes.
TEST(InputDecoder, APasteSplitAcrossReadsGoesInAsItComes) {
  InputDecoder decoder;
  EXPECT_EQ(decoder.feed("\x1B[200~Ann\r"), (std::vector<InputEvent>{paste(U"Ann\n")}));
  EXPECT_FALSE(decoder.awaitsSequence());
  EXPECT_TRUE(decoder.hasPending());
  EXPECT_EQ(decoder.feed("\nMill \xC3"), (std::vector<InputEvent>{paste(U"Mill ")}));
  EXPECT_EQ(decoder.feed("\xBC\x1B[20"), (std::vector<InputEvent>{paste(U"\u00FC")}));
  EXPECT_TRUE(decoder.feed("1~").empty());
  EXPECT_FALSE(decoder.hasPending());
  EXPECT_EQ(decoder.feed("\r"), (std::vector<InputEvent>{key(Key::Enter)}));
}

TEST(InputDecoder, SequencesSplitAcrossReads) {
  InputDecoder decoder;
  // An empty result together with hasPending() means the decoder is waiting, not that the bytes
  // were dropped.
  EXPECT_TRUE(decoder.feed("\x1B").empty());
  EXPECT_TRUE(decoder.hasPending());
  EXPECT_TRUE(decoder.feed("[<0;1").empty());
  EXPECT_TRUE(decoder.feed(";2").empty());
  // The report was gathered over four feeds: button 0, column 1, row 2, which is row 1, column 0
  // counted from 0. The q in the same feed is decoded after it.
  EXPECT_EQ(decoder.feed("Mq"),
            (std::vector<InputEvent>{mouse(MouseAction::LeftPress, 1, 0), ch(U'q')}));
  EXPECT_FALSE(decoder.hasPending());
  EXPECT_TRUE(decoder.feed("\xC3").empty());
  EXPECT_TRUE(decoder.hasPending());
  EXPECT_EQ(decoder.feed("\xBC"), (std::vector<InputEvent>{ch(U'\u00FC')}));
  EXPECT_TRUE(decoder.feed("\x1B]0;ti").empty());
  EXPECT_TRUE(decoder.hasPending());
  // The feed ends between the two bytes of the terminator ESC \, so the ESC must be kept until the
  // backslash arrives.
  EXPECT_TRUE(decoder.feed("tle\x1B").empty());
  EXPECT_EQ(decoder.feed("\\k"), (std::vector<InputEvent>{ch(U'k')}));
}

TEST(InputDecoder, RandomBytesNeverBreakIt) {
  // A fixed seed makes a failing round come back on the next run.
  std::mt19937 random(850);
  std::uniform_int_distribution<int> byteOf(0, 255);
  const std::string interesting = "\x1B[<;0123456789MmO~AZP]X^_\\\x07\r\xC3\xA9\xC2\x9B\x9C";
  std::uniform_int_distribution<std::size_t> pick(0, interesting.size() - 1);
  for (int round = 0; round < 2000; ++round) {
    InputDecoder decoder;
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
      // About half of the bytes come from those that open, fill or end sequences; evenly spread
      // bytes would rarely get deep into one.
      bytes += random() % 2 ? static_cast<char>(byteOf(random)) : interesting[pick(random)];
    }
    // 64 bytes in steps of 7 make nine full pieces and one of a single byte, so sequences get cut
    // at varying places.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
      for (const auto& ev : decoder.feed(std::string_view(bytes).substr(at, 7))) {
        if (auto* m = std::get_if<MouseEvent>(&ev)) {
          // A report with coordinate 0 would come out as -1 after counting from 0, so such reports
          // must have been dropped.
          EXPECT_GE(m->row, 0) << printable(bytes);
          EXPECT_GE(m->col, 0) << printable(bytes);
        }
      }
    }
    // Ends any open string or sequence first; otherwise the Up key below could be swallowed as
    // part of it.
    decoder.flushPending();
    ASSERT_FALSE(decoder.hasPending()) << printable(bytes);
    // Whatever came before, the decoder is ready for a plain key.
    EXPECT_EQ(decoder.feed("\x1B[A"), (std::vector<InputEvent>{key(Key::Up)})) << printable(bytes);
  }
}

}  // namespace
}  // namespace varnello
