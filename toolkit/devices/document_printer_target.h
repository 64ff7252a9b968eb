#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/devices/printer_target.h"
#include "toolkit/devices/stream_document.h"

namespace varnello {

// The printer of the screen for a stock of sheets. Every byte sent since the
// program started is kept in a spool file, so that the font window's
// sequences count for the labels printed after them; at the end of a print
// command that brought labels, they are drawn as a document: sent to a print
// server's queue as one job of the document's format (`queue`), or, into
// `file`, the document of every print so far, each on fresh sheets, written
// whole. A print command that brought no label (a font press) sends nothing.
class DocumentPrinterTarget : public PrinterTarget {
 public:
  // Throws std::system_error when no spool file can be made.
  DocumentPrinterTarget(StreamDocument& document, std::unique_ptr<PrinterTarget> queue,
                        std::string file = {});
  ~DocumentPrinterTarget() override;
  DocumentPrinterTarget(const DocumentPrinterTarget&) = delete;
  DocumentPrinterTarget& operator=(const DocumentPrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  // What was sent stays in the spool: its labels are not drawn again.
  void abortJob() noexcept override;
  void nameJob(const std::string& name) override { name_ = name; }

 private:
  // The document of the labels from `from` on, sent or written.
  void deliver(std::int64_t from);

  StreamDocument& document_;
  std::unique_ptr<PrinterTarget> queue_;
  std::string file_;
  std::string name_;
  int spool_ = -1;
  bool changed_ = false;
  std::int64_t labels_ = 0;               // drawn so far
  std::vector<std::int64_t> printStarts_ = {0};
};

}  // namespace varnello
