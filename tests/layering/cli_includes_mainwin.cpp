// Built as part of cli by the test Layering.cli_includes_mainwin: the
// command line stands beside the windows and must not see them.
#include "mainwin/main_window.h"
