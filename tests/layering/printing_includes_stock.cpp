// Built as part of printing by the test Layering.printing_includes_stock:
// printing lays its labels out on the stocks below it.
#include "stock/stock.h"
