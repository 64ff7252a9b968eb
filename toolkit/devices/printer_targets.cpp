/*
 * Turns the text of a printer choice into an object that takes print bytes. Text is parsed into an
 * address first, and the address's kind then picks the class to build; the caller owns the result.
 * With no choice given, a default is looked up as text and sent through the same parsing, so both
 * routes end in one switch.
 */
#include "toolkit/devices/printer_targets.h"

#include <sys/stat.h>

#include <stdexcept>

#include "toolkit/devices/command_printer_target.h"
#include "toolkit/devices/cups_printer_target.h"
#include "toolkit/devices/cups_printers.h"
#include "toolkit/devices/file_printer_target.h"
#include "toolkit/devices/lp_printer_target.h"
#include "toolkit/devices/preview_printer_target.h"
#include "toolkit/devices/socket_printer_target.h"

namespace varnello {

namespace {

// stat follows symbolic links, so a link to a device counts as one; a path that cannot be examined
// counts as none.
bool isCharacterDevice(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

std::unique_ptr<PrinterTarget> openPrinterTarget(const PrinterAddress& address,
                                                 StreamPicture* picture) {
  switch (address.kind) {
    case PrinterAddress::Kind::Preview:
      // Checked before the dereference below, as callers may leave the picture out.
      if (picture == nullptr) throw std::invalid_argument("no preview here for '" + address.path + "'");
      return std::make_unique<PreviewPrinterTarget>(address.path, *picture);
    case PrinterAddress::Kind::Socket:
      return std::make_unique<SocketPrinterTarget>(address.host, address.port);
    case PrinterAddress::Kind::Command:
      return std::make_unique<CommandPrinterTarget>(address.command);
    case PrinterAddress::Kind::Cups:
      return std::make_unique<CupsPrinterTarget>(address);
    case PrinterAddress::Kind::Path:
      break;
  }
  // A printer that is unplugged must not turn into a regular file in /dev.
  if (address.path.starts_with("/dev/") || isCharacterDevice(address.path))
    return std::make_unique<LpPrinterTarget>(address.path);
  // A path that does not exist yet also lands here: stat fails for a new /tmp/out.prn, so it
  // becomes a file target.
  return std::make_unique<FilePrinterTarget>(address.path);
}

std::unique_ptr<PrinterTarget> openPrinterTarget(const std::string& target,
                                                 StreamPicture* picture) {
  const ParsedPrinterTarget parsed = parsePrinterTarget(target);
  if (!parsed.address) throw std::invalid_argument(parsed.error);
  return openPrinterTarget(*parsed.address, picture);
}

std::optional<std::string> defaultPrinterTarget() {
  for (const char* path : {"/dev/usb/lp0", "/dev/lp0"}) {
    struct stat info {};
    // Existence is enough: a device node that is present wins over a CUPS queue, even if opening
    // it would fail.
    if (::stat(path, &info) == 0) return path;
  }
  if (std::optional<std::string> queue = defaultCupsQueue()) return "cups:" + *queue;
  return std::nullopt;
}

std::unique_ptr<PrinterTarget> openDefaultPrinterTarget() {
  const std::optional<std::string> target = defaultPrinterTarget();
  if (!target) return nullptr;
  return openPrinterTarget(*target);
}

}  // namespace varnello
