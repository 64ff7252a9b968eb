// Built as part of the module code devices_cups by the test
// Layering.cups_includes_preview: the CUPS module is held to the devices
// layer, which must not see the preview.
#include "preview/render_preview.h"
