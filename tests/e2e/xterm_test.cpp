#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/xterm_session.h"

namespace varnello::e2e {
namespace {

struct AltCase {
  const char* name;
  // xdotool key names, or text to type where a step starts with "text:".
  std::vector<std::string> steps;
  std::string saved;  // the first line of XTERM.LBL, "" for no file
};

const AltCase altCases[] = {
    {"AltEPressesExit", {"alt+e", "alt+e"}, ""},
    {"AltShiftEPressesExit", {"alt+shift+e", "alt+shift+e"}, ""},
    // Tab from the file list selects the label name, typed over; four more
    // Tabs reach the command options, Down selects Save (OK becomes
    // "&Save"), Tab goes on to the first label line. Alt+S saves; the 8-bit
    // letters typed stay letters of the label.
    {"AltSPressesSaveAndLettersStayLetters",
     {"Tab", "text:XTERM", "Tab", "Tab", "Tab", "Tab", "Down", "Tab", "text:Zo\u00eb \u00e5",
      "alt+s", "saved", "alt+e", "alt+e"},
     std::string("Zo\x89 \x86") + std::string(35, ' ')},
};

class EndToEndXterm : public ::testing::TestWithParam<AltCase> {};

// In a default xterm Alt+letter comes as an 8-bit character unless the
// program asks for ESC before the key: the underlined letters work all the
// same, and a typed accented letter is still a letter.
TEST_P(EndToEndXterm, AltLettersPressTheirButtons) {
  const AltCase& c = GetParam();
  TempDir dir;
  TempDir printer;
  XtermSession xterm(dir.path(), {"--printer", printer.file("printer.out")});
  ASSERT_EQ(xterm.failure(), "");
  // Drawn, with Alt asked for as ESC: keys from now on reach the window.
  ASSERT_TRUE(xterm.waitForOutput("\x1b[?1036h")) << xterm.output();
  ASSERT_TRUE(xterm.waitForOutput("Varnello")) << xterm.output();
  const std::string file = dir.file("XTERM.LBL");
  for (const std::string& step : c.steps) {
    if (step.starts_with("text:")) {
      xterm.type(step.substr(5));
    } else if (step == "saved") {
      // The save has happened before Exit is pressed.
      for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      xterm.keys({step});
    }
  }
  ASSERT_EQ(xterm.waitForExit(), 0) << "Exit was not pressed twice";
  if (c.saved.empty()) {
    EXPECT_FALSE(std::filesystem::exists(file));
  } else {
    ASSERT_TRUE(std::filesystem::exists(file)) << "Save was not pressed";
    const std::string saved = readFile(file);
    EXPECT_EQ(hexBytes(saved.substr(0, 40)), hexBytes(c.saved));
    EXPECT_EQ(saved.size(), 420u);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EndToEndXterm, ::testing::ValuesIn(altCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace varnello::e2e
