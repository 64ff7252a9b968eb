// Built as part of devices by the test Layering.devices_includes_forms:
// devices must not see the forms model.
#include "toolkit/forms/form.h"
