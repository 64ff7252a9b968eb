/*
 * Turns the text of a printer target into a PrinterAddress, or into a message saying why it is
 * none. The prefix picks the parser, and text with no known prefix is taken as a path. Only the
 * form is checked: nothing is opened or looked up, so an accepted address may still name a printer
 * that is not there.
 */
#include "toolkit/devices/printer_address.h"

#include "toolkit/devices/socket_printer_target.h"

namespace varnello {

namespace {

constexpr std::string_view SocketPrefix = "socket://";
constexpr std::string_view PreviewPrefix = "preview:";
constexpr std::string_view CupsPrefix = "cups:";

ParsedPrinterTarget refused(std::string_view text, const std::string& why) {
  return {std::nullopt, "bad printer target '" + std::string(text) + "': " + why};
}

std::optional<std::uint16_t> portNumber(std::string_view digits) {
  // Five digits are enough for 65535 and keep the sum below at 99999 or less, so it cannot
  // overflow. Leading zeros count as digits: "00080" is 80, but "009100" is refused.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

ParsedPrinterTarget parseSocket(std::string_view text) {
  std::string_view rest = text.substr(SocketPrefix.size());
  std::string_view host;
  std::string_view port;
  bool hasPort = false;
  // The brackets show where an IPv6 address ends, since it has colons of its own: "[::1]:9100"
  // gives host "::1" and port 9100.
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return refused(text, "no ']' after the address");
    host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return refused(text, "expected ':PORT' after ']'");
      port = rest.substr(1);
      hasPort = true;
    }
  } else {
    const std::size_t colon = rest.find(':');
    // Without a colon the length is npos, and the host is all of the rest.
    host = rest.substr(0, colon);
    if (colon != std::string_view::npos) {
      port = rest.substr(colon + 1);
      hasPort = true;
      // A second colon means an IPv6 address without brackets, where the last group could not be
      // told from a port.
      if (port.find(':') != std::string_view::npos)
        return refused(text, "write an IPv6 address in brackets, as socket://[::1]:9100");
    }
  }
  if (host.empty()) return refused(text, "no host, expected socket://HOST[:PORT]");
  if (host.find_first_of("/ ") != std::string_view::npos)
    return refused(text, "expected socket://HOST[:PORT]");
  PrinterAddress address;
  address.kind = PrinterAddress::Kind::Socket;
  address.host = std::string(host);
  address.port = RawPrinterPort;
  if (hasPort) {
    const std::optional<std::uint16_t> number = portNumber(port);
    if (!number) return refused(text, "the port must be a number from 1 to 65535");
    address.port = *number;
  }
  return {address, {}};
}

// CUPS names a queue with printable characters other than space, "/", backslash,
// "#" and "?".
ParsedPrinterTarget parseCupsQueue(std::string_view text) {
  const std::string_view queue = text.substr(CupsPrefix.size());
  if (queue.empty()) return refused(text, "no queue, expected cups:QUEUE");
  // Unsigned, so that bytes above 127, as in UTF-8 names, are not negative and taken for control
  // codes.
  for (unsigned char c : queue) {
    if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '#' || c == '?')
      return refused(text, "a CUPS queue name has no spaces, '/', '\\', '#' or '?'");
  }
  PrinterAddress address;
  address.kind = PrinterAddress::Kind::Cups;
  address.queue = std::string(queue);
  return {address, {}};
}

ParsedPrinterTarget parseIppUri(std::string_view text) {
  const std::size_t start = text.find("://") + 3;
  const std::size_t slash = text.find('/', start);
  if (slash == start || start == text.size())
    return refused(text, "no host, expected ipp://HOST[:PORT]/printers/QUEUE");
  if (slash == std::string_view::npos || slash + 1 == text.size())
    return refused(text, "no printer, expected ipp://HOST[:PORT]/printers/QUEUE");
  const std::string_view authority = text.substr(start, slash - start);
  if (authority.find_first_of(" @") != std::string_view::npos)
    return refused(text, "expected ipp://HOST[:PORT]/printers/QUEUE");
  const std::size_t close = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  // A colon starts a port only when it stands after the last ']': "[::1]" has none, "[::1]:631"
  // has 631.
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    if (!portNumber(authority.substr(colon + 1)))
      return refused(text, "the port must be a number from 1 to 65535");
  }
  if (text.find_first_of(" \t\n") != std::string_view::npos)
    return refused(text, "expected ipp://HOST[:PORT]/printers/QUEUE");
  PrinterAddress address;
  address.kind = PrinterAddress::Kind::Cups;
  // The port was only checked, not stored: host and port keep their defaults, and the URI carries
  // everything.
  address.uri = std::string(text);
  return {address, {}};
}

}  // namespace

ParsedPrinterTarget parsePrinterTarget(std::string_view text) {
  if (text.empty()) return refused(text, "empty");
  if (text.starts_with(SocketPrefix)) return parseSocket(text);
  if (text.starts_with(CupsPrefix)) return parseCupsQueue(text);
  if (text.starts_with("ipp://") || text.starts_with("ipps://")) return parseIppUri(text);
  PrinterAddress address;
  if (text.starts_with('|')) {
    const std::string_view command = text.substr(1);
    // A command of blanks alone is refused; any other is kept as written, leading blanks included.
    if (command.find_first_not_of(" \t\n") == std::string_view::npos)
      return refused(text, "no command after '|'");
    address.kind = PrinterAddress::Kind::Command;
    address.command = std::string(command);
    return {address, {}};
  }
  if (text.starts_with(PreviewPrefix)) {
    if (text.size() == PreviewPrefix.size()) return refused(text, "no picture after 'preview:'");
    address.kind = PrinterAddress::Kind::Preview;
    address.path = std::string(text.substr(PreviewPrefix.size()));
    return {address, {}};
  }
  address.kind = PrinterAddress::Kind::Path;
  address.path = std::string(text);
  return {address, {}};
}

}  // namespace varnello
