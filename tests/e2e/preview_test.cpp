#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

std::vector<std::string> pdfLines(const std::string& pdf) {
  FILE* pipe = ::popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, n);
  ::pclose(pipe);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::size_t> linesWith(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) found.push_back(i);
  return found;
}

// `--printer preview:out.pdf`: a font press and a print of three copies from
// the screen each redraw the PDF with all printed since the start.
TEST(EndToEndPreview, TheScreenPrintsIntoAPdfThatShowsTheLabels) {
  ProgramRun run({}, 80, 25, "preview:out.pdf");
  TmuxSession& tmux = run.session();
  const std::string pdf = run.dir().file("out.pdf");
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "Ann Smith");
  run.replaceText("Text2", "12 Mill Lane");
  run.replaceText("Text3", "Hove");

  // Double Wide, pressed once: the picture is there at once, of no label yet.
  run.click("BtnFontMenu");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Printer Fonts]"));
  run.clickFont("BtnDblWide");
  ASSERT_TRUE(run.until([&](const Screen& s) { return isSelected(s, run.fonts(), "BtnDblWide"); },
                        "Double Wide"));
  run.clickFont("CmdSetFont");
  ASSERT_TRUE(tmux.waitFor([&](const Screen&) { return !pdfLines(pdf).empty(); }));
  EXPECT_TRUE(linesWith(pdfLines(pdf), "Mill").empty());
  run.clickFont("CmdExitFont");
  ASSERT_TRUE(run.untilMainWindow());

  run.click("BtnPrint");
  run.replaceText("TxtHowMany", "3");
  run.click("CmdOk");
  std::vector<std::string> lines;
  ASSERT_TRUE(tmux.waitFor(
      [&](const Screen&) {
        lines = pdfLines(pdf);
        return linesWith(lines, "12 Mill Lane").size() == 3;
      },
      std::chrono::seconds(20)))
      << "the PDF's text:\n"
      << [&] {
           std::string all;
           for (const std::string& l : lines) all += l + "\n";
           return all;
         }();
  // The three labels, six lines apart, the margin where Double Wide put it.
  const std::vector<std::size_t> second = linesWith(lines, "12 Mill Lane");
  const std::vector<std::size_t> third = linesWith(lines, "Hove");
  ASSERT_EQ(third.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(third[i], second[i] + 1) << i;
    EXPECT_EQ(lines[second[i]].find("12 Mill Lane"), lines[second[0]].find("12 Mill Lane")) << i;
    EXPECT_EQ(lines[third[i]].find("Hove"), lines[second[0]].find("12 Mill Lane")) << i;
  }
  // The widened first line wraps: the first label is marked, and the two
  // after it print a line low. Widened or not, each first line reads as
  // typed.
  EXPECT_EQ(linesWith(lines, "label 1: line 1 runs past the right edge of the label").size(), 1u);
  EXPECT_EQ(linesWith(lines, "Ann Smith").size(), 3u);
  EXPECT_EQ(second[1] - second[0], second[2] - second[1]);
  // The screen knows nothing of it: no message, the window ready for more.
  EXPECT_FALSE(tmux.screen().contains("ERROR"));
}

}  // namespace
}  // namespace varnello::e2e
