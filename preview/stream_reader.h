#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "preview/print_mode.h"
#include "preview/printed_character.h"

namespace varnello {

// Where the reader hands each line when the printer prints it: at CR, at a
// line feed of any kind, and at the end of the stream.
class PrintedLineSink {
 public:
  virtual ~PrintedLineSink() = default;
  virtual void printLine(std::span<const PrintedCharacter> line) = 0;
};

// The printer's state between bytes.
struct PrinterState {
  PrintMode mode;
  int leftMargin = 0;               // units from the leftmost column
  int rightMargin = DefaultRight;   // 8 inches: 80 columns at 10 cpi
  int x = 0;                        // the print position
  std::int64_t y = 0;               // top of the current line
  int lineSpacing = 60;             // 1/6 inch
  // Thirds of a unit, which the steps of 1/216 inch of a 9-pin printer
  // leave over: of the line spacing and of the paper's position.
  int lineSpacingThirds = 0;
  int yThirds = 0;
  int pageLength = 11 * UnitsPerInch;
  std::int64_t topOfForm = 0;

  static constexpr int DefaultRight = 8 * UnitsPerInch;
  friend bool operator==(const PrinterState&, const PrinterState&) = default;
};

// The ESC/P reader: a byte at a time, as the printer model takes them (a
// 24-pin ESC/P 2 printer unless told). Sequences it does not draw (graphics,
// tabs, international sets) are read to their end, so that their parameters
// never print as text.
class StreamReader {
 public:
  explicit StreamReader(PrintedLineSink& sink, PrinterModel model = PrinterModel::Pin24);

  void read(std::span<const std::uint8_t> bytes);
  void read(std::uint8_t byte);
  // The end of the stream prints what the printer still holds.
  void finish();

  const PrinterState& state() const { return state_; }
  PrinterModel model() const { return model_; }
  // A wide carriage: lines of 13.6 inches (136 columns at 10 cpi), for stock
  // wider than a narrow carriage takes. Set before the first byte.
  void setWideCarriage() { state_.rightMargin = carriage_ = WideCarriage; }
  static constexpr int WideCarriage = 136 * UnitsPerInch / 10;
  // Bytes that belonged to sequences the printer does not know.
  std::uint64_t unknownSequences() const { return unknown_; }

 private:
  enum class Phase : std::uint8_t { Text, Escape, Parameters, Data, NulList };

  void control(std::uint8_t byte);
  void character(std::uint8_t byte);
  void beginSequence(std::uint8_t command);
  void runSequence();
  void printBuffered();
  void lineFeed(int distance, int thirds = 0);
  void setLineSpacing216(int n);
  bool onFirstLineOfPage() const;
  PrintMode printedMode() const;
  void carriageReturn();
  void reset();

  PrintedLineSink& sink_;
  PrinterModel model_;
  int carriage_ = PrinterState::DefaultRight;  // the right margin at power-on
  PrinterState state_;
  std::vector<PrintedCharacter> line_;
  Phase phase_ = Phase::Text;
  std::uint8_t command_ = 0;
  std::uint8_t params_[4] = {};
  int paramCount_ = 0;
  int paramsNeeded_ = 0;
  std::uint64_t dataLeft_ = 0;
  std::uint64_t unknown_ = 0;
};

}  // namespace varnello
