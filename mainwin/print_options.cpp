#include "mainwin/main_window.h"

namespace varnello {

// The flags are toggled rather than read from the boxes: every change of a
// box's Value raises exactly one Click, which keeps them in step.

void MainWindow::ChkUcase_Click() { UpperCaseFlag = !UpperCaseFlag; }

void MainWindow::ChkNoPunc_Click() { NoPunctuationFlag = !NoPunctuationFlag; }

}  // namespace varnello
