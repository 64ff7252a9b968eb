// The terminal input decoder: any bytes a terminal (or a paste, or line noise)
// can send.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/backends/terminal/input_decoder.h"

namespace varnello {
namespace {

using fuzz::require;

bool isControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

void checkEvent(const InputEvent& event) {
  if (const auto* quit = std::get_if<QuitEvent>(&event)) {
    require(quit->signal == SIGINT || quit->signal == SIGQUIT,
            "Ctrl+C and Ctrl+\\ are the only quit events bytes make");
  }
  if (const auto* paste = std::get_if<PasteEvent>(&event)) {
    require(!paste->text.empty(), "a paste event holds text");
    for (char32_t ch : paste->text) {
      require(ch == U'\n' || !isControl(ch), "a paste holds no control character but line breaks");
      require(ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF), "a paste holds Unicode scalar values");
    }
  }
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    if (key->key == Key::Char) {
      require(!isControl(key->ch), "a text event holds no control character");
      require(key->ch <= 0x10FFFF && (key->ch < 0xD800 || key->ch > 0xDFFF),
              "a text event holds a Unicode scalar value");
    } else {
      require(key->ch == 0, "a key other than text carries no character");
    }
  }
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    require(mouse->row >= 0 && mouse->col >= 0, "a mouse event lies on the screen's side of 0");
  }
}

// Without ESC and 8-bit bytes every byte stands for itself.
bool isPlainAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (c == 0x1B || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::vector<InputEvent> plainAsciiEvents(std::string_view bytes) {
  std::vector<InputEvent> out;
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      out.emplace_back(KeyEvent{Key::Enter});
    } else if (c == '\t') {
      out.emplace_back(KeyEvent{Key::Tab});
    } else if (c == 0x7F || c == 0x08) {
      out.emplace_back(KeyEvent{Key::Backspace});
    } else if (c == 0x03 || c == 0x1C) {
      out.emplace_back(QuitEvent{c == 0x03 ? SIGINT : SIGQUIT});
    } else if (c >= 0x20) {
      out.emplace_back(KeyEvent{Key::Char, static_cast<char32_t>(c)});
    }
  }
  return out;
}

// A paste goes in as it comes, in pieces as the reads split it: its pieces
// taken together are the text.
std::vector<InputEvent> joinedPastes(const std::vector<InputEvent>& events) {
  std::vector<InputEvent> out;
  for (const InputEvent& event : events) {
    const auto* paste = std::get_if<PasteEvent>(&event);
    auto* last = out.empty() ? nullptr : std::get_if<PasteEvent>(&out.back());
    if (paste != nullptr && last != nullptr) {
      last->text += paste->text;
    } else {
      out.push_back(event);
    }
  }
  return out;
}

std::vector<InputEvent> decodeWhole(InputDecoder& decoder, std::string_view bytes) {
  std::vector<InputEvent> events = decoder.feed(bytes);
  for (const InputEvent& event : decoder.flushPending()) events.push_back(event);
  require(!decoder.hasPending(), "nothing is pending after a flush");
  return joinedPastes(events);
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  InputDecoder whole;
  const std::vector<InputEvent> events = decodeWhole(whole, bytes);
  for (const InputEvent& event : events) checkEvent(event);
  require(events.size() <= size, "no byte makes more than one event");

  // The terminal's reads split the bytes anywhere: one at a time must give the
  // same events, and a flush while nothing is pending changes nothing.
  InputDecoder single;
  std::vector<InputEvent> oneByOne;
  for (std::size_t i = 0; i < size; ++i) {
    single.feed(bytes.substr(i, 1), oneByOne);
    if (!single.hasPending()) {
      require(single.flushPending().empty(), "a flush with nothing pending yields nothing");
    }
  }
  for (const InputEvent& event : single.flushPending()) oneByOne.push_back(event);
  require(joinedPastes(oneByOne) == events, "bytes fed one at a time decode as when fed at once");

  // A flush leaves the decoder as new.
  require(decodeWhole(whole, bytes) == events, "a flushed decoder decodes as a new one");

  if (isPlainAscii(bytes)) {
    require(events == plainAsciiEvents(bytes), "plain ASCII is its keys");
  }
  return 0;
}
