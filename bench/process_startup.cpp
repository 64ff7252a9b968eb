// The fixed cost of a whole `varnello` process, start to exit: `--version`,
// a one-record two-part merge into a file (as bench/merge_vs_cat.sh runs it,
// so that what remains of a big merge is the records) and a print of one
// label, beside `cat` of an empty file, the least a process costs here. Each
// run is a fresh process (posix_spawn, then wait4); wall time is the
// benchmark's, and the process's own CPU time (user and system) is in the
// counters. For steadier figures on a busy machine:
//
//   build/bench/bench_process_startup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace varnello {
namespace {

namespace fs = std::filesystem;

// A private directory with the sender's label file and a one-record merge.
class Fixture {
 public:
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "process_startup_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
    std::ofstream label(dir_ / "SENDER.LBL", std::ios::binary);
    for (std::string line : {"Varnello Labels Ltd", "1 High Street", "Hove", "East Sussex",
                             "BN3 1AA", "", "", "", "", ""}) {
      line.resize(40, ' ');
      label << line << "\r\n";
    }
    std::ofstream(dir_ / "one.csv", std::ios::binary)
        << "Customer 1,\"Flat 1, 1 Mill Lane\",District 1,Town 1,AB1 1CD\r\n";
  }
  ~Fixture() { fs::remove_all(dir_); }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  std::string file(const char* name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Runs `words` with standard output and error on /dev/null, `before` called
// first (outside the timing); the process's CPU time goes to the counters.
void spawnEach(benchmark::State& state, const std::vector<std::string>& words,
               const std::function<void()>& before = {}) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  double userUs = 0;
  double systemUs = 0;
  for (auto _ : state) {
    if (before) {
      state.PauseTiming();
      before();
      state.ResumeTiming();
    }
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError(("cannot run " + words[0]).c_str());
      break;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError((words[0] + " failed").c_str());
      break;
    }
    userUs += static_cast<double>(usage.ru_utime.tv_sec) * 1e6 + static_cast<double>(usage.ru_utime.tv_usec);
    systemUs += static_cast<double>(usage.ru_stime.tv_sec) * 1e6 + static_cast<double>(usage.ru_stime.tv_usec);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  state.counters["user_us"] = benchmark::Counter(userUs, benchmark::Counter::kAvgIterations);
  state.counters["sys_us"] = benchmark::Counter(systemUs, benchmark::Counter::kAvgIterations);
}

void CatOfNothing(benchmark::State& state) { spawnEach(state, {"/bin/cat", "/dev/null"}); }
BENCHMARK(CatOfNothing)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Version(benchmark::State& state) { spawnEach(state, {VARNELLO_BINARY, "--version"}); }
BENCHMARK(Version)->Unit(benchmark::kMicrosecond)->UseRealTime();

void OneRecordMerge(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::string out = f.file("merge.prn");
  spawnEach(state,
            {VARNELLO_BINARY, "print", "--two-part", f.file("SENDER.LBL"), "--skip-before", "3",
             "--skip-after", "3", "--quiet", "--merge", f.file("one.csv"), "--printer", out},
            [&out] { fs::remove(out); });
}
BENCHMARK(OneRecordMerge)->Unit(benchmark::kMicrosecond)->UseRealTime();

void OneLabel(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::string out = f.file("label.prn");
  spawnEach(state, {VARNELLO_BINARY, "print", f.file("SENDER.LBL"), "--quiet", "--printer", out},
            [&out] { fs::remove(out); });
}
BENCHMARK(OneLabel)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace varnello

BENCHMARK_MAIN();
