#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/devices/cups_server.h"
#include "tests/devices/printer_test_support.h"
#include "tests/devices/test_certificate.h"
#include "toolkit/devices/cups_printer_target.h"
#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/server_certificate.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Backends, as sh run by cupsd for each job.
std::string appendingTo(const std::string& file) {
  return "echo \"$3\" >> " + file + ".titles\ncat \"$JOB\" >> " + file;
}
// A printer that says so, then gives up after a minute unless the job is
// cancelled first.
std::string reporting(const std::string& reason) {
  return "echo 'STATE: +" + reason +
         "' >&2\ni=0; while [ $i -lt 60 ]; do sleep 1; i=$((i+1)); done\nexit 1";
}
// A backend that takes the job and never ends it.
const std::string kHangs = "cat \"$JOB\" > /dev/null\nwhile :; do sleep 1; done";

struct StopPrinting : std::runtime_error {
  StopPrinting() : std::runtime_error("stop") {}
};

class CupsPrinterTargetTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!server_.failure().empty()) GTEST_SKIP() << server_.failure();
    // libcups keeps the server it was first given: each test names its own.
    ::setenv("CUPS_SERVER", server_.socketPath().c_str(), 1);
    cupsSetServer(nullptr);
  }

  // cups:QUEUE, or ipp://127.0.0.1:PORT/printers/QUEUE for the IPP cases.
  PrinterAddress address(const std::string& queue) const {
    const bool ipp = GetParam();
    const std::string text =
        ipp ? "ipp://127.0.0.1:" + std::to_string(server_.port()) + "/printers/" + queue
            : "cups:" + queue;
    return *parsePrinterTarget(text).address;
  }

  // One job of `bytes` through a printer stream; the error number, 0 when
  // it printed.
  int print(CupsPrinterTarget& target, const std::string& bytes,
            std::function<void()> whileWaiting = {}) {
    PrinterStream stream(&target);
    if (whileWaiting) stream.setStopCheck(std::move(whileWaiting));
    return errorNumberOf([&] {
      stream.print(bytes);
      stream.endJob();
    });
  }

  bool noJobsLeft() const {
    return CupsServer::waitUntil([&] { return server_.pendingJobs().empty(); });
  }

  CupsServer server_{true};
};

TEST_P(CupsPrinterTargetTest, AJobArrivesByteForByteAndIsDoneWhenCupsCompletedIt) {
  const std::string file = server_.out("labels.prn");
  ASSERT_TRUE(server_.addQueue("labels", appendingTo(file))) << server_.errorLog();
  CupsPrinterTarget target(address("labels"));
  // The stream's column rule changes what goes out; the test checks bytes
  // as the stream made them, so it sends lines it leaves alone.
  const std::string bytes = numberedLines(8000);
  ASSERT_EQ(print(target, bytes), 0) << server_.errorLog();
  // Completed means the backend has the whole job: no polling needed.
  EXPECT_EQ(CupsServer::readAll(file), bytes);
  EXPECT_EQ(target.jobId(), 0);
  EXPECT_TRUE(server_.pendingJobs().empty());
  EXPECT_EQ(CupsServer::readAll(file + ".titles"), "Varnello labels\n");
}

TEST_P(CupsPrinterTargetTest, EachPrintIsAJobOfItsOwnUnderTheNameItWasGiven) {
  const std::string file = server_.out("labels.prn");
  ASSERT_TRUE(server_.addQueue("labels", appendingTo(file))) << server_.errorLog();
  CupsPrinterTarget target(address("labels"));
  target.nameJob("HOME.LBL");
  ASSERT_EQ(print(target, "first\r\n"), 0) << server_.errorLog();
  ASSERT_EQ(print(target, "second\r\n"), 0) << server_.errorLog();
  EXPECT_EQ(CupsServer::readAll(file), "first\r\nsecond\r\n");
  // The name lasts for one job.
  EXPECT_EQ(CupsServer::readAll(file + ".titles"), "HOME.LBL\nVarnello labels\n");
}

struct FaultCase {
  const char* name;
  std::function<void(CupsServer&)> prepare;  // makes the queue "q" as the case needs
  int expected;
};

std::vector<FaultCase> faultCases() {
  return {
      {"UnknownQueue", [](CupsServer&) {}, err::DeviceUnavailable},
      {"StoppedQueue",
       [](CupsServer& s) {
         s.addQueue("q", appendingTo(s.out("q.prn")));
         s.run("cupsdisable q");
       },
       err::DeviceUnavailable},
      {"QueueNotAcceptingJobs",
       [](CupsServer& s) {
         s.addQueue("q", appendingTo(s.out("q.prn")));
         s.run("cupsreject q");
       },
       err::DeviceUnavailable},
      {"MediaEmpty", [](CupsServer& s) { s.addQueue("q", reporting("media-empty-error")); },
       err::OutOfPaper},
      {"MediaNeeded", [](CupsServer& s) { s.addQueue("q", reporting("media-needed")); },
       err::OutOfPaper},
      {"PrinterOffline", [](CupsServer& s) { s.addQueue("q", reporting("offline-report")); },
       err::DeviceFault},
      {"OtherError", [](CupsServer& s) { s.addQueue("q", reporting("other-error")); },
       err::DeviceFault},
      {"JobAbortedByTheServer",
       [](CupsServer& s) {
         s.addQueue("q", "exit 1");
         s.run("lpadmin -p q -o printer-error-policy=abort-job");
       },
       err::DeviceFault},
      {"JobHeld",
       [](CupsServer& s) {
         s.addQueue("q", appendingTo(s.out("q.prn")));
         s.run("lpadmin -p q -o job-hold-until-default=indefinite");
       },
       err::DeviceFault},
  };
}

// Every case ends with the printer's number, nothing printed, and no job of
// ours left on the server to print later.
TEST_P(CupsPrinterTargetTest, QueueAndJobStatesAreThePrintersFaults) {
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.name);
    server_.run("lpadmin -x q");
    c.prepare(server_);
    CupsPrinterTarget target(address("q"));
    EXPECT_EQ(print(target, "label\r\n"), c.expected) << server_.errorLog();
    EXPECT_TRUE(noJobsLeft()) << server_.pendingJobs();
    EXPECT_EQ(CupsServer::readAll(server_.out("q.prn")), "");
  }
}

TEST_P(CupsPrinterTargetTest, AJobCancelledFromOutsideIsADeviceFault) {
  ASSERT_TRUE(server_.addQueue("hangs", kHangs)) << server_.errorLog();
  CupsPrinterTarget target(address("hangs"));
  bool cancelled = false;
  EXPECT_EQ(print(target, "label\r\n",
                  [&] {
                    std::string printing;
                    if (!cancelled && target.jobId() > 0 &&
                        server_.run("lpstat -p hangs", &printing) == 0 &&
                        printing.find("now printing") != std::string::npos) {
                      cancelled = true;
                      server_.run("cancel -a hangs");
                    }
                  }),
            err::DeviceFault);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(noJobsLeft()) << server_.pendingJobs();
}

TEST_P(CupsPrinterTargetTest, AStopWhileTheJobWaitsCancelsItOnTheServer) {
  ASSERT_TRUE(server_.addQueue("hangs", kHangs)) << server_.errorLog();
  CupsPrinterTarget target(address("hangs"));
  PrinterStream stream(&target);
  int ticks = 0;
  stream.setStopCheck([&] {
    // Once cupsd is printing it: the job waits at the printer.
    if (target.jobId() > 0 && ++ticks > 5) throw StopPrinting();
  });
  stream.print("label\r\n");
  EXPECT_THROW(stream.endJob(), StopPrinting);
  EXPECT_EQ(target.jobId(), 0);
  EXPECT_TRUE(noJobsLeft()) << server_.pendingJobs();
}

TEST_P(CupsPrinterTargetTest, APrinterThatCannotBeReachedGivesUpAfterTheNoProgressTime) {
  ASSERT_TRUE(server_.addQueue("q", "echo 'STATE: +connecting-to-device' >&2\n" + kHangs))
      << server_.errorLog();
  CupsPrinterTarget target(address("q"), seconds(2));
  const auto start = std::chrono::steady_clock::now();
  // The time the hook takes once (a question on the screen) is the user's:
  // it does not count towards the printer's.
  bool asked = false;
  EXPECT_EQ(print(target, "label\r\n",
                  [&] {
                    if (asked || target.jobId() == 0) return;
                    asked = true;
                    std::this_thread::sleep_for(milliseconds(1500));
                  }),
            err::DeviceTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(3500));
  EXPECT_TRUE(noJobsLeft()) << server_.pendingJobs();
}

TEST_P(CupsPrinterTargetTest, NoServerIsNoDevice) {
  const std::string gone = server_.out("no-such.sock");
  ::setenv("CUPS_SERVER", gone.c_str(), 1);
  cupsSetServer(nullptr);
  PrinterAddress where = address("q");
  if (GetParam()) where = *parsePrinterTarget("ipp://127.0.0.1:1/printers/q").address;
  CupsPrinterTarget target(where);
  EXPECT_EQ(print(target, "label\r\n"), err::DeviceUnavailable);
}

INSTANTIATE_TEST_SUITE_P(CupsAndIpp, CupsPrinterTargetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Ipp" : "CupsQueue";
                         });


// ipps:// to a cupsd of the test's that speaks TLS on 127.0.0.1 with
// certificates the test makes: the job goes out only to a server whose
// certificate the system's authorities or the user's file trust, is valid
// today and is for the host named; else the connection is refused before a
// byte of the job (or any request) is sent, as a printer that is not there.
class CupsTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.failure().empty()) GTEST_SKIP() << server_.failure();
    std::filesystem::create_directory(certificates());
    const std::string file = server_.out("labels.prn");
    ASSERT_TRUE(server_.addQueue("labels", appendingTo(file))) << server_.errorLog();
    ::unsetenv(TrustedCertificatesVariable);
  }
  void TearDown() override { ::unsetenv(TrustedCertificatesVariable); }

  TestCertificate make(const std::string& name, const std::string& host = "localhost",
                       bool expired = false, const TestCertificate* authority = nullptr) {
    TestCertificate made = TestCertificate::make(certificates(), name, host, expired, authority);
    EXPECT_TRUE(made.made) << "openssl could not make " << name;
    return made;
  }
  void serve(const TestCertificate& certificate) {
    ASSERT_TRUE(server_.serveCertificate(certificate.certificate, certificate.key));
  }
  void trust(const std::string& file) { ::setenv(TrustedCertificatesVariable, file.c_str(), 1); }

  struct Outcome {
    int number = 0;
    std::string cause;
  };
  // One job of `bytes` to the queue through ipps://HOST:PORT.
  Outcome print(const std::string& host, const std::string& bytes) {
    CupsPrinterTarget target(*parsePrinterTarget("ipps://" + host + ":" +
                                                 std::to_string(server_.port()) +
                                                 "/printers/labels")
                                  .address);
    PrinterStream stream(&target);
    try {
      stream.print(bytes);
      stream.endJob();
    } catch (const Error& e) {
      return {e.number(), e.cause()};
    }
    return {};
  }
  std::string printed() const { return CupsServer::readAll(server_.out("labels.prn")); }
  // Where the test's certificates and keys are made.
  std::string certificates() const { return server_.out("certificates"); }

  CupsServer server_{true, true};
};

TEST_F(CupsTlsTest, ACertificateIsTrustedOnlyWhenItValidatesForTheHost) {
  const TestCertificate own = make("own");
  const TestCertificate authority = make("authority", "varnello-test-authority");
  const TestCertificate signedByIt = make("signed", "localhost", false, &authority);
  const TestCertificate expired = make("expired", "localhost", true);
  const TestCertificate other = make("other", "printer.example");
  const std::string missing = certificates() + "/missing.pem";
  struct Case {
    const char* name;
    const TestCertificate& served;
    std::string trusted;  // the file VARNELLO_TRUSTED_CERTS names, "" for none
    const char* host;
    std::string cause;  // what the refusal says; "" when the job is printed
  };
  const Case cases[] = {
      {"SelfSignedAndNotTrusted", own, "", "localhost",
       "the certificate for localhost is not trusted: no authority the system trusts signed it, "
       "and VARNELLO_TRUSTED_CERTS names no file that holds it"},
      {"SelfSignedAndTrusted", own, own.certificate, "localhost", ""},
      {"SignedByAnAuthorityTheUserTrusts", signedByIt, authority.certificate, "localhost", ""},
      {"TrustedButForAnotherHost", own, own.certificate, "127.0.0.1",
       "the certificate 127.0.0.1 showed is for localhost, not for 127.0.0.1"},
      {"TrustedButExpired", expired, expired.certificate, "localhost",
       "the certificate for localhost has expired"},
      {"AnotherCertificateTrusted", own, other.certificate, "localhost",
       "the certificate for localhost is not trusted: no authority the system trusts signed it, "
       "and " + other.certificate + " does not hold it"},
      {"TheTrustedFileIsMissing", own, missing, "localhost",
       "no certificate to trust can be read from " + missing + " (VARNELLO_TRUSTED_CERTS)"},
  };
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.served);
    if (c.trusted.empty()) {
      ::unsetenv(TrustedCertificatesVariable);
    } else {
      trust(c.trusted);
    }
    const std::string label = std::string(c.name) + "\r\n";
    const Outcome outcome = print(c.host, label);
    if (c.cause.empty()) {
      EXPECT_EQ(outcome.number, 0) << outcome.cause << "\n" << server_.errorLog();
      expected += label;
    } else {
      EXPECT_EQ(outcome.number, err::DeviceUnavailable);
      EXPECT_EQ(outcome.cause, c.cause);
    }
    EXPECT_EQ(printed(), expected);
  }
  // A refused connection never got as far as a job.
  const std::string jobs = server_.allJobs();
  EXPECT_EQ(std::count(jobs.begin(), jobs.end(), '\n'), 2) << jobs;
}

// The user trusted the server's certificate; the server now shows another
// one for the same host.
TEST_F(CupsTlsTest, ATrustedCertificateReplacedByAnotherIsRefused) {
  const TestCertificate first = make("first");
  const TestCertificate second = make("second");
  serve(first);
  trust(first.certificate);
  ASSERT_EQ(print("localhost", "first\r\n").number, 0) << server_.errorLog();
  serve(second);
  const Outcome outcome = print("localhost", "second\r\n");
  EXPECT_EQ(outcome.number, err::DeviceUnavailable);
  EXPECT_EQ(outcome.cause, "the certificate for localhost has changed: it is not the one trusted in " +
                               first.certificate);
  EXPECT_EQ(printed(), "first\r\n");
}

// The connection breaks while the job waits at the printer, and libcups
// connects again on its own: the server it meets now shows another
// certificate, which is checked as the first one was.
TEST_F(CupsTlsTest, ACertificateMetOnALaterConnectionOfTheJobIsCheckedToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "ss -K, which breaks the connection, needs root";
  ASSERT_TRUE(server_.addQueue("hangs", kHangs)) << server_.errorLog();
  const TestCertificate first = make("first");
  const TestCertificate second = make("second");
  serve(first);
  trust(first.certificate);
  CupsPrinterTarget target(*parsePrinterTarget("ipps://localhost:" +
                                               std::to_string(server_.port()) + "/printers/hangs")
                                .address);
  PrinterStream stream(&target);
  bool broken = false;
  int ticksAfter = 0;
  stream.setStopCheck([&] {
    // A program that goes on with the new server waits at the printer for
    // good: the test stops it after a minute or so.
    if (broken && ++ticksAfter > 600) throw StopPrinting();
    std::string printing;
    if (broken || target.jobId() <= 0 || server_.run("lpstat -p hangs", &printing) != 0 ||
        printing.find("now printing") == std::string::npos)
      return;
    broken = true;
    serve(second);
    // The kernel ends the program's connections to the server (ss -K).
    const std::string kill = "ss -K dst 127.0.0.1 dport = :" + std::to_string(server_.port()) +
                             " > /dev/null 2>&1";
    ASSERT_EQ(std::system(kill.c_str()), 0);
  });
  int number = 0;
  std::string cause;
  try {
    stream.print("label\r\n");
    stream.endJob();
  } catch (const Error& e) {
    number = e.number();
    cause = e.cause();
  } catch (const StopPrinting&) {
    ADD_FAILURE() << "the job went on with a server whose certificate was not checked";
  }
  EXPECT_TRUE(broken);
  EXPECT_EQ(number, err::DeviceUnavailable) << server_.errorLog();
  EXPECT_EQ(cause, "the certificate for localhost has changed: it is not the one trusted in " +
                       first.certificate);
  server_.run("cancel -a hangs");
}

}  // namespace
}  // namespace varnello
