#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "printing/print_job.h"
#include "printing/print_progress.h"
#include "storage/label_buffer.h"
#include "toolkit/devices/printer_stream.h"

namespace varnello {

// Sends print jobs to the printer stream: standard labels (lines 1-5 and an
// empty line per copy) and two-part labels (From part, SkipBefore + 1 blank
// lines, To part, SkipAfter + 1 blank lines).
class LabelPrinter {
 public:
  explicit LabelPrinter(PrinterStream& printer, ProgressLine progressLine = {},
                        PrintClock clock = std::chrono::steady_clock::now,
                        StopRequest stopRequest = {});

  // A printer fault ends the job at once (nothing more goes out, not even
  // what is still buffered) and is thrown on as its Error, after the
  // progress line is gone; so is a stop the user asked for on the progress
  // line, as PrintStopped with the copies the printer took whole (the job
  // dropped: the connection reset, the command ended, a server's job
  // cancelled; what the printer took stays printed). A
  // stop requested through the stream is thrown on as it comes.
  void print(const PrintJob& job);

  // Fills in the next label of a print and says whether there is one.
  using NextLabel = std::function<bool(LabelBuffer& label)>;
  // One print of many labels, a merge: the set-up sequence once, then for
  // each label that `next` gives, job.copies copies of it (of the first,
  // those from job.firstCopy on) by the job's type,
  // options and skips, then the end of the job. `next` is handed the job's
  // label afresh each time, so that a two-part merge keeps its From part. A
  // failure of `next` ends the job as a fault does. print(job) is the print
  // of the job's label alone.
  void print(const PrintJob& job, const NextLabel& next);
  // The lines of the next records, one or more: the five lines each fills
  // (1-5 of a standard label, the To part 6-10 of a two-part one), 40 bytes
  // each, end to end; false after the last.
  using NextLines = std::function<bool(std::string_view& lines)>;
  // The same print as print(job, next) with `next` setting those lines of
  // the job's label from each record, made straight from the record's lines.
  void printRecords(const PrintJob& job, const NextLines& next);

  // The bytes one copy of a label of `job` takes on the wire, after the
  // set-up sequence, when the print starts at column 0: the same for every
  // label of a print.
  static std::uint64_t labelBytes(const PrintJob& job);

  // ESC "l" 10: left margin at column 10. The 10 is the parameter, not a line feed.
  static constexpr std::string_view SetUpSequence{
      "\x1b"
      "l"
      "\n",
      3};

 private:
  // The set-up sequence, `labels`, the end of the job; a fault or a stop on
  // the way drops the job.
  void runJob(const PrintJob& job, const std::function<void(PrintProgress&)>& labels);
  // Lines of 40 bytes (`lines` holds them end to end) as they go out, each
  // followed by CR LF, upper-cased when that option is on, then `tail`, in
  // place of what `out` held.
  static void printedLines(std::string_view lines, bool upper, std::string_view tail,
                           std::string& out);
  // The tail of a part: its blank lines where they are few, else nothing.
  std::string_view fewBlankLines(std::int16_t skip) const;
  void sendStandard(const std::string& copy, int copies, bool first, PrintProgress& progress);
  // The parts are the first five lines of firstPart_ and secondPart_, which
  // go on with their blank lines where those are few; fromItem_ is the
  // From part judged.
  // Copies `from` to job.copies.
  void sendTwoPart(const PrintJob& job, bool first, int from, PrintProgress& progress);
  // The copies of a label: all of them, but for the first label of a job
  // from job.firstCopy on.
  static int copiesFrom(const PrintJob& job, bool first);
  // A part and its blank lines as one item where the stream takes it as it
  // stands (the bytes of the part and its blank lines one by one, as at
  // column 0 every item of whole lines does), else one by one.
  void sendWithBlankRun(std::string_view part, std::string_view withBlankRun, std::int16_t skip,
                        int copy, PrintProgress& progress);
  void sendFirstCopyPart(std::string_view part);
  void sendBlankRun(std::int16_t skip, int copy, PrintProgress& progress);

  PrinterStream& printer_;
  ProgressLine progressLine_;
  PrintClock clock_;
  StopRequest stopRequest_;
  std::string blankLines_;
  // The printed lines of the label under way, kept for the next one; a
  // two-part label's parts are followed by their blank lines.
  std::string firstPart_;
  std::string secondPart_;
  // The From part with its blank lines, as the stream judged it: sent again
  // and again with no look at its bytes.
  PrinterStream::CheckedItem fromItem_;
  // A record's lines upper-cased.
  std::string recordLines_;
};

}  // namespace varnello
