// Prints copies of a fixed label through the real printing code to a printer
// target, without a screen: for measuring a whole-process print.
//
//   print_job [--standard] [--copies N] [--skips BEFORE AFTER] TARGET
//
// TARGET is what `varnello --printer` takes (a file is appended to). A
// printer fault is written to standard error and the exit code is 1.

#include "printing/print_job.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "printing/label_printer.h"
#include "storage/label_buffer.h"
#include "toolkit/core/error.h"
#include "toolkit/devices/printer_fault.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"

namespace varnello {
namespace {

int usage() {
  std::cerr << "usage: print_job [--standard] [--copies N] [--skips BEFORE AFTER] TARGET\n";
  return 2;
}

std::int16_t toInt16(const std::string& text) {
  const long value = std::stol(text);
  if (value < -32768 || value > 32767) throw std::out_of_range(text);
  return static_cast<std::int16_t>(value);
}

int run(int argc, char** argv) {
  bool standard = false;
  std::int16_t copies = 1000;
  std::int16_t skipBefore = 32767;
  std::int16_t skipAfter = 32767;
  std::string target;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--standard") {
      standard = true;
    } else if (args[i] == "--copies" && i + 1 < args.size()) {
      copies = toInt16(args[++i]);
    } else if (args[i] == "--skips" && i + 2 < args.size()) {
      skipBefore = toInt16(args[++i]);
      skipAfter = toInt16(args[++i]);
    } else if (target.empty() && !args[i].starts_with("--")) {
      target = args[i];
    } else {
      return usage();
    }
  }
  if (target.empty()) return usage();

  PrintJob job;
  job.type = standard ? LabelType::Standard : LabelType::TwoPart;
  job.SkipBefore = skipBefore;
  job.SkipAfter = skipAfter;
  job.copies = copies;
  const char* lines[] = {"Ann Smith", "12 Mill Lane", "Hove",        "East Sussex", "BN3 1AA",
                         "Bob Jones", "Flat 4",       "3 Quay Road", "Whitby",      "YO21 1BX"};
  for (int n = 1; n <= 10; ++n) storeLine(job.label, n, lines[n - 1]);

  std::unique_ptr<PrinterTarget> printerTarget = openPrinterTarget(target);
  PrinterStream stream{printerTarget.get()};
  LabelPrinter printer{stream};
  try {
    printer.print(job);
  } catch (const Error& e) {
    std::cerr << "ERROR: " << printerFaultMessage(e.number()) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace varnello

int main(int argc, char** argv) {
  try {
    return varnello::run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "print_job: " << e.what() << "\n";
    return 2;
  }
}
