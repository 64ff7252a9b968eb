/*
 * Works out the width of a stock's paper and its one-line description, turning the stored inches
 * back into millimetres for a stock given in them.
 */
#include "stock/stock.h"

#include <cmath>
#include <cstdio>

namespace varnello {

namespace {

constexpr double MillimetresPerInch = 25.4;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// A length as the stock was given: "38.1 mm", "0.9375 in".
std::string length(const Stock& stock, double inches) {
  return stock.metric ? number(inches * MillimetresPerInch) : number(inches);
}

const char* unit(const Stock& stock) { return stock.metric ? " mm" : " in"; }

std::string pageName(const Stock& stock) {
  // A hundredth of an inch of play lets a rounded size keep its name: 8.27 x 11.69 in is still A4.
  const auto near = [](double a, double b) { return std::fabs(a - b) < 0.01; };
  if (near(stock.pageWidth, 8.5) && near(stock.pageHeight, 11)) return "US Letter";
  if (near(stock.pageWidth, 210 / MillimetresPerInch) &&
      near(stock.pageHeight, 297 / MillimetresPerInch))
    return "A4";
  return length(stock, stock.pageWidth) + " x " + length(stock, stock.pageHeight) + unit(stock);
}

}  // namespace

double Stock::paperWidth() const {
  const double labels = across * labelWidth + (across - 1) * gapAcross;
  // Continuous stock has the left strip again on the right: one label of 3.5 in with strips of
  // 0.25 in makes 4 in.
  return kind == StockKind::Sheet ? pageWidth : labels + 2 * leftOffset;
}

std::string Stock::describe() const {
  std::string text = std::to_string(across) + " across, " + length(*this, labelWidth) + " x " +
                     length(*this, labelHeight) + unit(*this) + " at " +
                     length(*this, pitchDown) + unit(*this);
  if (kind == StockKind::Sheet)
    text += ", " + std::to_string(labelsPerSheet()) + " a page of " + pageName(*this);
  return text;
}

}  // namespace varnello
