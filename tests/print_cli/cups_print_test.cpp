// `varnello print` into a CUPS queue of a cupsd of the test's own: what the
// server says reaches the user, a reason left on a queue from an earlier job
// refuses nothing, a job CUPS did not complete counts no label, and the job
// goes by the name of its file.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/devices/cups_server.h"
#include "tests/devices/scratch_dir.h"
#include "tests/print_cli/print_run.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

class CupsPrint : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    if (!server_.failure().empty()) GTEST_SKIP() << server_.failure();
  }
  // varnello ARGS with CUPS_SERVER set to the test's server.
  PrintRun print(const std::vector<std::string>& args,
                 const std::function<void(pid_t)>& whileRunning = {}) {
    return runVarnello(fs::current_path(), args, std::nullopt,
                       {"env", "CUPS_SERVER=" + server_.socketPath(), "HOME=" + fs::current_path().string()},
                       whileRunning);
  }
  std::string ipp(const std::string& queue) const {
    return "ipp://localhost:" + std::to_string(server_.port()) + "/printers/" + queue;
  }
  static void writeMerge(const std::string& name, int records) {
    std::string csv;
    for (int i = 1; i <= records; ++i)
      csv += "Name " + std::to_string(i) + ",Street " + std::to_string(i) + ",Town\n";
    put(name, csv);
  }

  CupsServer server_{true};
};

// A queue that cannot take the job says why in the server's words, on both
// ways to it.
struct RefusalCase {
  const char* name;
  const char* setUp;  // run against the server once queue q exists
  const char* queue;
  const char* cupsWhy;
  const char* ippWhy;
};

const RefusalCase refusalCases[] = {
    {"Stopped", "cupsdisable q", "q", "queue 'q' is stopped", "queue 'q' is stopped"},
    {"Rejecting", "cupsreject q", "q", "queue 'q' is not accepting jobs",
     "queue 'q' is not accepting jobs"},
    {"Missing", "", "nosuch", "no queue 'nosuch' on the local CUPS server",
     "no queue 'nosuch' on localhost"},
};

class CupsRefusals : public CupsPrint, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CupsRefusals, SayWhatTheServerSaid) {
  const RefusalCase& c = GetParam();
  ASSERT_TRUE(server_.addQueue("q", "cat \"$JOB\" > /dev/null")) << server_.errorLog();
  if (*c.setUp != 0) {
    ASSERT_EQ(server_.run(c.setUp), 0);
  }
  writeMerge("list.csv", 3);
  for (const bool viaIpp : {false, true}) {
    const std::string target = viaIpp ? ipp(c.queue) : std::string("cups:") + c.queue;
    const PrintRun cli = print({"print", "--merge", "list.csv", "--printer", target});
    EXPECT_EQ(cli.status, 74) << target << ": " << cli.errors;
    const std::string why = viaIpp ? c.ippWhy : c.cupsWhy;
    EXPECT_NE(cli.errors.find("(printer error 68: " + why), std::string::npos)
        << target << ": " << cli.errors;
    EXPECT_NE(cli.errors.find("0 of 3 labels went to the printer"), std::string::npos)
        << cli.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CupsRefusals, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& p) { return p.param.name; });

// A printer out of labels: the job waiting with the reason fails with 27
// and is cancelled; CUPS keeps the reason on the idle queue, and once the
// printer takes jobs again the next print prints.
TEST_F(CupsPrint, AQueueOnceOutOfLabelsPrintsAgainOnceItsPrinterTakesJobs) {
  const std::string ready = server_.out("ready");
  const std::string received = server_.out("labels.prn");
  ASSERT_TRUE(server_.addQueue(
      "q", "if [ -e " + ready + " ]; then cat \"$JOB\" >> " + received +
               "; exit 0; fi\necho 'STATE: +media-empty-error' >&2\nwhile :; do sleep 1; done"))
      << server_.errorLog();
  writeMerge("list.csv", 3);
  const PrintRun empty = print({"print", "--merge", "list.csv", "--printer", "cups:q"});
  EXPECT_EQ(empty.status, 74) << empty.errors;
  EXPECT_NE(empty.errors.find("Your printer is out of labels! (printer error 27"),
            std::string::npos)
      << empty.errors;
  EXPECT_NE(empty.errors.find("0 of 3 labels went to the printer"), std::string::npos)
      << empty.errors;
  ASSERT_TRUE(CupsServer::waitUntil([&] { return server_.pendingJobs().empty(); }))
      << server_.pendingJobs();
  std::string state;
  server_.run("lpstat -l -p q", &state);

  std::ofstream(ready) << "";
  const PrintRun full = print({"print", "--merge", "list.csv", "--printer", "cups:q"});
  EXPECT_EQ(full.status, 0) << full.errors << "\nthe queue before: " << state
                            << server_.errorLog();
  EXPECT_EQ(CupsServer::readAll(received).size(), 3 + 3 * 212u);
}

// A backend that reports out of labels and fails: CUPS stops the queue with
// the job still on it, and the print says what the printer said.
TEST_F(CupsPrint, ABackendOutOfLabelsThatFailsIsOutOfLabels) {
  ASSERT_TRUE(server_.addQueue("q", "echo 'STATE: +media-empty-error' >&2\nexit 1"))
      << server_.errorLog();
  writeMerge("list.csv", 2);
  const PrintRun cli = print({"print", "--merge", "list.csv", "--printer", "cups:q"});
  EXPECT_EQ(cli.status, 74) << cli.errors;
  EXPECT_NE(cli.errors.find("Your printer is out of labels! (printer error 27"),
            std::string::npos)
      << cli.errors << server_.errorLog();
}

// A print stopped while CUPS has the job: CUPS completed nothing, so nothing
// counts, and the line it gives prints the whole merge once.
TEST_F(CupsPrint, AStoppedJobCountsNothingAndItsResumeGivesTheWholePrint) {
  const std::string received = server_.out("labels.prn");
  const std::string go = server_.out("go");
  // The backend waits for the test before it takes the first job.
  ASSERT_TRUE(server_.addQueue("q", "while [ ! -e " + go + " ]; do sleep 0.1; done\ncat \"$JOB\" >> " + received))
      << server_.errorLog();
  writeMerge("list.csv", 2000);
  ASSERT_EQ(print({"print", "--merge", "list.csv", "--printer", "whole.prn"}).status, 0);
  const PrintRun stopped =
      print({"print", "--merge", "list.csv", "--printer", "cups:q"}, [&](pid_t pid) {
        EXPECT_TRUE(CupsServer::waitUntil([&] { return !server_.pendingJobs().empty(); }));
        ::kill(pid, SIGTERM);
      });
  EXPECT_EQ(stopped.status, 128 + SIGTERM) << stopped.errors;
  EXPECT_NE(stopped.errors.find("0 of 2000 labels went to the printer"), std::string::npos)
      << stopped.errors;
  ASSERT_TRUE(CupsServer::waitUntil([&] { return server_.pendingJobs().empty(); }))
      << server_.pendingJobs();
  const std::size_t marker = stopped.errors.find("to go on with record 1:\n  ");
  ASSERT_NE(marker, std::string::npos) << stopped.errors;
  const std::string line = stopped.errors.substr(marker + 26, stopped.errors.find('\n', marker + 26) - marker - 26);
  std::ofstream(go) << "";
  const PrintRun resumed = runVarnello(fs::current_path(), {}, std::nullopt,
                                       {"env", "CUPS_SERVER=" + server_.socketPath(), "sh", "-c", line, "sh"});
  EXPECT_EQ(resumed.status, 0) << line << ": " << resumed.errors;
  EXPECT_TRUE(CupsServer::readAll(received) == get("whole.prn"))
      << CupsServer::readAll(received).size() << " bytes received";
}

// The job is named after the merge file, or the label file, also when the
// name is not ASCII.
TEST_F(CupsPrint, TheJobIsNamedAfterItsFile) {
  const std::string titles = server_.out("titles");
  ASSERT_TRUE(server_.addQueue("q", "echo \"$3\" >> " + titles + "\ncat \"$JOB\" > /dev/null"))
      << server_.errorLog();
  writeMerge("Zürich.csv", 1);
  for (const bool viaIpp : {false, true}) {
    const PrintRun cli = print({"print", "--merge", "Zürich.csv", "--printer", viaIpp ? ipp("q") : "cups:q"});
    EXPECT_EQ(cli.status, 0) << cli.errors;
  }
  EXPECT_EQ(CupsServer::readAll(titles), "Zürich.csv\nZürich.csv\n");
}

}  // namespace
}  // namespace varnello
