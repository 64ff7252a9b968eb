#include "printing/stock_printer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "printing/progress_while_waiting.h"
#include "printing/punctuation_filter.h"
#include "storage/label_buffer.h"

namespace varnello {

namespace {

constexpr std::size_t LabelBytes = LabelLines * LabelBuffer::LineLength;
// The widest paper a narrow carriage takes; wider stock needs a wide one.
constexpr double NarrowCarriagePaper = 10;
constexpr int NarrowColumns = PrinterStream::Width;
constexpr int WideColumns = 136;

bool twoPart(const PrintJob& job) { return job.type == LabelType::TwoPart; }

// The stream's width for the time of a print.
class StreamWidth {
 public:
  StreamWidth(PrinterStream& printer, int width) : printer_(printer), was_(printer.width()) {
    printer_.setWidth(width);
  }
  ~StreamWidth() { printer_.setWidth(was_); }
  StreamWidth(const StreamWidth&) = delete;
  StreamWidth& operator=(const StreamWidth&) = delete;

 private:
  PrinterStream& printer_;
  int was_;
};

}  // namespace

// The labels of a print as they fill the places of a row; a full row goes
// out at once.
class StockPrinter::Rows {
 public:
  Rows(PrinterStream& printer, const PrintJob& job, const RowLayout& layout, PrintProgress& progress,
       std::uint64_t& cut)
      : printer_(printer), job_(job), layout_(layout), progress_(progress), cut_(cut) {
    places_.resize(static_cast<std::size_t>(layout.across));
    from_ = job.label;
    if (job.noPunctuation) BlankPunctuation(from_, 1, 5);
  }

  // A label: its five lines (a two-part label's To part), 40 bytes each.
  // The parts of a two-part label stay side by side in one row where the
  // row has places for both; a row of one place (a sheet's cells) takes
  // them one after the other.
  void add(std::string_view lines) {
    ++labels_;
    if (twoPart(job_) && layout_.across > 1 && filled_ + 2 > layout_.across) send();
    bool cut = false;
    if (twoPart(job_)) {
      cut = place(from_.lines(1, 5));
      cut = place(blanked(lines, 6)) || cut;
    } else {
      cut = place(blanked(lines, 1));
    }
    if (cut) ++cut_;
  }
  // What is left: a row not full.
  void finish() {
    if (filled_ > 0) send();
  }

 private:
  std::string_view blanked(std::string_view lines, int first) {
    if (!job_.noPunctuation) return lines;
    LabelBuffer label;
    for (int n = 0; n < LabelLines; ++n)
      label.setLine(first + n, lines.substr(static_cast<std::size_t>(n) * LabelBuffer::LineLength,
                                            LabelBuffer::LineLength));
    BlankPunctuation(label, first, first + LabelLines - 1);
    scratch_.assign(label.lines(first, first + LabelLines - 1));
    return scratch_;
  }
  // Puts the lines in the next place, sending the row when it is full;
  // whether the place cuts some of the text.
  bool place(std::string_view lines) {
    const auto at = static_cast<std::size_t>(filled_++);
    places_[at].assign(lines);
    const bool cut = cutAt(lines, layout_.widths[at]);
    if (filled_ == layout_.across) send();
    return cut;
  }
  void send() {
    progress_.at(static_cast<int>(std::min<std::uint64_t>(labels_, std::max(1, int{job_.copies}))));
    views_.clear();
    for (int k = 0; k < layout_.across; ++k)
      views_.push_back(k < filled_ ? std::string_view(places_[static_cast<std::size_t>(k)])
                                   : std::string_view());
    composeRow(layout_, views_, job_.upperCase, row_);
    // Line by line, as every label line goes to the stream.
    std::string_view rest = row_;
    while (!rest.empty()) {
      const std::size_t end = rest.find("\r\n");
      printer_.printLine(rest.substr(0, end));
      rest.remove_prefix(end + 2);
    }
    filled_ = 0;
  }

  PrinterStream& printer_;
  const PrintJob& job_;
  const RowLayout& layout_;
  PrintProgress& progress_;
  std::uint64_t& cut_;
  LabelBuffer from_;
  std::vector<std::string> places_;
  std::vector<std::string_view> views_;
  std::string scratch_;
  std::string row_;
  int filled_ = 0;
  std::uint64_t labels_ = 0;
};

StockPrinter::StockPrinter(PrinterStream& printer, const Stock& stock, ProgressLine progressLine,
                           PrintClock clock, StopRequest stopRequest)
    : printer_(printer),
      stock_(stock),
      plain_(printer, progressLine, clock, stopRequest),
      progressLine_(std::move(progressLine)),
      clock_(std::move(clock)),
      stopRequest_(std::move(stopRequest)) {}

bool StockPrinter::plain(const PrintJob& job, const Stock& stock) {
  if (stock.kind == StockKind::Sheet || stock.across != 1) return false;
  return twoPart(job) || std::lround(stock.pitchDown * 6) == 6;
}

int StockPrinter::labelsPerRow(const PrintJob& job, const Stock& stock) {
  if (plain(job, stock) || stock.kind == StockKind::Sheet) return 1;
  return twoPart(job) ? stock.across / 2 : stock.across;
}

int StockPrinter::streamWidth(const Stock& stock) {
  return stock.paperWidth() > NarrowCarriagePaper ? WideColumns : NarrowColumns;
}

std::uint64_t StockPrinter::rowBytes(const PrintJob& job, const Stock& stock) {
  if (plain(job, stock)) return LabelPrinter::labelBytes(job);
  const RowLayout layout = layoutOf(stock);
  // On sheets a two-part label is two cells, each a row of the reading.
  const bool twoCells = stock.kind == StockKind::Sheet && twoPart(job);
  return (twoCells ? 2 : 1) * layout.rowBytes();
}

RowLayout StockPrinter::layoutOf(const Stock& stock) {
  // A sheet's labels are read as the screen's labels one across: each its
  // cell's.
  if (stock.kind == StockKind::Sheet) return RowLayout::of(Stock{}, PrinterStream::Width);
  return RowLayout::of(stock, streamWidth(stock));
}

std::uint64_t StockPrinter::printBytes(const PrintJob& job, const Stock& stock,
                                       std::uint64_t labels) {
  const auto perRow = static_cast<std::uint64_t>(std::max(1, labelsPerRow(job, stock)));
  return (labels + perRow - 1) / perRow * rowBytes(job, stock);
}

std::string StockPrinter::problem(const PrintJob& job, const Stock& stock) {
  if (stock.kind == StockKind::Sheet || plain(job, stock)) return "";
  if (twoPart(job) && stock.across < 2) return "";
  if (labelsPerRow(job, stock) < 1)
    return "a two-part label takes two places across; '" + stock.name + "' has one";
  if (std::lround(stock.pitchDown * 6) < LabelLines)
    return "'" + stock.name + "' is less than the five lines of a label from one label to the next";
  const RowLayout layout = RowLayout::of(stock, streamWidth(stock));
  if (*std::min_element(layout.widths.begin(), layout.widths.end()) < 1)
    return "the labels of '" + stock.name + "' do not fit on the printer's line";
  return "";
}

void StockPrinter::print(const PrintJob& job) {
  if (plain(job, stock_)) {
    plain_.print(job);
    return;
  }
  const std::string_view lines = twoPart(job) ? job.label.lines(6, 10) : job.label.lines(1, 5);
  bool given = false;
  printRecords(job, [&](std::string_view& next) {
    if (std::exchange(given, true)) return false;
    next = lines;
    return true;
  });
}

void StockPrinter::printRecords(const PrintJob& job, const LabelPrinter::NextLines& next) {
  if (plain(job, stock_)) {
    plain_.printRecords(job, next);
    return;
  }
  const StreamWidth width(printer_, stock_.kind == StockKind::Sheet ? PrinterStream::Width
                                                                     : streamWidth(stock_));
  const RowLayout layout = layoutOf(stock_);
  if (!job.name.empty()) printer_.nameJob(job.name);
  try {
    PrintProgress progress(progressLine_, clock_, job.copies, stopRequest_);
    const ProgressWhileWaiting watch(printer_, progress);
    printer_.print(LabelPrinter::SetUpSequence);
    cutLabels_ = 0;
    Rows rows(printer_, job, layout, progress, cutLabels_);
    std::string_view records;
    while (next(records)) {
      for (; records.size() >= LabelBytes; records.remove_prefix(LabelBytes))
        for (int copy = 1; copy <= job.copies; ++copy) rows.add(records.substr(0, LabelBytes));
    }
    rows.finish();
    printer_.flush();
    progress.waitForPrinter();
    printer_.endJob();
    progress.finish();
  } catch (...) {
    printer_.abortJob();
    throw;
  }
}

}  // namespace varnello
