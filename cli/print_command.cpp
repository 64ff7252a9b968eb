#include "cli/print_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>
#include <memory>
#include <optional>
#include <system_error>
#include <tuple>

#include "cli/command_failure.h"
#include "cli/counting_target.h"
#include "cli/exit_status.h"
#include "cli/merge_input.h"
#include "cli/merge_records.h"
#include "cli/preview_spool.h"
#include "cli/progress_meter.h"
#include "cli/resume_command.h"
#include "cli/separator_sniffer.h"
#include "cli/stop_signals.h"
#include "preview/output_file.h"
#include "preview/render_preview.h"
#include "toolkit/devices/printer_address.h"
#include "printing/label_printer.h"
#include "printing/print_job.h"
#include "printing/stock_printer.h"
#include "storage/label_file.h"
#include "storage/skip_settings_file.h"
#include "toolkit/core/cp850.h"
#include "toolkit/core/error.h"
#include "toolkit/core/utf8.h"
#include "toolkit/devices/printer_fault.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"

namespace varnello {

namespace {

constexpr std::int16_t DefaultSkip = 3;

void say(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

void sayOf(const std::string& text) { say("varnello print: " + text); }

// What a printer error number means, said plainly beside the screen's message.
const char* faultCause(int number) {
  switch (number) {
    case err::OutOfPaper:
      return "out of paper";
    case err::DeviceFault:
      return "the printer is off line or reports a fault";
    case err::DeviceUnavailable:
      return "no such device, port or host, or nothing listening";
    case err::DeviceTimeout:
      return "the printer took nothing for a long time";
    default:
      return "the printer could not be written";
  }
}

// "Printer is off! (printer error 68: no such device, ...)", or with what
// the target knows of why; a fault that has words of its own (the system's,
// a command's) is told in them.
std::string faultText(const Error& fault) {
  const int number = fault.number();
  if (!fault.detail().empty()) return fault.detail();
  return std::string(printerFaultMessage(number)) + " (printer error " + std::to_string(number) +
         ": " + (fault.cause().empty() ? faultCause(number) : fault.cause().c_str()) + ")";
}

std::string signalName(int signal) {
  // sigabbrev_np gives INT for SIGINT, without the prefix, and null for a number it has no name
  // for, which is then shown as a number.
  const char* name = sigabbrev_np(signal);
  return name == nullptr ? "signal " + std::to_string(signal) : std::string("SIG") + name;
}

std::string plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The label file: missing or unreadable is "no input".
void readLabel(const std::string& path, LabelBuffer& label) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
  // keeps a terminal from becoming the controlling one. This descriptor only tests the path; the
  // reading below starts from the path again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    throw CommandFailure(exitstatus::NoInput, "cannot open " + path + ": " + std::strerror(errno));
  struct stat info {};
  const bool directory = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  // Opening a directory for reading succeeds, so it takes a test of its own to be named plainly.
  if (directory)
    throw CommandFailure(exitstatus::NoInput, "cannot read " + path + ": it is a directory");
  try {
    ReadLabelFileAtPath(label, path);
  } catch (const Error& e) {
    throw CommandFailure(exitstatus::NoInput, "cannot read " + path + " (file error " +
                                                  std::to_string(e.number()) + ")");
  }
}

// The skips: the options, else VRNO.INI by the screen's rules, else 3 and 3.
// Nothing is written.
void takeSkips(const PrintOptions& options, PrintJob& job) {
  std::int16_t before = DefaultSkip;
  std::int16_t after = DefaultSkip;
  if (!options.skipBefore || !options.skipAfter) {
    try {
      // The pair is assigned only once the call has returned, so a throw leaves both defaults in
      // place. With one skip given, the file is still read for the other, and value_or below lets
      // the given one win.
      std::tie(before, after) = ReadSkipSettingsFile();
    } catch (const Error&) {
      // Any failure of the load gives the defaults, as on the screen.
    }
  }
  job.SkipBefore = options.skipBefore.value_or(before);
  job.SkipAfter = options.skipAfter.value_or(after);
}

// A print server's name for the job: the merge file's name, else the label
// file's, without its directory. Names on disk are in the locale's
// character set, which here is taken for UTF-8; one that is not is code page
// 850, as the screen reads such names.
std::string jobNameOf(const PrintOptions& options) {
  std::string name;
  if (options.merge) {
    name = *options.merge == "-" ? std::string("standard input") : *options.merge;
  } else if (options.label) {
    name = *options.label;
  }
  name = name.substr(name.find_last_of('/') + 1);
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t at = i;
    if (decodeUtf8(name, i) == U'\uFFFD' && name.compare(at, 3, "\xEF\xBF\xBD") != 0)
      return cp850ToUtf8(name);
  }
  return name;
}

MergeFormat formatOf(const PrintOptions& options) {
  MergeFormat format;
  const bool cards = mergeIsVcard(options);
  format.records.kind = cards                 ? RecordFormat::Kind::VCard
                        : mergeIsTsv(options) ? RecordFormat::Kind::Tsv
                                              : RecordFormat::Kind::Csv;
  format.records.separator = options.delimiter;
  format.records.encoding = options.encoding;
  // A card's columns are named: a label from the name and the address
  // unless others are picked.
  format.header = options.header || cards;
  if (options.fields) {
    format.fields = FieldSelection::parse(*options.fields);
  } else if (cards) {
    format.fields = FieldSelection::parse("name,address");
  }
  format.truncate = options.truncate;
  format.keepBlankLines = options.keepBlankLines;
  return format;
}

// How the merge file was read, where the user looks or asked: the separator
// found from it.
void tellHowItWasRead(const PrintOptions& options, const MergeInput& input,
                      const MergeRecords& records) {
  const std::optional<char> found = records.separatorFound();
  if (!found) return;
  if (!options.verbose && (options.quiet || !::isatty(STDERR_FILENO))) return;
  sayOf(input.name() + ": fields separated by " + separatorName(*found) +
        " (found from its first records; --delimiter sets another)");
}

// A print under way: where it stands, for the progress line and for what a
// fault or a signal reports.
class PrintRun {
 public:
  PrintRun(const PrintOptions& options, std::span<const std::string> words, const PrintJob& job,
           long labels)
      : options_(options),
        words_(words),
        rowBytes_(StockPrinter::rowBytes(job, options.stock)),
        labelsPerRow_(StockPrinter::labelsPerRow(job, options.stock)),
        labels_(labels) {
    if (!options.quiet && ::isatty(STDERR_FILENO)) {
      meter_.emplace(
          [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); },
          std::chrono::steady_clock::now, labels);
    }
  }

  // Labels the printer took whole: on stock with labels side by side, those
  // of the rows it took whole.
  long done(std::uint64_t taken) const {
    const std::uint64_t setUp = LabelPrinter::SetUpSequence.size();
    if (taken <= setUp || rowBytes_ == 0) return 0;
    return static_cast<long>(std::min<std::uint64_t>(
        (taken - setUp) / rowBytes_ * static_cast<std::uint64_t>(labelsPerRow_),
        static_cast<std::uint64_t>(labels_)));
  }

  void watch(std::uint64_t sent, bool printerBusy) {
    if (!meter_) return;
    meter_->printerBusy(printerBusy);
    meter_->at(done(sent));
  }
  void finish() {
    if (meter_) meter_->finish();
  }

  // How far the print got, by the labels the printer took whole, and the
  // commands that go on: from the first label it did not take, and, when it
  // may not have printed what it took, from where this print began.
  void tellWhereItStopped(const CountingTarget& counted) {
    tellWhereItStopped(counted.taken(), counted.sent(), counted.takenUnconfirmed());
  }
  // The same by the bytes the printer took and those handed to it.
  void tellWhereItStopped(std::uint64_t takenBytes, std::uint64_t sentBytes = 0,
                          bool takenUnconfirmed = false) {
    finish();
    const long taken = done(takenBytes);
    const long sent = std::max(taken, done(sentBytes));
    const bool unconfirmed = takenUnconfirmed && taken > 0;
    const std::string all = plural(labels_, "label", "labels");
    if (unconfirmed) {
      sayOf((taken >= labels_ ? "it took all " + all : "it took " + std::to_string(taken) +
                                                           " of " + all) +
            " and then failed, so it may not have printed them");
    } else if (taken >= labels_) {
      sayOf("all " + all + " went to the printer before it failed");
    } else {
      std::string line = std::to_string(taken) + " of " + all + " went to the printer";
      if (sent > taken)
        line += "; " + plural(sent - taken, "more was", "more were") +
                " sent but not taken, and " + (sent - taken == 1 ? "is" : "are") +
                " not printed";
      if (labelsPerRow_ > 0 &&
          takenBytes > LabelPrinter::SetUpSequence.size() +
                                static_cast<std::uint64_t>(taken / labelsPerRow_) * rowBytes_)
        line += " (the next may be partly printed)";
      sayOf(line);
    }
    if (taken < labels_) {
      const Label next = labelAt(taken);
      sayOf("to go on with " + next.name() + stdinNote());
      say("  " + resumeCommand(words_, next.record, next.copy));
    }
    if (unconfirmed) {
      const Label first = labelAt(0);
      sayOf("to print again all it took, from " + first.name() + stdinNote());
      say("  " + resumeCommand(words_, first.record, first.copy));
    }
  }

 private:
  // Where a label of the print stands: the record (or for one label the
  // copy) and, for a merge, the copy of that record's.
  struct Label {
    bool merge;
    long record;
    long copy;
    std::string name() const {
      if (!merge) return "copy " + std::to_string(record);
      return "record " + std::to_string(record) +
             (copy > 1 ? ", its copy " + std::to_string(copy) : std::string());
    }
  };

  // The label `index` labels after the first of this print.
  Label labelAt(long index) const {
    if (!options_.merge) return {false, options_.startAt + index, 1};
    const long copies = options_.copies;
    const long from = index + options_.startCopy - 1;
    return {true, options_.startAt + from / copies, from % copies + 1};
  }

  std::string stdinNote() const {
    return options_.merge && *options_.merge == "-" ? ", with the same standard input:" : ":";
  }

  const PrintOptions& options_;
  std::span<const std::string> words_;
  std::uint64_t rowBytes_;
  int labelsPerRow_;
  long labels_;
  std::optional<ProgressMeter> meter_;
};

// The print drawn as `varnello preview` draws a printer stream; the labels in
// trouble are listed. Two-part labels come on the stock whose pitch they fit.
int draw(const PrintOptions& options, const PrintJob& job, int stream) {
  PreviewOptions preview;
  preview.style = options.previewStyle;
  if (!StockPrinter::plain(job, options.stock) || options.stock.name != DefaultStockName)
    preview.stock = LabelStock::of(options.stock);
  if (options.twoPart && StockPrinter::plain(job, options.stock)) preview.stock.pitch = 1.5;
  try {
    const PreviewSummary summary = renderPreview(stream, *options.preview, preview);
    std::fputs(troubleReport(summary).c_str(), stderr);
  } catch (const PreviewWriteError& failure) {
    sayOf(failure.what());
    return exitstatus::CannotCreate;
  } catch (const std::system_error& failure) {
    sayOf(std::string("cannot read the print back: ") + failure.code().message());
    return exitstatus::PrinterFault;
  }
  return exitstatus::Printed;
}

// Where the labels of a print on a stock of sheets go: drawn into a PDF of
// the sheets, written to a file or sent to a CUPS queue as a PDF job.
enum class SheetOutput { File, Queue };

bool endsWithPdf(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pdf";
}

// The printer's text: --printer, else the default target; none for none.
std::optional<std::string> printerText(const PrintOptions& options) {
  return options.printer ? options.printer : defaultPrinterTarget();
}

// Why the stock and the target do not go together, or "": sheets go into a
// PDF, continuous labels to a printer of ESC/P bytes.
std::string targetProblem(const PrintOptions& options, std::optional<SheetOutput>& output) {
  const bool sheets = options.stock.kind == StockKind::Sheet;
  if (options.firstCell != 1 && !sheets)
    return "--first-cell is for a stock of sheets; '" + options.stock.name + "' is continuous";
  if (sheets && options.firstCell > options.stock.labelsPerSheet())
    return "--first-cell " + std::to_string(options.firstCell) + " is past the last of the " +
           std::to_string(options.stock.labelsPerSheet()) + " labels of a sheet of " +
           options.stock.name;
  if (options.preview) {
    const std::optional<PictureKind> kind = pictureKindFor(*options.preview);
    if (sheets && kind != PictureKind::Pdf && kind != PictureKind::Png)
      return "--preview: sheets of labels are drawn into OUT.pdf or OUT.png";
    return "";
  }
  const std::optional<std::string> text = printerText(options);
  const std::optional<PrinterAddress> address =
      text ? parsePrinterTarget(*text).address : std::nullopt;
  const bool pdfFile = address && address->kind == PrinterAddress::Kind::Path &&
                       endsWithPdf(address->path);
  if (!sheets) {
    if (pdfFile)
      return "'" + address->path + "' would be a PDF, which takes a stock of sheets; '" +
             options.stock.name + "' is continuous, printed as ESC/P (--preview " +
             address->path + " draws it)";
    return "";
  }
  if (pdfFile) {
    output = SheetOutput::File;
  } else if (address && address->kind == PrinterAddress::Kind::Cups) {
    output = SheetOutput::Queue;
  } else {
    return "'" + options.stock.name +
           "' is a stock of sheets for a laser or inkjet printer: print it to a CUPS queue "
           "(--printer cups:QUEUE or ipp://...) or into --printer FILE.pdf; " +
           (text ? "'" + *text + "' takes ESC/P bytes as they are"
                 : std::string("there is no printer here"));
  }
  return "";
}

// Sends the PDF at `path` to the queue as one PDF job, which CUPS converts
// for its printer; the job ends when CUPS says it is completed.
void sendPdf(const PrintOptions& options, const std::string& path, const std::string& name) {
  std::unique_ptr<PrinterTarget> queue = openPrinterTarget(*printerText(options));
  if (options.printerTimeout) queue->setNoProgressTimeout(*options.printerTimeout);
  if (!queue->takeDocumentAs("application/pdf")) throw Error(err::DeviceIoError);
  if (!name.empty()) queue->nameJob(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(err::DeviceIoError);
  try {
    std::vector<std::uint8_t> block(PrinterTarget::DefaultBlockSize);
    for (;;) {
      const ssize_t got = ::read(fd, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw Error(err::DeviceIoError);
      if (got == 0) break;
      queue->write(std::span<const std::uint8_t>(block.data(), static_cast<std::size_t>(got)));
    }
    queue->endJob();
  } catch (...) {
    ::close(fd);
    queue->abortJob();
    throw;
  }
  ::close(fd);
}

// A file for the PDF on its way to the queue, removed with it.
class PdfOnTheWay {
 public:
  PdfOnTheWay() {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/varnello-sheets-" +
            std::to_string(::getpid()) + ".pdf";
  }
  ~PdfOnTheWay() { ::unlink(path_.c_str()); }
  PdfOnTheWay(const PdfOnTheWay&) = delete;
  PdfOnTheWay& operator=(const PdfOnTheWay&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The print on sheets: drawn into the cells of the sheets from the first
// cell on, as a preview (OUT.pdf or OUT.png, the cells outlined) or for the
// printer (a PDF of the sheets' size, into FILE.pdf or sent to a queue).
// Labels in trouble are listed. A PDF job is taken whole or not at all: a
// fault counts no label as printed.
int drawSheets(const PrintOptions& options, const PrintJob& job, int stream,
               std::optional<SheetOutput> output, PrintRun& run) {
  SheetOptions sheets;
  sheets.stock = options.stock;
  sheets.firstCell = options.firstCell;
  sheets.forPrinter = !options.preview;
  std::optional<PdfOnTheWay> onTheWay;
  std::string out;
  if (options.preview) {
    out = *options.preview;
  } else if (output == SheetOutput::File) {
    out = parsePrinterTarget(*printerText(options)).address->path;
  } else {
    onTheWay.emplace();
    out = onTheWay->path();
  }
  try {
    const PreviewSummary summary = renderSheets(stream, out, sheets);
    std::fputs(troubleReport(summary).c_str(), stderr);
  } catch (const PreviewWriteError& failure) {
    sayOf(failure.what());
    if (options.preview) return exitstatus::CannotCreate;
    run.tellWhereItStopped(0);
    return exitstatus::PrinterFault;
  } catch (const std::system_error& failure) {
    sayOf(std::string("cannot read the print back: ") + failure.code().message());
    return exitstatus::PrinterFault;
  }
  if (!onTheWay) return exitstatus::Printed;
  try {
    sendPdf(options, out, job.name);
  } catch (const Error& fault) {
    sayOf(faultText(fault));
    run.tellWhereItStopped(0);
    return exitstatus::PrinterFault;
  }
  return exitstatus::Printed;
}

int print(const PrintOptions& options, std::span<const std::string> words, StopSignals& stop) {
  PrintJob job;
  job.type = options.twoPart ? LabelType::TwoPart : LabelType::Standard;
  job.upperCase = options.upperCase;
  job.noPunctuation = options.noPunctuation;
  if (options.label) readLabel(*options.label, job.label);
  job.name = jobNameOf(options);
  if (options.twoPart) takeSkips(options, job);
  if (const std::string why = StockPrinter::problem(job, options.stock); !why.empty()) {
    sayOf("--stock: " + why);
    return exitstatus::Usage;
  }
  std::optional<SheetOutput> sheets;
  if (const std::string why = targetProblem(options, sheets); !why.empty()) {
    sayOf(why);
    return exitstatus::Usage;
  }
  const bool onSheets = options.stock.kind == StockKind::Sheet;

  std::optional<MergeInput> input;
  std::optional<MergeRecords> records;
  long labels = 0;
  if (options.merge) {
    input.emplace(*options.merge, [&stop] { stop.check(); });
    records.emplace(*input, formatOf(options));
    const MergeRecords::Checked checked = records->check(say);
    tellHowItWasRead(options, *input, *records);
    if (checked.errors > 0) {
      sayOf(plural(checked.errors, "problem", "problems") + " in " + input->name() +
            "; nothing was printed");
      return exitstatus::BadData;
    }
    if (checked.records == 0) {
      sayOf(input->name() + " holds no record to print; nothing was printed");
      return exitstatus::BadData;
    }
    if (options.startAt > checked.records) {
      sayOf("--start-at " + std::to_string(options.startAt) + " is past the last of " +
            plural(checked.records, "record", "records") + " in " + input->name());
      return exitstatus::Usage;
    }
    job.copies = static_cast<std::int16_t>(options.copies);
    job.firstCopy = static_cast<std::int16_t>(options.startCopy);
    labels = (checked.records - options.startAt + 1) * options.copies - (options.startCopy - 1);
  } else {
    job.copies = static_cast<std::int16_t>(options.copies - options.startAt + 1);
    labels = job.copies;
  }

  PreviewSpool* spool = nullptr;
  std::unique_ptr<PrinterTarget> target;
  if (options.preview || onSheets) {
    // Drawn once the print has ended: on sheets, also for the printer.
    auto drawn = std::make_unique<PreviewSpool>();
    spool = drawn.get();
    target = std::move(drawn);
  } else {
    target = options.printer ? openPrinterTarget(*options.printer) : openDefaultPrinterTarget();
  }
  if (!target) {
    sayOf("no printer: neither /dev/usb/lp0 nor /dev/lp0 is there; say where with --printer");
    return exitstatus::PrinterFault;
  }
  if (options.printerTimeout) target->setNoProgressTimeout(*options.printerTimeout);
  // The bytes of the whole print are known: the set-up sequence and every
  // label.
  target->expectJobBytes(LabelPrinter::SetUpSequence.size() +
                         StockPrinter::printBytes(job, options.stock,
                                                  static_cast<std::uint64_t>(labels)));
  PrintRun run(options, words, job, labels);
  CountingTarget counted(*target, [&run](std::uint64_t sent, bool printerBusy) {
    run.watch(sent, printerBusy);
  });
  PrinterStream stream(&counted);
  stream.setStopCheck([&stop] { stop.check(); });
  StockPrinter printer(stream, options.stock);
  try {
    if (records) {
      records->startLabels(options.startAt);
      printer.printRecords(job, [&](std::string_view& lines) {
        lines = records->nextRecordLines();
        return !lines.empty();
      });
    } else {
      printer.print(job);
    }
  } catch (const Error& fault) {
    run.finish();
    sayOf(faultText(fault));
    run.tellWhereItStopped(counted);
    return exitstatus::PrinterFault;
  } catch (const StopRequested& stopped) {
    run.finish();
    sayOf("stopped by " + signalName(stopped.signal));
    run.tellWhereItStopped(counted);
    return exitstatus::signalled(stopped.signal);
  } catch (const CommandFailure& failure) {
    run.finish();
    sayOf(failure.what());
    run.tellWhereItStopped(counted);
    return failure.status();
  }
  run.finish();
  if (printer.cutLabels() > 0)
    sayOf(plural(static_cast<long>(printer.cutLabels()), "label", "labels") +
          " held text past the room up to the next label's column on " + options.stock.name +
          ", which was cut");
  if (onSheets) return drawSheets(options, job, spool->rewound(), sheets, run);
  if (spool != nullptr) return draw(options, job, spool->rewound());
  return exitstatus::Printed;
}

}  // namespace

int runPrintCommand(const PrintOptions& options, std::span<const std::string> words) {
  StopSignals stop;
  try {
    return print(options, words, stop);
  } catch (const CommandFailure& failure) {
    sayOf(failure.what());
    return failure.status();
  } catch (const StopRequested& stopped) {
    // A stop during the printing is caught within print, so one that arrives here came before the
    // first label was sent.
    sayOf("stopped by " + signalName(stopped.signal) + " before anything was printed");
    return exitstatus::signalled(stopped.signal);
  } catch (const Error& fault) {
    // A printer target that fails as it is opened.
    sayOf(faultText(fault));
    return exitstatus::PrinterFault;
  }
}

}  // namespace varnello
