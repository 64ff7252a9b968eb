#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "preview/print_mode.h"

namespace varnello {

// Continuous label stock as it runs through the tractor: sprocket strips on
// both sides, labels of one size one below the other at a fixed pitch. The
// stock's left edge is at the printer's leftmost column and the first label's
// top at the first print line.
struct LabelStock {
  double width = 3.5;            // of a label, inches
  double height = 15.0 / 16.0;   // of a label, inches: six lines of 1/6 inch fit
  double pitch = 1.0;            // from one label's top to the next one's

  static constexpr double SprocketStrip = 0.25;  // inches on each side
  static constexpr double FirstLineDrop = 15;    // units: 1/24 inch

  double stockWidth() const { return width + 2 * SprocketStrip; }
  // In printer units (1/360 inch).
  double labelLeft() const { return SprocketStrip * UnitsPerInch; }
  double labelRight() const { return (SprocketStrip + width) * UnitsPerInch; }
  double pitchUnits() const { return pitch * UnitsPerInch; }
  double heightUnits() const { return height * UnitsPerInch; }
  // The label (from 0) whose pitch a point of the paper lies in.
  std::int64_t labelAt(std::int64_t y) const;
  // In printer units, where the stream's first line is at 0.
  double labelTop(std::int64_t label) const {
    return static_cast<double>(label) * pitchUnits() - FirstLineDrop;
  }
  // "3.5 x 0.9375 in labels at 1 in pitch"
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
