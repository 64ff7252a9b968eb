// Built as part of preview by the test Layering.preview_includes_cairo: the
// preview the program links draws no picture with cairo; only its module,
// varnello-pictures.so, sees cairo.
#include "cairo.h"
