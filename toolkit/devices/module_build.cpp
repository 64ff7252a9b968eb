// Linked into every module, not into the program: the build the module is
// of, which the program that loads it checks. A literal of the module's own,
// not the program's ModuleBuild, to which the module's references would
// bind.

#include "toolkit/devices/service_module.h"

extern "C" const char varnello_module_build[] = "varnello module of " VARNELLO_VERSION;
