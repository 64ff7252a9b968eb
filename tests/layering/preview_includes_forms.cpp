// Built as part of preview by the test Layering.preview_includes_forms:
// the preview must not see the forms toolkit.
#include "toolkit/forms/desktop.h"
