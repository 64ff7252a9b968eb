/*
 * Does the arithmetic of label stock and reads sizes typed in inches. Points on the paper are
 * mapped to a row by labelAt and to a place across by placeAt, both in printer units. A typed size
 * goes through parseLabelSize and parseInches, which reject malformed text; whether the stock as a
 * whole makes sense is left to stockProblem.
 */
#include "preview/label_stock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace varnello {

namespace {

std::optional<double> plainNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number, so "3.5in" fails.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

std::int64_t LabelStock::labelAt(std::int64_t y) const {
  // On a 360-unit pitch y = 344 is still row 0 and y = 345 is row 1. Rounding down puts a point
  // above the first label in row -1, where a plain cast would give 0.
  return static_cast<std::int64_t>(
      std::floor((static_cast<double>(y) + FirstLineDrop) / pitchUnits()));
}

LabelStock LabelStock::of(const Stock& stock) {
  LabelStock drawn;
  drawn.width = stock.labelWidth;
  drawn.height = stock.labelHeight;
  drawn.pitch = stock.pitchDown;
  drawn.across = stock.across;
  drawn.gap = stock.gapAcross;
  drawn.name = stock.name;
  return drawn;
}

int LabelStock::placeAt(double x) const {
  const double step = (width + gap) * UnitsPerInch;
  // Adding half a gap moves the border to the middle of the gap. Labels 2 inches wide with 0.5
  // between them have a step of 900 units; the first ends at 810, the next starts at 990, and x =
  // 900 is the first point of place 1.
  const double fromFirst = x - labelLeft() + gap * UnitsPerInch / 2;
  const auto place = static_cast<int>(std::floor(fromFirst / step));
  return std::clamp(place, 0, across - 1);
}

std::string LabelStock::describe() const {
  std::string text = shortNumber(width) + " x " + shortNumber(height) + " in labels at " +
                     shortNumber(pitch) + " in pitch";
  if (across > 1) text += ", " + std::to_string(across) + " across";
  if (!name.empty()) text = name + ": " + text;
  return text;
}

std::optional<double> parseInches(std::string_view text) {
  std::optional<double> value;
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const std::optional<double> top = plainNumber(text.substr(0, slash));
    const std::optional<double> bottom = plainNumber(text.substr(slash + 1));
    // "15/16" gives 0.9375. A zero or negative divisor gives none, and so does a second slash,
    // which plainNumber refuses.
    if (top && bottom && *bottom > 0) value = *top / *bottom;
  } else {
    value = plainNumber(text);
  }
  // Also turns away "inf" and "nan", which from_chars accepts.
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

std::optional<LabelStock> parseLabelSize(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<double> width = parseInches(text.substr(0, x));
  const std::optional<double> height = parseInches(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  // The pitch keeps its default of 1 inch, so a height of 2 fails in stockProblem unless the
  // caller sets a larger one.
  LabelStock stock;
  stock.width = *width;
  stock.height = *height;
  return stock;
}

std::string stockProblem(const LabelStock& stock) {
  if (stock.width > 20 || stock.height > 20 || stock.pitch > 20)
    return "labels larger than 20 inches are no label stock";
  if (stock.pitch < stock.height)
    return "the pitch (" + shortNumber(stock.pitch) + " in) is less than the label height (" +
           shortNumber(stock.height) + " in)";
  // Reached only when the height is no more than the pitch, as with 0.05 for both.
  if (stock.pitch < 0.1) return "a pitch below 0.1 in is no label stock";
  return {};
}

}  // namespace varnello
