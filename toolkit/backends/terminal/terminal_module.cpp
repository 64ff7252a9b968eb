// The module varnello-terminal.so: the screen and the terminal's attribute
// codes, through ncursesw.

#include "toolkit/backends/terminal/attribute_codes.h"
#include "toolkit/backends/terminal/terminal_backend.h"
#include "toolkit/backends/terminal/terminal_service.h"

namespace varnello {

namespace {

class CursesTerminalService final : public TerminalService {
 public:
  std::unique_ptr<Backend> openScreen() override { return std::make_unique<TerminalBackend>(); }
  TerminalAttributeCodes attributeCodes() override { return readTerminalAttributeCodes(); }
};

}  // namespace

}  // namespace varnello

extern "C" varnello::TerminalService* varnello_terminal_service() {
  static varnello::CursesTerminalService service;
  return &service;
}
