// Start-up to the first full frame, and one keystroke's dispatch and repaint,
// on the headless back end.
#include <benchmark/benchmark.h>

#include "shell/program.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

struct Devices {
  MemoryPrinterTarget target;
  PrinterStream printer{&target};
  RecordingSpeaker speaker;
};

void StartUpToFirstFrame(benchmark::State& state) {
  Devices d;
  for (auto _ : state) {
    HeadlessBackend backend;
    Program program(backend, d.printer, d.speaker);
    program.run();  // shows the main window, paints it, and returns: no input
    benchmark::DoNotOptimize(backend.framesPresented());
  }
}
BENCHMARK(StartUpToFirstFrame)->Unit(benchmark::kMicrosecond);

// A character typed into a label line: the key goes through the event loop,
// KeyPress and the text box, and the screen is painted and presented.
void TypeOneKey(benchmark::State& state) {
  Devices d;
  HeadlessBackend backend;
  Program program(backend, d.printer, d.speaker);
  program.run();
  program.main.form.setFocus(program.main.Text1);
  int typed = 0;
  for (auto _ : state) {
    if (++typed > 60) {  // keep the line short, outside the timing
      state.PauseTiming();
      program.main.Text1.setText("");
      typed = 1;
      state.ResumeTiming();
    }
    backend.type("a");
    program.desktop.run();
  }
  state.counters["frames"] = backend.framesPresented();
}
BENCHMARK(TypeOneKey)->Unit(benchmark::kMicrosecond);

// Tab through the main window: focus moves and the whole screen repaints.
void TabOneStep(benchmark::State& state) {
  Devices d;
  HeadlessBackend backend;
  Program program(backend, d.printer, d.speaker);
  program.run();
  for (auto _ : state) {
    backend.key(Key::Tab);
    program.desktop.run();
  }
}
BENCHMARK(TabOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnello

BENCHMARK_MAIN();
