// Built as part of paint by the test Layering.paint_includes_backends:
// the painter must not see the back ends.
#include "toolkit/backends/backend.h"
