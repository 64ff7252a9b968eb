#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnello {

// A `--printer` target as written by the user: a path, socket://HOST[:PORT],
// |COMMAND or preview:PICTURE.
struct PrinterAddress {
  enum class Kind { Path, Socket, Command, Preview };
  Kind kind = Kind::Path;
  std::string path;  // of a file or device, or of the preview's picture
  std::string host;
  std::uint16_t port = 0;
  std::string command;
  friend bool operator==(const PrinterAddress&, const PrinterAddress&) = default;
};

struct ParsedPrinterTarget {
  std::optional<PrinterAddress> address;
  std::string error;  // why the text is no target, when address is empty
};

ParsedPrinterTarget parsePrinterTarget(std::string_view text);

}  // namespace varnello
