// Built as part of printing by the test Layering.printing_includes_forms:
// printing must not see the forms toolkit.
#include "toolkit/forms/desktop.h"
