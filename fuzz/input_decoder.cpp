// The terminal input decoder: any bytes a terminal (or a paste, or line noise)
// can send.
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
  require(!std::holds_alternative<QuitEvent>(event), "bytes never make a quit event");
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
    } else if (c >= 0x20) {
      out.emplace_back(KeyEvent{Key::Char, static_cast<char32_t>(c)});
    }
  }
  return out;
}

std::vector<InputEvent> decodeWhole(InputDecoder& decoder, std::string_view bytes) {
  std::vector<InputEvent> events = decoder.feed(bytes);
  for (const InputEvent& event : decoder.flushPending()) events.push_back(event);
  require(!decoder.hasPending(), "nothing is pending after a flush");
  return events;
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
  require(oneByOne == events, "bytes fed one at a time decode as when fed at once");

  // A flush leaves the decoder as new.
  require(decodeWhole(whole, bytes) == events, "a flushed decoder decodes as a new one");

  if (isPlainAscii(bytes)) {
    require(events == plainAsciiEvents(bytes), "plain ASCII is its keys");
  }
  return 0;
}
