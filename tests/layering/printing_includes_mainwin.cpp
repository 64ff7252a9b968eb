// Built as part of printing by the test Layering.printing_includes_mainwin:
// printing must not see the window.
#include "mainwin/main_window.h"
