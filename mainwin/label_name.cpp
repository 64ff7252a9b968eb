#include "mainwin/main_window.h"

namespace varnello {

// The name highlighted in the list replaces whatever was typed as the label name.
void MainWindow::File1_Click() { TxtLblName.setText(File1.fileName()); }

}  // namespace varnello
