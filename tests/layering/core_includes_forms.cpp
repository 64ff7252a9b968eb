// Built as part of core by the test Layering.core_includes_forms:
// the core stands below everything and must not see the forms model.
#include "toolkit/forms/form.h"
