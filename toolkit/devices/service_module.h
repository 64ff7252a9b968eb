#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace varnello {

// The services that need a large library only a few runs use (CUPS; cairo,
// fontconfig and freetype) are built as shared modules of their own, so that
// the program maps those libraries only when it first uses one of them. The
// modules live in lib/varnello above the program's own directory
// (/usr/bin/varnello loads /usr/lib/varnello/varnello-cups.so), found from
// the program file itself, never from the environment or the current
// directory. A module stays loaded until the program ends.

// A module that cannot be loaded; what() names its file and why.
class ModuleUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The directory the program's modules are in; throws ModuleUnavailable when
// the program cannot tell where its own file is.
std::string moduleDirectory();

// Each module names the program it was built with: a module of another
// build (the package upgraded under a running program) is refused, not
// called into.
inline constexpr const char* ModuleBuildSymbol = "varnello_module_build";
inline constexpr char ModuleBuild[] = "varnello module of " VARNELLO_VERSION;

// The function `entry` of module `file`, a name in moduleDirectory(),
// loaded the first time it is asked for. Throws ModuleUnavailable.
using ModuleFunction = void (*)();
ModuleFunction moduleEntry(const std::string& file, const char* entry);

// Loads `file` and returns the service its `entry` hands out: a function
// `extern "C" Service* entry()` of the module.
template <class Service>
Service& loadService(const std::string& file, const char* entry) {
  using Entry = Service* (*)();
  Service* service = reinterpret_cast<Entry>(moduleEntry(file, entry))();
  if (service == nullptr) throw ModuleUnavailable(file + " gave no service");
  return *service;
}

// Where a device service that cannot be loaded is told of, once, before the
// program goes on without it: the command line says it on standard error;
// the screen, which has the terminal, leaves it untold and shows the
// printer's usual fault instead.
void setModuleNotice(std::function<void(const std::string&)> notice);
void tellModuleUnavailable(const ModuleUnavailable& failure);

}  // namespace varnello
