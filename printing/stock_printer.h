#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "printing/label_printer.h"
#include "printing/print_job.h"
#include "printing/print_progress.h"
#include "printing/row_layout.h"
#include "stock/stock.h"
#include "toolkit/devices/printer_stream.h"

namespace varnello {

// Prints jobs on a continuous stock. On the stock the screen's labels have
// always been printed on (one across, 1 in from top to top), and for
// two-part labels one across, the job goes to the LabelPrinter as it stands.
// Else the labels fill the stock in rows: left to right, then down, each
// printed line holding the lines of every label of the row at its column,
// and each row the stock's pitch of lines. Copies of a label fill the places
// one after the other, so do the records of a merge; a last row that is not
// full is left blank where it has no label. A two-part label takes two
// places, its From part on the left of its To part. On a stock of sheets
// the labels go out one across as the screen's, each two-part label as two
// of them (From, To), for the preview's reading to draw into the cells.
class StockPrinter {
 public:
  StockPrinter(PrinterStream& printer, const Stock& stock, ProgressLine progressLine = {},
               PrintClock clock = std::chrono::steady_clock::now, StopRequest stopRequest = {});

  // As LabelPrinter's: a fault or a stop drops the job and is thrown on.
  void print(const PrintJob& job);
  void printRecords(const PrintJob& job, const LabelPrinter::NextLines& next);

  // The labels of the last print whose place in the row cut some of their
  // text: a line longer than the room up to the next label's column.
  std::uint64_t cutLabels() const { return cutLabels_; }

  // Whether the job goes out as the LabelPrinter sends it.
  static bool plain(const PrintJob& job, const Stock& stock);
  // The places of a row that labels of the job fill, and the bytes of a row
  // after the set-up sequence (for a plain job: one label and its bytes).
  static int labelsPerRow(const PrintJob& job, const Stock& stock);
  static std::uint64_t rowBytes(const PrintJob& job, const Stock& stock);
  // The bytes after the set-up sequence of a print of `labels` labels.
  static std::uint64_t printBytes(const PrintJob& job, const Stock& stock, std::uint64_t labels);
  // Why the job cannot be laid out on the stock, or "".
  static std::string problem(const PrintJob& job, const Stock& stock);
  // The stream's width for the stock: a stock wider than a narrow
  // carriage takes needs a wide one, 136 columns.
  static int streamWidth(const Stock& stock);
  // The rows the job's bytes are laid out in: the stock's, or for a stock of
  // sheets one label a row, each to be read into a cell.
  static RowLayout layoutOf(const Stock& stock);

 private:
  class Rows;

  PrinterStream& printer_;
  Stock stock_;
  LabelPrinter plain_;
  ProgressLine progressLine_;
  PrintClock clock_;
  StopRequest stopRequest_;
  std::uint64_t cutLabels_ = 0;
};

}  // namespace varnello
