// Built as part of preview by the test Layering.preview_includes_printing:
// the preview reads streams; it must not see how labels are printed.
#include "printing/label_printer.h"
