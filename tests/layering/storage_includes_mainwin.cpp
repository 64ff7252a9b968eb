// Built as part of storage by the test Layering.storage_includes_mainwin:
// storage must not see the window.
#include "mainwin/main_window.h"
