// Built as part of cli by the test Layering.cli_includes_printing: the
// command line prints through the printing core below it.
#include "printing/label_printer.h"
