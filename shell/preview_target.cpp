/*
 * Gives "" or one error text for a printer target, judging only previews by their picture's name.
 */
#include "shell/preview_target.h"

#include "preview/render_preview.h"
#include "toolkit/devices/printer_address.h"

namespace varnello {

std::string previewTargetProblem(std::string_view target) {
  const ParsedPrinterTarget parsed = parsePrinterTarget(target);
  // A target that does not parse also gives "", so an empty result does not mean the target is
  // good.
  if (!parsed.address || parsed.address->kind != PrinterAddress::Kind::Preview) return {};
  const std::optional<PictureKind> kind = pictureKindFor(parsed.address->path);
  if (kind && *kind != PictureKind::Terminal) return {};
  return "bad printer target '" + std::string(target) +
         "': the picture's name must end in .pdf, .png or .txt";
}

}  // namespace varnello
