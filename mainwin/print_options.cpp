#include "mainwin/main_window.h"

namespace varnello {

// The flags are toggled rather than read from the boxes: every change of a
// box's Value raises exactly one Click, which keeps them in step. Off is ""
// for one and a blank for the other; only "YES" counts as on.

void MainWindow::ChkUcase_Click() { UpperCaseFlag = UpperCaseFlag == "YES" ? "" : "YES"; }

void MainWindow::ChkNoPunc_Click() { NoPunctuationFlag = NoPunctuationFlag == "YES" ? " " : "YES"; }

}  // namespace varnello
