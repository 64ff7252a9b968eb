// The label printer and the printer stream in the program's own process,
// into a target that only counts the bytes: what printing itself costs, with
// no file system in the way. The two loads of the whole-process benchmarks:
//
//   TwoPartCopies      1,000 copies of one two-part label, skips 32767 and
//                      32767 (print_vs_cat.sh)
//   TwoPartMerge       a two-part merge of 100,000 records, skips 3 and 3
//                      (merge_vs_cat.sh, without the reading of the file)
//   StandardMerge      the same records as standard labels
//
//   build/bench/bench_label_printer --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printing/label_printer.h"
#include "printing/print_job.h"
#include "storage/label_buffer.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {
namespace {

class CountingTarget : public PrinterTarget {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    bytes_ += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  void endJob() override {}
  void abortJob() noexcept override {}
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

PrintJob twoPartJob(std::int16_t skip, std::int16_t copies) {
  PrintJob job;
  job.type = LabelType::TwoPart;
  job.SkipBefore = skip;
  job.SkipAfter = skip;
  job.copies = copies;
  const char* lines[] = {"Varnello Labels Ltd", "1 High Street", "Hove", "East Sussex", "BN3 1AA"};
  for (int n = 1; n <= 5; ++n) storeLine(job.label, n, lines[n - 1]);
  return job;
}

// Five lines of 40 bytes for each record, as the merge reading makes them:
// the fields of merge_vs_cat.sh's records, filled out with blanks.
std::string recordLines(int records) {
  std::string lines;
  lines.reserve(static_cast<std::size_t>(records) * 200);
  for (int i = 1; i <= records; ++i) {
    const std::string fields[] = {
        "Customer " + std::to_string(i),
        "Flat " + std::to_string(i % 40) + ", " + std::to_string(i % 997) + " Mill Lane",
        "District " + std::to_string(i % 50), "Town " + std::to_string(i % 300),
        "AB" + std::to_string(i % 90) + " " + std::to_string(i % 9) + "CD"};
    for (std::string field : fields) {
      field.resize(LabelBuffer::LineLength, ' ');
      lines += field;
    }
  }
  return lines;
}

// The merge reading hands records over a few dozen at a time.
constexpr std::size_t RecordsPerHandOver = 40;

void merge(benchmark::State& state, LabelType type) {
  const int records = 100000;
  const std::string lines = recordLines(records);
  PrintJob job = twoPartJob(3, 1);
  job.type = type;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    CountingTarget target;
    PrinterStream stream(&target);
    LabelPrinter printer(stream);
    std::string_view left = lines;
    printer.printRecords(job, [&](std::string_view& next) {
      if (left.empty()) return false;
      next = left.substr(0, RecordsPerHandOver * 5 * LabelBuffer::LineLength);
      left.remove_prefix(next.size());
      return true;
    });
    bytes = target.bytes();
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_TwoPartMerge(benchmark::State& state) { merge(state, LabelType::TwoPart); }
void BM_StandardMerge(benchmark::State& state) { merge(state, LabelType::Standard); }

void BM_TwoPartCopies(benchmark::State& state) {
  PrintJob job = twoPartJob(32767, 1000);
  const char* lines[] = {"Ann Smith", "12 Mill Lane", "Hove", "East Sussex", "BN3 1AA"};
  for (int n = 6; n <= 10; ++n) storeLine(job.label, n, lines[n - 6]);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    CountingTarget target;
    PrinterStream stream(&target);
    LabelPrinter printer(stream);
    printer.print(job);
    bytes = target.bytes();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_TwoPartCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoPartMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardMerge)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnello

BENCHMARK_MAIN();
