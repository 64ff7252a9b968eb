// Built as part of preview by the test Layering.preview_includes_devices:
// the preview draws for the preview printer target, which is below it.
#include "toolkit/devices/stream_picture.h"
