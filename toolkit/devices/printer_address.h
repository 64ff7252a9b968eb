#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnello {

// A `--printer` target as written by the user: a path ("-" for standard
// output), socket://HOST[:PORT],
// |COMMAND, preview:PICTURE, cups:QUEUE, or ipp:// and ipps:// printer
// addresses.
struct PrinterAddress {
  enum class Kind { Path, Socket, Command, Preview, Cups };
  Kind kind = Kind::Path;
  std::string path;  // of a file or device, or of the preview's picture
  std::string host;
  std::uint16_t port = 0;
  std::string command;
  std::string queue;  // cups:QUEUE, on the local CUPS server or the one CUPS_SERVER names
  std::string uri;    // ipp://HOST[:PORT]/RESOURCE or ipps://..., as given
  friend bool operator==(const PrinterAddress&, const PrinterAddress&) = default;
};

struct ParsedPrinterTarget {
  std::optional<PrinterAddress> address;
  std::string error;  // why the text is no target, when address is empty
};

ParsedPrinterTarget parsePrinterTarget(std::string_view text);

}  // namespace varnello
