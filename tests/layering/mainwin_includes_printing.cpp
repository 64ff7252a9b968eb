// Built as part of mainwin by the test Layering.mainwin_includes_printing:
// the window hands print jobs down to printing.
#include "printing/label_printer.h"
