// The printer address parser: the TARGET of `--printer TARGET`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/socket_printer_target.h"

namespace varnello {
namespace {

using fuzz::require;

// The address written back as a user would type it.
std::string socketText(const PrinterAddress& address) {
  const bool bracketed = address.host.find(':') != std::string::npos || address.host.starts_with('[');
  const std::string host = bracketed ? "[" + address.host + "]" : address.host;
  return "socket://" + host + ":" + std::to_string(address.port);
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedPrinterTarget parsed = parsePrinterTarget(text);

  if (!parsed.address) {
    require(parsed.error.starts_with("bad printer target '" + std::string(text) + "': "),
            "a refused target is named in its error");
    // Only the bare "preview:" may be refused, since any text after it is a picture's path; the
    // other schemes can fail on what follows them, so their prefix is enough here.
    require(text.empty() || text.starts_with("socket://") || text.starts_with('|') ||
                text == "preview:" || text.starts_with("cups:") || text.starts_with("ipp://") ||
                text.starts_with("ipps://"),
            "any other text is a path");
    return 0;
  }
  require(parsed.error.empty(), "an accepted target has no error");
  const PrinterAddress& address = *parsed.address;
  switch (address.kind) {
    case PrinterAddress::Kind::Path:
      require(address.path == text, "a path is the text as given");
      require(!text.starts_with("socket://") && !text.starts_with('|') &&
                  !text.starts_with("preview:") && !text.starts_with("cups:") &&
                  !text.starts_with("ipp://") && !text.starts_with("ipps://"),
              "a path has no scheme");
      break;
    case PrinterAddress::Kind::Command:
      require(text.starts_with('|') && address.command == text.substr(1),
              "a command is the text after '|'");
      // An empty command fails here too, because the search finds nothing in it: a lone '|' has to
      // be refused by the parser.
      require(address.command.find_first_not_of(" \t\n") != std::string::npos,
              "a command is not blank");
      break;
    case PrinterAddress::Kind::Preview:
      // The prefix is tested first, so substr(8), the length of "preview:", cannot start past the
      // end and throw.
      require(text.starts_with("preview:") && address.path == text.substr(8) &&
                  !address.path.empty(),
              "a preview's picture is the text after preview:");
      break;
    case PrinterAddress::Kind::Cups:
      // This kind has two forms, told apart by `uri`: a queue name leaves it empty, an IPP address
      // fills it and leaves `queue` empty.
      if (address.uri.empty()) {
        require(text.starts_with("cups:") && address.queue == text.substr(5),
                "a queue is the text after cups:");
        require(!address.queue.empty() &&
                    address.queue.find_first_of(" /\\#?") == std::string::npos,
                "a queue name is not empty and holds no blank, '/', backslash, '#' or '?'");
      } else {
        require(address.queue.empty() && address.uri == text &&
                    (text.starts_with("ipp://") || text.starts_with("ipps://")),
                "an IPP printer is the text as given");
        require(address.uri.find_first_of(" \t\n") == std::string::npos,
                "an IPP address holds no blank");
      }
      break;
    case PrinterAddress::Kind::Socket: {
      require(text.starts_with("socket://"), "a socket address starts with socket://");
      require(!address.host.empty() && address.host.find_first_of("/ ") == std::string::npos,
              "a host is not empty and holds no '/' or blank");
      require(address.port >= 1, "a port is 1 to 65535");
      require(text.find(':', 9) != std::string_view::npos || address.port == RawPrinterPort,
              "without a port the raw printer port is taken");
      // The text written back always names its port, so it may differ from the input; the
      // addresses are compared, not the texts. A refused second parse leaves `again.address`
      // empty, which equals no address and fails as well.
      const ParsedPrinterTarget again = parsePrinterTarget(socketText(address));
      require(again.address == address, "a socket address written back parses as itself");
      break;
    }
  }
  return 0;
}
