// Built as part of shell by the test Layering.shell_includes_testing:
// the program must not see the test doubles.
#include "toolkit/testing/memory_printer_target.h"
