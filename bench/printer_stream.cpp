// Printer stream throughput against a plain buffered write of the same bytes,
// and, with --job PATH [BYTES], one whole job's time and peak memory.
#include "toolkit/devices/printer_stream.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/devices/printer_targets.h"

namespace varnello {
namespace {

// A line counts as 42 bytes in the rates: 40 of text and 2 for the line end.
constexpr int LinesPerJob = 100000;  // 4.2 MB

// Label lines of 40 bytes; `zeroes` puts the 0 bytes the punctuation filter leaves.
std::vector<std::string> labelLines(bool zeroes) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    // The 0 byte is built with a length, since a "\0" literal would be read as an empty string and
    // add nothing.
    std::string line = std::to_string(i) + " Main Street" + (zeroes ? std::string(1, '\0') : ".");
    // Pads only: the longest text, "999 Main Street.", has 16 characters, so nothing is cut off.
    line.resize(40, ' ');
    lines.push_back(line);
  }
  return lines;
}

std::string scratchFile() {
  // The process id keeps two runs at the same time out of each other's file.
  return (std::filesystem::temp_directory_path() / ("varnello-bench-" + std::to_string(::getpid())))
      .string();
}

void streamJob(benchmark::State& state, const std::string& path, bool zeroes) {
  const auto lines = labelLines(zeroes);
  auto target = openPrinterTarget(path);
  // The stream holds a bare pointer, so the target is declared first and outlives it. Both serve
  // all the iterations, which leaves opening out of the timing.
  PrinterStream stream(target.get());
  for (auto _ : state) {
    for (int i = 0; i < LinesPerJob; ++i)
      stream.printLine(lines[static_cast<std::size_t>(i) % lines.size()]);
    stream.endJob();
    // Emptying after each job keeps the file from growing with the iteration count. /dev/null is
    // left out because truncate fails on a device.
    if (path != "/dev/null" && ::truncate(path.c_str(), 0) != 0) {
      state.SkipWithError("cannot empty the file printed into");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * LinesPerJob * 42);
}

void plainJob(benchmark::State& state, const std::string& path) {
  auto lines = labelLines(false);
  // Line ends are added before the timing, so one fwrite sends a whole line.
  for (auto& line : lines) line += "\r\n";
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    // The buffer has to be set before the first write; its size matches the stream's block, for a
    // like comparison.
    std::setvbuf(file, nullptr, _IOFBF, PrinterStream::BlockSize);
    for (int i = 0; i < LinesPerJob; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i) % lines.size()];
      std::fwrite(line.data(), 1, line.size(), file);
    }
    // Closing flushes the last partial block, so it must come before the truncate.
    std::fclose(file);
    if (path != "/dev/null" && ::truncate(path.c_str(), 0) != 0) {
      state.SkipWithError("cannot empty the file printed into");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * LinesPerJob * 42);
}

void BM_StreamToFile(benchmark::State& state) {
  const std::string path = scratchFile();
  streamJob(state, path, false);
  std::filesystem::remove(path);
}
void BM_PlainWriteToFile(benchmark::State& state) {
  const std::string path = scratchFile();
  plainJob(state, path);
  std::filesystem::remove(path);
}
void BM_StreamToDevNull(benchmark::State& state) { streamJob(state, "/dev/null", false); }
void BM_PlainWriteToDevNull(benchmark::State& state) { plainJob(state, "/dev/null"); }
// Lines holding control codes take the byte-by-byte path.
void BM_StreamLinesWithZeroBytesToDevNull(benchmark::State& state) {
  streamJob(state, "/dev/null", true);
}

// Rates go by wall time, so that waiting for the writes counts too.
BENCHMARK(BM_StreamToFile)->UseRealTime();
BENCHMARK(BM_PlainWriteToFile)->UseRealTime();
BENCHMARK(BM_StreamToDevNull)->UseRealTime();
BENCHMARK(BM_PlainWriteToDevNull)->UseRealTime();
BENCHMARK(BM_StreamLinesWithZeroBytesToDevNull)->UseRealTime();

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // A high-water mark for the whole process, which does not fall when memory is freed.
  return usage.ru_maxrss;
}

int wholeJob(const std::string& path, long long bytes) {
  const auto lines = labelLines(false);
  auto target = openPrinterTarget(path);
  PrinterStream stream(target.get());
  // Taken once the lines and the target exist, so a later rise comes from the printing.
  const long before = peakKilobytes();
  const auto start = std::chrono::steady_clock::now();
  long long sent = 0;
  // Whole lines only, so the total rounds up: 100 bytes asked for sends at 0, 42 and 84, which
  // makes 126.
  for (std::size_t i = 0; sent < bytes; ++i, sent += 42) stream.printLine(lines[i % lines.size()]);
  stream.endJob();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "job of %lld bytes to %s: %.2f s, %.0f MB/s; peak RSS %ld KiB before, %ld KiB after\n", sent,
      path.c_str(), seconds, static_cast<double>(sent) / seconds / 1e6, before, peakKilobytes());
  return 0;
}

}  // namespace
}  // namespace varnello

int main(int argc, char** argv) {
  // Looked at before the benchmark library, which would reject --job as unknown, as it does when
  // no path follows.
  if (argc >= 3 && std::strcmp(argv[1], "--job") == 0)
    return varnello::wholeJob(argv[2], argc >= 4 ? std::stoll(argv[3]) : 2'000'000'000LL);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
