#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/devices/cups_server.h"
#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

const std::string kSetUp = "\x1b\x6c\x0a";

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

  CupsServer server_;
};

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

}  // namespace
}  // namespace varnello::e2e
