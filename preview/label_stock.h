#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "preview/print_mode.h"
#include "stock/stock.h"

namespace varnello {

// Continuous label stock as it runs through the tractor: sprocket strips on
// both sides, rows of labels of one size one below the other at a fixed
// pitch, one label a row or several side by side. The stock's left edge is
// at the printer's leftmost column and the first row's top at the first
// print line. A row is what the printout counts as a label of the stock;
// its labels (cells) are numbered row by row, left to right.
struct LabelStock {
  double width = 3.5;            // of a label, inches
  double height = 15.0 / 16.0;   // of a label, inches: six lines of 1/6 inch fit
  double pitch = 1.0;            // from one label's top to the next one's
  int across = 1;                // labels side by side
  double gap = 0;                // between them, inches
  std::string name = {};         // in the table of stocks; "" for a size given
  // From the printer's first column to the first label's left edge, inches:
  // the sprocket strip of continuous stock.
  double leftEdge = SprocketStrip;

  static constexpr double SprocketStrip = 0.25;  // inches on each side
  static constexpr double FirstLineDrop = 15;    // units: 1/24 inch
  // The widest stock a narrow carriage takes; wider needs a wide carriage.
  static constexpr double NarrowCarriagePaper = 10;

  // The stock of the table: its continuous stock as it runs through the printer.
  static LabelStock of(const Stock& stock);

  double stockWidth() const { return across * width + (across - 1) * gap + 2 * SprocketStrip; }
  bool wideCarriage() const { return stockWidth() > NarrowCarriagePaper; }
  // In printer units (1/360 inch), of the label in `place` across (from 0).
  double labelLeft(int place = 0) const { return (leftEdge + place * (width + gap)) * UnitsPerInch; }
  double labelRight(int place = 0) const { return labelLeft(place) + width * UnitsPerInch; }
  // The place whose label, with the half of each gap beside it, a point
  // across lies over; text past the stock's edges counts to the outer ones.
  int placeAt(double x) const;
  double pitchUnits() const { return pitch * UnitsPerInch; }
  double heightUnits() const { return height * UnitsPerInch; }
  // The row (from 0) whose pitch a point of the paper lies in.
  std::int64_t labelAt(std::int64_t y) const;
  // In printer units, where the stream's first line is at 0.
  double labelTop(std::int64_t label) const {
    return static_cast<double>(label) * pitchUnits() - FirstLineDrop;
  }
  // "3.5 x 0.9375 in labels at 1 in pitch", "..., 3 across"
  std::string describe() const;
};

// A length in inches as typed: "3.5", "15/16", "1"; none when it is no
// positive length.
std::optional<double> parseInches(std::string_view text);
// "WxH" in inches, as `--label 3.5x15/16`.
std::optional<LabelStock> parseLabelSize(std::string_view text);
// Why a stock cannot be drawn, or "" when it can.
std::string stockProblem(const LabelStock& stock);

}  // namespace varnello
