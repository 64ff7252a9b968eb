#include "printing/label_printer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "printing/progress_while_waiting.h"
#include "printing/punctuation_filter.h"
#include "printing/upper_case.h"
#include "toolkit/core/control_codes.h"
#include "toolkit/core/error.h"

namespace varnello {

namespace {

constexpr std::string_view BlankLine = " \r\n";
// Blank lines are handed over as a block repeated as often as needed: the
// stream checks a block once and copies it. Small, as a block is checked on
// every hand-over, and big enough that copying it is cheap.
constexpr std::size_t BlankBlockLines = 512;
// Standard copies between two looks at the progress line.
constexpr std::size_t CopiesPerHandOver = 64;
constexpr std::size_t LineBytes = LabelBuffer::LineLength + LineEnd.size();
// The five lines a record fills.
constexpr std::size_t RecordBytes = 5 * LabelBuffer::LineLength;

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace

LabelPrinter::LabelPrinter(PrinterStream& printer, ProgressLine progressLine, PrintClock clock,
                           StopRequest stopRequest)
    : printer_(printer),
      progressLine_(std::move(progressLine)),
      clock_(std::move(clock)),
      stopRequest_(std::move(stopRequest)),
      blankLines_(repeated(BlankLine, BlankBlockLines)) {}

void LabelPrinter::print(const PrintJob& job) {
  bool given = false;
  print(job, [&given](LabelBuffer&) { return !std::exchange(given, true); });
}

void LabelPrinter::runJob(const PrintJob& job,
                          const std::function<void(PrintProgress&)>& labels) {
  if (!job.name.empty()) printer_.nameJob(job.name);
  try {
    PrintProgress progress(progressLine_, clock_, job.copies, stopRequest_);
    const ProgressWhileWaiting watch(printer_, progress);
    printer_.print(SetUpSequence);
    labels(progress);
    // Once every byte is handed over the end of the job can still wait (a
    // CUPS job being printed, a command still running, a printer taking the
    // last bytes): the line says so, and stays until the job has ended.
    printer_.flush();
    progress.waitForPrinter();
    printer_.endJob();
    progress.finish();
  } catch (const PrintStopped& stop) {
    printer_.abortJob();
    // The copies the printer took whole, not those composed or queued on
    // the way to it: the count the user can go on from.
    const std::uint64_t taken = printer_.jobBytesTaken();
    const std::uint64_t whole =
        taken > SetUpSequence.size() ? (taken - SetUpSequence.size()) / labelBytes(job) : 0;
    throw PrintStopped{
        static_cast<int>(std::min<std::uint64_t>(whole, static_cast<std::uint64_t>(stop.copies))),
        stop.copies};
  } catch (...) {
    printer_.abortJob();
    throw;
  }
}

void LabelPrinter::print(const PrintJob& job, const NextLabel& next) {
  const int last = job.type == LabelType::TwoPart ? 10 : 5;
  runJob(job, [&](PrintProgress& progress) {
    bool first = true;
    LabelBuffer label = job.label;
    while (next(label)) {
      if (job.noPunctuation) BlankPunctuation(label, 1, last);
      if (job.type == LabelType::TwoPart) {
        printedLines(label.lines(1, 5), job.upperCase, fewBlankLines(job.SkipBefore),
                     firstPart_);
        fromItem_ = printer_.check(firstPart_);
        printedLines(label.lines(6, 10), job.upperCase, fewBlankLines(job.SkipAfter),
                     secondPart_);
        sendTwoPart(job, first, first ? job.firstCopy : 1, progress);
      } else {
        printedLines(label.lines(1, 5), job.upperCase, LineEnd, firstPart_);
        sendStandard(firstPart_, copiesFrom(job, first), first, progress);
      }
      if (job.copies >= 1) first = false;
      label = job.label;
    }
  });
}

void LabelPrinter::printRecords(const PrintJob& job, const NextLines& next) {
  const bool twoPart = job.type == LabelType::TwoPart;
  if (job.noPunctuation) {
    // Punctuation blanked to 0 makes the lines control codes and all: the
    // label goes through the print of labels as they are filled in.
    const int firstLine = twoPart ? 6 : 1;
    std::string_view lines;
    print(job, [&](LabelBuffer& label) {
      if (lines.empty() && !next(lines)) return false;
      for (int i = 0; i < 5; ++i, lines.remove_prefix(LabelBuffer::LineLength))
        label.setLine(firstLine + i, lines.substr(0, LabelBuffer::LineLength));
      return true;
    });
    return;
  }
  runJob(job, [&](PrintProgress& progress) {
    if (twoPart) {
      // The From part is the same for every label: made and judged once.
      printedLines(job.label.lines(1, 5), job.upperCase, fewBlankLines(job.SkipBefore),
                   firstPart_);
      fromItem_ = printer_.check(firstPart_);
    }
    bool first = true;
    std::string_view records;
    while (next(records)) {
      if (job.upperCase && twoPart) {
        recordLines_.assign(records);
        for (char& c : recordLines_) c = upperCase(c);
        records = recordLines_;
      }
      for (; records.size() >= RecordBytes; records.remove_prefix(RecordBytes)) {
        const std::string_view lines = records.substr(0, RecordBytes);
        if (twoPart) {
          printedLines(lines, false, fewBlankLines(job.SkipAfter), secondPart_);
          sendTwoPart(job, first, first ? job.firstCopy : 1, progress);
        } else {
          printedLines(lines, job.upperCase, LineEnd, firstPart_);
          sendStandard(firstPart_, copiesFrom(job, first), first, progress);
        }
        if (job.copies >= 1) first = false;
      }
    }
  });
}

std::uint64_t LabelPrinter::labelBytes(const PrintJob& job) {
  if (job.type == LabelType::Standard) return 5 * LineBytes + LineEnd.size();
  const auto run = [](std::int16_t skip) {
    return static_cast<std::uint64_t>(std::max(0, skip + 1)) * BlankLine.size();
  };
  return 10 * LineBytes + run(job.SkipBefore) + run(job.SkipAfter);
}

void LabelPrinter::printedLines(std::string_view lines, bool upper, std::string_view tail,
                                std::string& out) {
  const std::size_t count = lines.size() / LabelBuffer::LineLength;
  out.resize(count * LineBytes + tail.size());
  char* at = out.data();
  const char* line = lines.data();
  for (std::size_t n = 0; n < count; ++n) {
    std::memcpy(at, line, LabelBuffer::LineLength);
    if (upper) {
      for (std::size_t i = 0; i < LabelBuffer::LineLength; ++i) at[i] = upperCase(at[i]);
    }
    std::memcpy(at + LabelBuffer::LineLength, LineEnd.data(), LineEnd.size());
    at += LineBytes;
    line += LabelBuffer::LineLength;
  }
  if (!tail.empty()) std::memcpy(at, tail.data(), tail.size());
}

void LabelPrinter::sendFirstCopyPart(std::string_view part) {
  printer_.printLine(part.substr(0, LabelBuffer::LineLength));
  printer_.printRepeated(part.substr(LineBytes), 1);
}

void LabelPrinter::sendStandard(const std::string& copy, int copies, bool first,
                                PrintProgress& progress) {
  int next = 1;
  if (first && copies >= 1) {
    progress.at(1);
    sendFirstCopyPart(copy);
    next = 2;
  }
  while (next <= copies) {
    const auto count = std::min(CopiesPerHandOver, static_cast<std::size_t>(copies - next + 1));
    progress.at(next);
    printer_.printRepeated(copy, count);
    next += static_cast<int>(count);
  }
}

int LabelPrinter::copiesFrom(const PrintJob& job, bool first) {
  return first ? job.copies - std::max<int>(job.firstCopy, 1) + 1 : job.copies;
}

void LabelPrinter::sendTwoPart(const PrintJob& job, bool first, int from,
                               PrintProgress& progress) {
  const std::string_view fromPart = std::string_view(firstPart_).substr(0, 5 * LineBytes);
  const std::string_view toPart = std::string_view(secondPart_).substr(0, 5 * LineBytes);
  // The From part's judged item holds its blank lines (they are few, or none).
  const bool fromWithBlankRun = firstPart_.size() > fromPart.size() || job.SkipBefore < 0;
  from = std::max(from, 1);
  for (int copy = from; copy <= job.copies; ++copy) {
    progress.at(copy);
    if (first && copy == from) {
      sendFirstCopyPart(fromPart);
      sendBlankRun(job.SkipBefore, copy, progress);
    } else if (fromWithBlankRun && printer_.printIfUnchanged(fromItem_)) {
      if (job.SkipBefore >= 0) progress.at(copy);  // where the blank lines end
    } else {
      printer_.printRepeated(fromPart, 1);
      sendBlankRun(job.SkipBefore, copy, progress);
    }
    sendWithBlankRun(toPart, secondPart_, job.SkipAfter, copy, progress);
  }
}

void LabelPrinter::sendWithBlankRun(std::string_view part, std::string_view withBlankRun,
                                    std::int16_t skip, int copy, PrintProgress& progress) {
  if (withBlankRun.size() > part.size() || skip < 0) {
    if (printer_.printIfUnchanged(withBlankRun)) {
      if (skip >= 0) progress.at(copy);  // where the blank lines end
      return;
    }
  }
  printer_.printRepeated(part, 1);
  sendBlankRun(skip, copy, progress);
}

// The blank lines after a part go with it when they are few (as many as one
// block of them holds).
std::string_view LabelPrinter::fewBlankLines(std::int16_t skip) const {
  const std::int32_t lineCount = std::int32_t{skip} + 1;
  if (lineCount <= 0 || static_cast<std::size_t>(lineCount) > BlankBlockLines) return {};
  return std::string_view(blankLines_).substr(0, static_cast<std::size_t>(lineCount) *
                                                     BlankLine.size());
}

// skip + 1 lines of one space; none for a negative value. The count is wider
// than 16 bits, as 32767 gives 32768 lines.
void LabelPrinter::sendBlankRun(std::int16_t skip, int copy, PrintProgress& progress) {
  const std::int32_t lineCount = std::int32_t{skip} + 1;
  if (lineCount <= 0) return;
  const auto blocks = static_cast<std::size_t>(lineCount) / BlankBlockLines;
  const auto rest = static_cast<std::size_t>(lineCount) % BlankBlockLines;
  printer_.printRepeated(blankLines_, blocks);
  printer_.printRepeated(std::string_view(blankLines_).substr(0, rest * BlankLine.size()), 1);
  progress.at(copy);
}

}  // namespace varnello
