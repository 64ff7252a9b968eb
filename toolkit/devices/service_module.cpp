#include "toolkit/devices/service_module.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <utility>

namespace varnello {

namespace {

std::function<void(const std::string&)>& notice() {
  static std::function<void(const std::string&)> told;
  return told;
}

// dlerror() names the file first; the message names it once.
std::string reasonOf(const std::string& path, const char* error) {
  std::string reason = error != nullptr ? error : "unknown error";
  if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
  return reason;
}

}  // namespace

std::string moduleDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !self.is_absolute())
    throw ModuleUnavailable("cannot find the program's own file (/proc/self/exe): " +
                            (error ? error.message() : std::string("not a path")));
  return (self.parent_path().parent_path() / "lib" / "varnello").string();
}

ModuleFunction moduleEntry(const std::string& file, const char* entry) {
  const std::string path = moduleDirectory() + "/" + file;
  // Every symbol bound now: a module that does not fit the program fails
  // here, with a message, not later in a call. Opened again, a module
  // already loaded is the same one.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw ModuleUnavailable("cannot load " + path + ": " + reasonOf(path, ::dlerror()));
  const auto* build = static_cast<const char*>(::dlsym(handle, ModuleBuildSymbol));
  if (build == nullptr || std::strcmp(build, ModuleBuild) != 0)
    throw ModuleUnavailable("cannot load " + path + ": it is " +
                            (build != nullptr ? "a " + std::string(build) : "no varnello module") +
                            ", not a " + ModuleBuild);
  ::dlerror();
  void* symbol = ::dlsym(handle, entry);
  if (symbol == nullptr)
    throw ModuleUnavailable("cannot load " + path + ": " + reasonOf(path, ::dlerror()));
  ModuleFunction function = nullptr;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

void setModuleNotice(std::function<void(const std::string&)> told) { notice() = std::move(told); }

void tellModuleUnavailable(const ModuleUnavailable& failure) {
  if (notice()) notice()(failure.what());
}

}  // namespace varnello
