#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

const std::string kMetaSendsEscapeOn = "\x1b[?1036h";
const std::string kMetaSendsEscapeOff = "\x1b[?1036l";
const std::string kBracketedPasteOn = "\x1b[?2004h";
const std::string kBracketedPasteOff = "\x1b[?2004l";

// A program file that runs the built program under script(1), which records
// every byte it writes to the terminal in `log`.
std::string recordingProgram(const TempDir& dir, const std::string& log) {
  const std::string path = dir.file("recorded.sh");
  writeFile(path,
            "#!/bin/sh\n"
            "command=\"'" VARNELLO_BINARY "'\"\n"
            "for word in \"$@\"; do command=\"$command '$word'\"; done\n"
            "exec script -qfec \"$command\" '" +
                log + "'\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// The terminal is asked for Alt as ESC (mode 1036) and for bracketed paste
// (mode 2004) when the screen starts, and both are reset at the end.
TEST(EndToEndTerminalModes, AreAskedForAtStartAndResetAtExit) {
  TempDir outside;
  const std::string log = outside.file("output.log");
  TmuxSession::Options options;
  options.program = recordingProgram(outside, log);
  ProgramRun run(std::function<void(const TempDir&)>{}, 80, 25, std::string(), options);
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  const std::string start = readFile(log);
  EXPECT_NE(start.find(kMetaSendsEscapeOn), std::string::npos) << hexBytes(start);
  EXPECT_NE(start.find(kBracketedPasteOn), std::string::npos) << hexBytes(start);
  EXPECT_EQ(start.find(kMetaSendsEscapeOff), std::string::npos);
  EXPECT_EQ(start.find(kBracketedPasteOff), std::string::npos);

  // Alt+E as the terminal sends it in that mode: ESC e.
  tmux.key("M-e");
  tmux.key("M-e");
  ASSERT_EQ(tmux.waitForExit(), 0);
  const std::string all = readFile(log);
  const auto lastOn = std::max(all.rfind(kMetaSendsEscapeOn), all.rfind(kBracketedPasteOn));
  const auto metaOff = all.rfind(kMetaSendsEscapeOff);
  const auto pasteOff = all.rfind(kBracketedPasteOff);
  ASSERT_NE(metaOff, std::string::npos) << hexBytes(all.substr(all.size() - 200));
  ASSERT_NE(pasteOff, std::string::npos) << hexBytes(all.substr(all.size() - 200));
  EXPECT_GT(metaOff, lastOn);
  EXPECT_GT(pasteOff, lastOn);
}

::testing::AssertionResult untilLines(ProgramRun& run, const std::vector<std::string>& lines) {
  return run.until(
      [&](const Screen& s) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (shownText(s, run.main(), "Text" + std::to_string(i + 1)) != lines[i]) return false;
        }
        return true;
      },
      "the label lines");
}

// A paste is text for the focused label line: its line break moves on to
// the next line, and its Ctrl+C is no key that ends the program.
TEST(EndToEndPaste, GoesIntoTheLabelLinesAsText) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "");
  tmux.paste("Ann Smith\n12 Mill Lane\x03");
  ASSERT_TRUE(untilLines(run, {"Ann Smith", "12 Mill Lane", ""}));
  EXPECT_FALSE(tmux.ended());
  // Typing goes on in the second line, where the paste left the cursor.
  tmux.text("!");
  ASSERT_TRUE(untilLines(run, {"Ann Smith", "12 Mill Lane!", ""}));
  EXPECT_FALSE(tmux.ended());
}

// 10 KB of random bytes pasted (every control code among them: Tab, Esc,
// Enter, Ctrl+C, Ctrl+Z) press nothing and end nothing: the two presses of
// Exit afterwards are the first it counts.
TEST(EndToEndPaste, RandomBytesPressNoButtonAndEndNothing) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "");
  std::mt19937 random(24);
  std::uniform_int_distribution<int> byteOf(1, 127);
  std::string junk;
  while (junk.size() < 10 * 1024) {
    const char c = static_cast<char>(byteOf(random));
    // The end of the paste would let the rest in as keys; tmux itself would
    // send an LF as CR, which is a line break all the same.
    if (c != 0x1b) junk += c;
  }
  tmux.paste(junk);
  tmux.settle();
  EXPECT_FALSE(tmux.ended());
  EXPECT_EQ(buttonCaption(tmux.screen(), run.main(), "CmdExit"), "Exit") << tmux.screenText();
  EXPECT_FALSE(tmux.screen().contains("WARNING")) << tmux.screenText();
  tmux.key("M-e");
  tmux.settle();
  EXPECT_FALSE(tmux.ended()) << "the first press of Exit is only counted";
  tmux.key("M-e");
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace varnello::e2e
