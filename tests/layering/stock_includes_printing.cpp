// Built as part of stock by the test Layering.stock_includes_printing: the
// table of stocks stands below printing and knows nothing of it.
#include "printing/label_printer.h"
