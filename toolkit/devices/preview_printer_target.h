#pragma once

#include <sys/types.h>

#include <string>

#include "toolkit/devices/printer_target.h"
#include "toolkit/devices/stream_picture.h"

namespace varnello {

// `--printer preview:OUT.pdf`: a printer that draws. Every byte sent since
// the program started is kept in a spool file, and at the end of each print
// command the picture is drawn anew from all of it, as the paper would look.
class PreviewPrinterTarget : public PrinterTarget {
 public:
  // Throws std::system_error when no spool file can be made.
  PreviewPrinterTarget(std::string path, StreamPicture& picture);
  ~PreviewPrinterTarget() override;
  PreviewPrinterTarget(const PreviewPrinterTarget&) = delete;
  PreviewPrinterTarget& operator=(const PreviewPrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  // A picture that cannot be drawn, or a spool that cannot take the bytes,
  // fails the print, whose bytes then leave the spool: the next picture is
  // drawn as if it had never been.
  void endJob() override;
  // What was sent of a print that is stopped stays sent: the next picture
  // shows it.
  void abortJob() noexcept override;

 private:
  void dropJob() noexcept;

  std::string path_;
  StreamPicture& picture_;
  int spool_ = -1;
  bool changed_ = false;
  bool inJob_ = false;
  off_t jobStart_ = 0;  // where the print under way began in the spool
};

}  // namespace varnello
