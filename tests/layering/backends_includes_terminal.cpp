// Built as part of backends by the test Layering.backends_includes_terminal:
// the back-end base must not see the terminal.
#include "toolkit/backends/terminal/terminal_backend.h"
