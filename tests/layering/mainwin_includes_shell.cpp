// Built as part of mainwin by the test Layering.mainwin_includes_shell:
// the windows must not see the shell.
#include "shell/program.h"
