/*
 * Copies label lines between buffer and boxes by one-based number; a LineCount above 10 would make
 * labelLine throw std::out_of_range.
 */
#include "mainwin/label_view.h"

namespace varnello {

void CaptureLabel(LabelBuffer& buffer, const MainWindow& main) {
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) storeLine(buffer, n, main.labelLine(n).text());
}

void ShowLabel(const LabelBuffer& buffer, MainWindow& main) {
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) main.labelLine(n).setText(showLine(buffer, n));
}

}  // namespace varnello
