// Built as part of devices by the test Layering.devices_includes_preview:
// the printer targets must not see the preview that draws for one of them.
#include "preview/render_preview.h"
