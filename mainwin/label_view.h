#pragma once

#include "mainwin/main_window.h"
#include "storage/label_buffer.h"

namespace varnello {

// Line n of the buffer belongs to the label box Text n of the main window.

// Every line receives the Text of its box by the store rule.
void CaptureLabel(LabelBuffer& buffer, const MainWindow& main);

// Every box shows all 40 characters of its line, blanks included.
void ShowLabel(const LabelBuffer& buffer, MainWindow& main);

}  // namespace varnello
