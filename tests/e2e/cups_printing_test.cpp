#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/devices/cups_server.h"
#include "tests/devices/silent_listener.h"
#include "tests/devices/test_certificate.h"
#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

const std::string kSetUp = "\x1b\x6c\x0a";
// The setting that names the certificates a user trusts for ipps://.
constexpr const char* TrustedCertificates = "VARNELLO_TRUSTED_CERTS";

std::string standardLabels(const std::vector<std::string>& lines, int copies) {
  std::string copy;
  for (std::size_t i = 0; i < 5; ++i) {
    std::string line = i < lines.size() ? lines[i] : "";
    line.resize(40, ' ');
    copy += line + "\r\n";
  }
  copy += "\r\n";
  std::string out = kSetUp;
  for (int i = 0; i < copies; ++i) out += copy;
  return out;
}

// Prints `copies` standard copies of a two-line label from the main window.
void printStandard(ProgramRun& run, int copies) {
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "Jane Roe");
  run.replaceText("Text2", "4 Elm Road");
  run.click("BtnPrint");
  run.replaceText("TxtHowMany", std::to_string(copies));
  ASSERT_TRUE(run.until([&](const Screen&) { return run.textOf("TxtHowMany") ==
                                                    std::to_string(copies); },
                        "the copy count"));
  run.click("CmdOk");
}

class EndToEndCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.failure().empty()) GTEST_SKIP() << server_.failure();
  }
  std::string cupsServer() const { return "CUPS_SERVER=" + server_.socketPath(); }

  CupsServer server_{true};
};

// The program's standard output for `args`, run with CUPS_SERVER set to
// `server` and a home of its own (no lpoptions of the machine's user).
std::string programOutput(const std::string& server, const std::string& args,
                          const std::string& dir = ".") {
  TempDir home;
  const std::string line = "cd '" + dir + "' && HOME='" + home.path() + "' CUPS_SERVER='" + server +
                           "' env -u LPDEST -u PRINTER " + VARNELLO_BINARY + " " + args + " 2>&1";
  FILE* pipe = ::popen(line.c_str(), "r");
  std::string out;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, count);
  ::pclose(pipe);
  return out;
}

std::string programOutput(const CupsServer& server, const std::string& args,
                          const std::string& dir = ".") {
  return programOutput(server.socketPath(), args, dir);
}

bool hasLpDevice() {
  struct stat info {};
  return ::stat("/dev/usb/lp0", &info) == 0 || ::stat("/dev/lp0", &info) == 0;
}

// A backend that takes the job and never ends it.
const std::string kHangs = "cat \"$JOB\" > /dev/null\nwhile :; do sleep 1; done";

// The two ways to a CUPS queue: through the local server, and as an IPP
// printer on 127.0.0.1.
class EndToEndCupsTarget : public EndToEndCups, public ::testing::WithParamInterface<bool> {
 protected:
  std::string target(const std::string& queue) const {
    return GetParam() ? "ipp://localhost:" + std::to_string(server_.port()) + "/printers/" + queue
                      : "cups:" + queue;
  }
  // The program printing into `queue`; CUPS_SERVER is set for both kinds, so
  // that the IPP case shows it does not need it.
  ProgramRun start(const std::string& queue) {
    return ProgramRun({"--printer", target(queue)}, {cupsServer()});
  }
};

TEST_P(EndToEndCupsTarget, ThreeStandardCopiesAndAFontPressArriveByteForByte) {
  const std::string received = server_.out("labels.prn");
  const std::string titles = server_.out("titles");
  ASSERT_TRUE(server_.addQueue("labels", "echo \"$3\" >> " + titles + "\ncat \"$JOB\" >> " +
                                             received))
      << server_.errorLog();
  ProgramRun run = start("labels");
  ASSERT_TRUE(run.untilMainWindow());
  // The job is named after the label file; the font press has no label.
  run.replaceText("TxtLblName", "Home");
  printStandard(run, 3);
  std::string expected = standardLabels({"Jane Roe", "4 Elm Road"}, 3);
  // The print ends when CUPS has completed the job: the backend has it all.
  ASSERT_TRUE(run.until([&](const Screen&) { return CupsServer::readAll(received).size() >=
                                                    expected.size(); },
                        "the job at the backend"))
      << server_.errorLog();
  EXPECT_EQ(hexBytes(CupsServer::readAll(received)), hexBytes(expected));

  run.click("BtnFontMenu");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Printer Fonts]"));
  run.clickFont("CmdSetFont");
  expected += "\x07\x1b\x40";
  EXPECT_TRUE(CupsServer::waitUntil([&] { return CupsServer::readAll(received) == expected; }))
      << hexBytes(CupsServer::readAll(received)) << "\n" << server_.errorLog();
  EXPECT_FALSE(run.session().screen().contains("ERROR"));
  EXPECT_TRUE(server_.pendingJobs().empty());
  EXPECT_EQ(CupsServer::readAll(titles), "Home.LBL\nVarnello labels\n");
}

struct CupsFaultCase {
  const char* name;
  std::string backend;
  const char* afterwards;  // run against the server once the queue exists
  const char* message;
};

class EndToEndCupsFault : public EndToEndCups,
                          public ::testing::WithParamInterface<std::tuple<bool, CupsFaultCase>> {};

// Each fault shows the printer's message after the fault tone; OK returns
// to the window in its Print state, and no job is left to print later.
TEST_P(EndToEndCupsFault, ShowsThePrintersMessageAndLeavesTheWindowReadyToPrint) {
  const auto& [ipp, c] = GetParam();
  ASSERT_TRUE(server_.addQueue("q", c.backend)) << server_.errorLog();
  if (*c.afterwards != 0) server_.run(c.afterwards);
  const std::string target =
      ipp ? "ipp://localhost:" + std::to_string(server_.port()) + "/printers/q" : "cups:q";
  ProgramRun run({"--printer", target}, {cupsServer()});
  printStandard(run, 2);
  if (std::string_view(c.name) == "CancelledFromOutside") {
    ASSERT_TRUE(CupsServer::waitUntil([&] {
      std::string printing;
      server_.run("lpstat -p q", &printing);
      return printing.find("now printing") != std::string::npos;
    })) << server_.errorLog();
    server_.run("cancel -a q");
  }
  ASSERT_TRUE(run.untilMessage(c.message)) << server_.errorLog();
  EXPECT_TRUE(run.session().waitForBells(1));
  run.answer("OK");
  ASSERT_TRUE(run.until([&](const Screen& s) { return !s.showsMessage(c.message); },
                        "the message to close"));
  const Screen after = run.session().screen();
  EXPECT_EQ(buttonCaption(after, run.main(), "CmdOk"), "Print");
  EXPECT_EQ(buttonCaption(after, run.main(), "CmdExit"), "Cancel");
  EXPECT_EQ(run.textOf("TxtHowMany"), "2");
  EXPECT_TRUE(CupsServer::waitUntil([&] { return server_.pendingJobs().empty(); }))
      << server_.pendingJobs();
}

const CupsFaultCase kFaultCases[] = {
    {"OutOfMedia",
     "echo 'STATE: +media-empty-error' >&2\ni=0; while [ $i -lt 60 ]; do sleep 1; "
     "i=$((i+1)); done\nexit 1",
     "", "Your printer is out of labels!"},
    {"StoppedQueue", "cat \"$JOB\" > /dev/null", "cupsdisable q", "Printer is off!"},
    {"CancelledFromOutside", kHangs, "", "Printer is off!"},
};

INSTANTIATE_TEST_SUITE_P(
    EndToEndCupsFaults, EndToEndCupsFault,
    ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kFaultCases)),
    [](const ::testing::TestParamInfo<std::tuple<bool, CupsFaultCase>>& p) {
      return std::string(std::get<1>(p.param).name) + (std::get<0>(p.param) ? "Ipp" : "Cups");
    });

// A job the printer does not finish keeps the progress line up, saying where
// the job is; ending the program then cancels the job on the server.
TEST_P(EndToEndCupsTarget, AJobWaitingAtThePrinterIsShownAndCancelledWhenTheProgramEnds) {
  ASSERT_TRUE(server_.addQueue("hangs", kHangs)) << server_.errorLog();
  ProgramRun run = start("hangs");
  printStandard(run, 3);
  ASSERT_TRUE(run.untilText("Copy 3 of 3 sent, the job waits at the printer"));
  EXPECT_FALSE(server_.pendingJobs().empty());
  run.session().signal(SIGTERM);
  EXPECT_EQ(run.session().waitForExit(std::chrono::seconds(15)), 128 + SIGTERM);
  EXPECT_TRUE(CupsServer::waitUntil([&] { return server_.pendingJobs().empty(); }))
      << server_.pendingJobs();
}

// Esc while the job waits at the printer asks to stop; Yes cancels the job
// on the server and the window is ready to print again. CUPS never
// completed the job: none of its copies counts as printed.
TEST_P(EndToEndCupsTarget, EscWhileTheJobWaitsStopsThePrintAndCancelsTheJob) {
  ASSERT_TRUE(server_.addQueue("hangs", kHangs)) << server_.errorLog();
  ProgramRun run = start("hangs");
  printStandard(run, 3);
  ASSERT_TRUE(run.untilText("Copy 3 of 3 sent, the job waits at the printer"));
  run.session().key("Escape");
  ASSERT_TRUE(run.untilMessage("Stop printing?"));
  run.session().key("y");
  ASSERT_TRUE(run.untilText("Printing stopped after copy 0 of 3."));
  EXPECT_TRUE(CupsServer::waitUntil([&] { return server_.pendingJobs().empty(); }))
      << server_.pendingJobs();
  run.session().key("Enter");
  ASSERT_TRUE(run.until([](const Screen& s) { return !s.showsMessage("Printing stopped"); },
                        "the message to close"));
  EXPECT_EQ(buttonCaption(run.session().screen(), run.main(), "CmdOk"), "Print");
}

// A queue that keeps trying to reach its printer is given up after the
// no-progress time, and the job with it.
TEST_F(EndToEndCups, AQueueThatCannotReachItsPrinterIsGivenUpAfterTheNoProgressTime) {
  ASSERT_TRUE(server_.addQueue("q", "echo 'STATE: +connecting-to-device' >&2\n" + kHangs))
      << server_.errorLog();
  ProgramRun run({"--printer", "cups:q"}, {cupsServer(), "VARNELLO_PRINTER_TIMEOUT=2"});
  printStandard(run, 1);
  ASSERT_TRUE(run.untilMessage("Undefined Error, contact author!")) << server_.errorLog();
  EXPECT_TRUE(CupsServer::waitUntil([&] { return server_.pendingJobs().empty(); }))
      << server_.pendingJobs();
}

INSTANTIATE_TEST_SUITE_P(EndToEndCupsTargets, EndToEndCupsTarget, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Ipp" : "CupsQueue";
                         });

TEST_F(EndToEndCups, ListPrintersShowsEachQueueWithItsStateAndTheDefault) {
  const std::string none = programOutput(server_, "--list-printers");
  if (!hasLpDevice()) {
    EXPECT_EQ(none, "No printer devices, and no queues on the CUPS server at " +
                        server_.socketPath() + ".\n");
  }

  ASSERT_TRUE(server_.addQueue("labels", "cat \"$JOB\" > /dev/null")) << server_.errorLog();
  ASSERT_TRUE(server_.addQueue("office", "cat \"$JOB\" > /dev/null")) << server_.errorLog();
  server_.run("cupsdisable office");
  server_.run("cupsreject office");
  server_.run("lpadmin -d labels");
  const std::string two = programOutput(server_, "--list-printers");
  const std::string defaultMark = hasLpDevice() ? "" : " [default]";
  EXPECT_NE(two.find("cups:labels  CUPS queue, idle, accepting jobs" + defaultMark + "\n"),
            std::string::npos)
      << two;
  EXPECT_NE(two.find("cups:office  CUPS queue, stopped, not accepting jobs (paused)\n"),
            std::string::npos)
      << two;
}

TEST_F(EndToEndCups, WithoutPrinterOptionTheCupsDefaultDestinationIsUsed) {
  if (hasLpDevice()) GTEST_SKIP() << "an lp device comes before the CUPS default here";
  EXPECT_NE(programOutput(server_, "--help").find("\nWithout --printer here: no printer\n"),
            std::string::npos);
  const std::string received = server_.out("labels.prn");
  ASSERT_TRUE(server_.addQueue("labels", "cat \"$JOB\" >> " + received)) << server_.errorLog();
  server_.run("lpadmin -d labels");
  EXPECT_NE(programOutput(server_, "--help").find("\nWithout --printer here: cups:labels\n"),
            std::string::npos);

  TempDir home;
  ProgramRun run(std::vector<std::string>{}, {cupsServer(), "HOME=" + home.path()});
  printStandard(run, 1);
  const std::string expected = standardLabels({"Jane Roe", "4 Elm Road"}, 1);
  EXPECT_TRUE(CupsServer::waitUntil([&] { return CupsServer::readAll(received) == expected; }))
      << hexBytes(CupsServer::readAll(received));
}

// A CUPS server that takes the connection and never answers is no server
// for the default destination: --help, --list-printers and the screen come
// after a few seconds, not after libcups' minute for each. The limit is a
// hang guard for a loaded machine, far above that bound.
TEST(EndToEndSilentCups, HelpListPrintersAndTheScreenDoNotWaitForIt) {
  SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  const auto start = std::chrono::steady_clock::now();
  const std::string help = programOutput(silent.server(), "--help");
  const std::string list = programOutput(silent.server(), "--list-printers");
  if (!hasLpDevice()) {
    EXPECT_NE(help.find("\nWithout --printer here: no printer\n"), std::string::npos) << help;
    EXPECT_EQ(list, "No printer devices, and no CUPS server at " + silent.server() + ".\n");
  }
  TempDir home;
  ProgramRun run(std::vector<std::string>{},
                 {"CUPS_SERVER=" + silent.server(), "HOME=" + home.path()});
  ASSERT_TRUE(run.untilMainWindow());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(45));
}

// ipps:// to a server whose certificate the user has not trusted: the
// screen shows the printer as off, `varnello print` says why on standard
// error, and nothing reaches the printer. Trusted through
// VARNELLO_TRUSTED_CERTS, the same print goes out byte for byte.
TEST(EndToEndCupsTls, AnUntrustedCertificateIsAPrinterThatIsOffAndTheCommandLineSaysWhy) {
  CupsServer server(true, true);
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  const std::string received = server.out("labels.prn");
  ASSERT_TRUE(server.addQueue("q", "cat \"$JOB\" >> " + received)) << server.errorLog();
  std::filesystem::create_directory(server.out("certificates"));
  const TestCertificate own = TestCertificate::make(server.out("certificates"), "own", "localhost");
  ASSERT_TRUE(own.made);
  ASSERT_TRUE(server.serveCertificate(own.certificate, own.key));
  const std::string target = "ipps://localhost:" + std::to_string(server.port()) + "/printers/q";
  TempDir home;
  {
    ProgramRun run({"--printer", target}, {"HOME=" + home.path()});
    printStandard(run, 1);
    ASSERT_TRUE(run.untilMessage("Printer is off!")) << server.errorLog();
    run.answer("OK");
    EXPECT_TRUE(run.until([](const Screen& s) { return !s.showsMessage("Printer is off!"); },
                          "the message to close"));
  }

  const std::string records = home.path() + "/records.csv";
  std::ofstream(records) << "Jane Roe,4 Elm Road\n";
  const std::string printing = "HOME='" + home.path() + "' env -u " + TrustedCertificates + " " +
                               VARNELLO_BINARY + " print -q --merge '" + records +
                               "' --printer '" + target + "' 2>&1";
  FILE* pipe = ::popen(printing.c_str(), "r");
  std::string said;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) said.append(buffer, count);
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 74);
  EXPECT_NE(said.find("varnello print: Printer is off! (printer error 68: the certificate for "
                      "localhost is not trusted: no authority the system trusts signed it, and "
                      "VARNELLO_TRUSTED_CERTS names no file that holds it)\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(CupsServer::readAll(received), "");
  EXPECT_EQ(server.allJobs(), "");

  ProgramRun trusted({"--printer", target},
                     {"HOME=" + home.path(), std::string(TrustedCertificates) + "=" + own.certificate});
  printStandard(trusted, 1);
  const std::string expected = standardLabels({"Jane Roe", "4 Elm Road"}, 1);
  EXPECT_TRUE(CupsServer::waitUntil([&] { return CupsServer::readAll(received) == expected; }))
      << hexBytes(CupsServer::readAll(received)) << "\n" << server.errorLog();
  EXPECT_FALSE(trusted.session().screen().contains("ERROR"));
}

// The job goes through the lp command into a raw queue of a real cupsd and
// reaches the queue's backend byte for byte.
TEST_F(EndToEndCups, ThreeCopiesThroughLpIntoARawQueueArriveByteForByte) {
  const std::string received = server_.out("labels.prn");
  ASSERT_TRUE(server_.addQueue("labels", "cat \"$JOB\" >> " + received)) << server_.errorLog();
  ProgramRun run({"--printer", "|lp -d labels -o raw"}, {cupsServer()});
  printStandard(run, 3);

  const std::string expected = standardLabels({"Jane Roe", "4 Elm Road"}, 3);
  EXPECT_TRUE(CupsServer::waitUntil(
      [&] { return CupsServer::readAll(received).size() >= expected.size(); }))
      << server_.errorLog();
  EXPECT_EQ(hexBytes(CupsServer::readAll(received)), hexBytes(expected));
  EXPECT_TRUE(run.until([](const Screen& s) { return !s.contains("ERROR"); }, "no fault"));
  EXPECT_EQ(buttonCaption(run.session().screen(), run.main(), "CmdOk"), "Print");
}

// `--printer cap` where cap is a queue and no file would print into a new
// file ./cap; -d and -P name the queue as lp and lpr do.
TEST_F(EndToEndCups, AQueueNameGivenAsAFileIsRefusedAndDashDPrintsToTheQueue) {
  const std::string received = server_.out("cap.prn");
  ASSERT_TRUE(server_.addQueue("cap", "cat \"$JOB\" >> " + received)) << server_.errorLog();
  TempDir work;
  {
    std::ofstream label(work.file("HOME.LBL"), std::ios::binary);
    for (int i = 0; i < 10; ++i) label << std::string(40, i == 0 ? 'A' : ' ') << "\r\n";
  }
  // The program run in `work`, its output and then "status N".
  const auto run = [&](const std::string& args) {
    return programOutput(server_, args + " 2>&1; echo status $?", work.path());
  };
  for (const std::string screenOrPrint : {"print HOME.LBL", ""}) {
    const std::string refused = run(screenOrPrint + " --printer cap");
    EXPECT_NE(refused.find("--printer 'cap' is a CUPS queue and no file here: use cups:cap for "
                           "the queue, or ./cap for a file"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("status 2"), std::string::npos) << refused;
    EXPECT_FALSE(std::filesystem::exists(work.file("cap")));
  }
  // A file of that name is the file, as it always was.
  EXPECT_NE(run("print HOME.LBL --printer ./cap").find("status 0"), std::string::npos);
  EXPECT_NE(run("print HOME.LBL --printer cap").find("status 0"), std::string::npos);
  EXPECT_EQ(CupsServer::readAll(work.file("cap")).size(), 2 * 215u);

  for (const char* option : {"-d", "-P"}) {
    const std::string printed = run(std::string("print HOME.LBL -n 2 ") + option + " cap");
    EXPECT_NE(printed.find("status 0"), std::string::npos) << printed;
  }
  EXPECT_TRUE(
      CupsServer::waitUntil([&] { return CupsServer::readAll(received).size() >= 2 * 427u; }))
      << server_.errorLog();
  EXPECT_EQ(CupsServer::readAll(received).size(), 2 * 427u);
}

}  // namespace
}  // namespace varnello::e2e
