#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

struct MissingModuleCase {
  const char* name;
  std::string printer;
  const char* picture;  // a picture that must not be made, or ""
};

const MissingModuleCase missingModuleCases[] = {
    {"CupsQueue", "cups:labels", ""},
    {"PdfPreview", "preview:out.pdf", "out.pdf"},
};

class EndToEndMissingModule : public ::testing::TestWithParam<MissingModuleCase> {};

// A copy of the program with none of its modules beside it but the screen's
// own: the screen starts as always, and a print to the target whose module is
// missing is the printer's usual fault; OK returns to the window, which goes
// on working.
TEST_P(EndToEndMissingModule, APrintIsThePrintersUsualFault) {
  const MissingModuleCase& c = GetParam();
  TempDir install;
  namespace fs = std::filesystem;
  fs::create_directories(install.file("bin"));
  fs::create_directories(install.file("lib/varnello"));
  fs::copy_file(VARNELLO_BINARY, install.file("bin/varnello"));
  const fs::path built = fs::path(VARNELLO_BINARY).parent_path().parent_path() / "lib" / "varnello";
  fs::copy_file(built / "varnello-terminal.so", install.file("lib/varnello/varnello-terminal.so"));
  ProgramRun run({"--printer", c.printer}, {"CUPS_SERVER=/nonexistent/cups.sock"},
                 install.file("bin/varnello"));
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "Ann Smith");
  run.click("BtnPrint");
  run.replaceText("TxtHowMany", "2");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage("Printer is off!"));
  EXPECT_TRUE(run.session().screen().contains("ERROR"));
  run.session().key("Enter");
  ASSERT_TRUE(run.until([&](const Screen& s) { return !s.contains("Printer is off!"); },
                        "the message box to close"));
  ASSERT_TRUE(run.untilMainWindow());
  if (*c.picture != 0) {
    EXPECT_FALSE(fs::exists(run.dir().file(c.picture)));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, EndToEndMissingModule, ::testing::ValuesIn(missingModuleCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace varnello::e2e
