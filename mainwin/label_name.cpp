#include "mainwin/main_window.h"

namespace varnello {

// The name highlighted in the list replaces whatever was typed as the label
// name, selected, so that a name typed next replaces it in turn.
void MainWindow::File1_Click() {
  TxtLblName.setText(File1.fileName());
  TxtLblName.selectAll();
}

}  // namespace varnello
