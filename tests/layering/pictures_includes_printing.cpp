// Built as part of the module code preview_pictures by the test
// Layering.pictures_includes_printing: a module sees only its own layer and
// those below it, as the layer does.
#include "printing/label_printer.h"
