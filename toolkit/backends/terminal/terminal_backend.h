#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "toolkit/backends/backend.h"
#include "toolkit/backends/terminal/input_decoder.h"
#include "toolkit/backends/terminal/terminal_charset.h"
#include "toolkit/backends/terminal/terminal_style.h"

struct screen;  // curses' SCREEN; only the .cpp includes curses

namespace varnello {

// The real screen: ncursesw for output, raw bytes from the terminal for input.
// Terminal size changes, Ctrl+Z and the signals that end the program arrive
// through a self-pipe, so nextEvent is the one place that waits.
class TerminalBackend : public Backend {
 public:
  // How long the rest of an escape sequence may take before a lone ESC counts
  // as the Escape key.
  static constexpr int EscapeDelayMs = 50;
  // Most terminals open at 80x24: then the main window goes without its
  // bottom border row, and every control stays where it is.
  static constexpr int MinScreenRows = 24;

  // Takes over the terminal; throws std::runtime_error when there is none.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  std::optional<InputEvent> nextEvent() override;
  std::optional<InputEvent> pollEvent() override;
  void present(const CellGrid& grid) override;
  void bell() override;
  std::optional<int> endRequested() override;

  // Gives the terminal back as it was (also at exit); safe to call twice.
  void restore();

 private:
  void resize();
  void suspend();
  void takeSignals();
  void draw(bool everything);
  void drawCell(int row, int col, const Cell& cell);
  short pairFor(const Cell& cell, const TerminalStyle& style);
  bool acceptable(const InputEvent& event) const;
  // The next event; without `wait`, std::nullopt when none has come in.
  std::optional<InputEvent> readEvent(bool wait);
  // Bytes read from the terminal, decoded.
  void take(std::string_view bytes);
  void readWaitingInput();

  TerminalCharset charset_;
  bool active_ = false;
  int inputFd_ = 0;
  std::FILE* output_ = nullptr;
  std::FILE* ownedTty_ = nullptr;
  ::screen* screen_ = nullptr;
  ColorDepth depth_ = ColorDepth::None;
  bool canDim_ = false;
  std::array<short, 256> pairs_{};
  short nextPair_ = 1;
  bool tooSmall_ = false;
  int shownRows_ = 0;
  bool ended_ = false;
  std::optional<int> endSignal_;
  bool cursorShown_ = true;
  InputDecoder decoder_;
  std::chrono::steady_clock::time_point lastInput_;
  std::deque<InputEvent> pending_;
  CellGrid wanted_;
  std::optional<CellGrid> shown_;
};

}  // namespace varnello
