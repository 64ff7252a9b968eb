// Built as part of forms by the test Layering.forms_includes_paint:
// the forms model must not see the painter.
#include "toolkit/paint/painter.h"
