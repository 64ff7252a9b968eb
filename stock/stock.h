#pragma once

#include <cstdint>
#include <string>

namespace varnello {

enum class StockKind : std::uint8_t {
  Continuous,  // fan-fold labels on a tractor, for the dot-matrix printer
  Sheet,       // pages of labels, for a laser or inkjet printer
};

// A label stock as the table of stocks describes it. Lengths are in inches;
// a stock given in millimetres keeps saying so when it is listed.
struct Stock {
  std::string name;
  StockKind kind = StockKind::Continuous;
  double labelWidth = 3.5;
  double labelHeight = 15.0 / 16.0;
  double pitchDown = 1.0;  // from one label's top to the top of the next one below
  int across = 1;          // labels side by side
  double gapAcross = 0;    // between two labels side by side
  // From the paper's left edge to the first label's: on continuous stock
  // the sprocket strip, which the other edge has as well.
  double leftOffset = 0.25;
  // Sheets only.
  double pageWidth = 0;
  double pageHeight = 0;
  double topMargin = 0;  // from the page's top to the first row's
  int rows = 0;          // of labels on a page
  bool metric = false;   // given in millimetres

  double acrossPitch() const { return labelWidth + gapAcross; }
  // The paper from its left edge to its right edge.
  double paperWidth() const;
  int labelsPerSheet() const { return across * rows; }
  // "3 across, 63.5 x 38.1 mm at 38.1 mm, 21 a page of A4"
  std::string describe() const;

  friend bool operator==(const Stock&, const Stock&) = default;
};

// The name of the stock the screen's labels have always been printed on:
// one across, 3.5 x 15/16 in at 1 in.
inline constexpr const char* DefaultStockName = "continuous-3.5x15/16";

}  // namespace varnello
