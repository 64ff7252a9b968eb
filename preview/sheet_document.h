#pragma once

#include <string>
#include <vector>

#include "stock/stock.h"
#include "toolkit/devices/stream_document.h"

namespace varnello {

// The screen's prints on a stock of sheets, drawn for the printer: a PDF of
// the sheets, the first print from `firstCell` on.
class SheetDocument : public StreamDocument {
 public:
  SheetDocument(const Stock& stock, int firstCell) : stock_(stock), firstCell_(firstCell) {}

  // A document that cannot be written is a printer that cannot print: 68
  // where its directory is missing, 57 otherwise.
  std::int64_t draw(int fd, const std::vector<std::int64_t>& printStarts, std::int64_t fromLabel,
                    const std::string& path) override;
  std::string format() const override { return "application/pdf"; }

 private:
  Stock stock_;
  int firstCell_;
};

}  // namespace varnello
