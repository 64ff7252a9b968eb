#include "mainwin/main_window.h"
#include "toolkit/core/control_codes.h"

namespace varnello {

// Enter walks the label lines: five for a standard label, ten for a two-part
// one. The key itself is left as it is.
void MainWindow::LabelLine_KeyPress(int line, int& keyAscii) {
  if (keyAscii != CarriageReturn) return;
  int next = line == 10 ? 1 : line + 1;
  // Tested at each press: lines 6 to 10 are only reachable while the To part is on.
  if (line == 5 && !PicToInfo.enabled()) next = 1;
  form.setFocus(labelLine(next));
}

}  // namespace varnello
