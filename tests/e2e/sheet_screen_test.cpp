// The screen on a stock of sheets: each print a PDF job at a private cupsd,
// the labels in the sheet's cells; a font press sends no job of its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/devices/cups_server.h"
#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

std::string pdfText(const std::string& pdf) {
  FILE* pipe = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
  std::string text;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, got);
  ::pclose(pipe);
  return text;
}

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

void printCopies(ProgramRun& run, int copies) {
  run.click("BtnPrint");
  run.replaceText("TxtHowMany", std::to_string(copies));
  ASSERT_TRUE(run.until([&](const Screen&) { return run.textOf("TxtHowMany") == std::to_string(copies); },
                        "the copy count"));
  run.click("CmdOk");
}

TEST(EndToEndSheets, EachPrintOfTheScreenIsAPdfJobOfItsLabelsInTheSheetsCells) {
  CupsServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  const std::string jobs = server.out("");
  ASSERT_TRUE(server.addQueue("sheets", "echo \"$CONTENT_TYPE\" >> " + jobs + "formats\ncat \"$JOB\" > " +
                                            jobs + "job-$1.pdf"))
      << server.errorLog();
  ProgramRun run({"--stock", "avery-5160", "--first-cell", "3", "--printer", "cups:sheets"},
                 {"CUPS_SERVER=" + server.socketPath()});
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "Jane Roe");
  run.replaceText("Text2", "4 Elm Road");
  printCopies(run, 4);
  ASSERT_TRUE(CupsServer::waitUntil([&] { return !CupsServer::readAll(jobs + "job-1.pdf").empty(); }))
      << server.errorLog();
  // Four labels from cell 3: the last of the first row, then three.
  const auto firstRow = [](const std::string& text) {
    const std::size_t line = text.rfind('\n', text.find("Jane Roe")) + 1;
    return count(text.substr(line, text.find('\n', line) - line), "Jane Roe");
  };
  const std::string first = pdfText(jobs + "job-1.pdf");
  EXPECT_EQ(count(first, "Jane Roe"), 4) << first;
  EXPECT_EQ(firstRow(first), 1) << first;

  // A font press, then the same print again: one more job (the press none),
  // on a fresh sheet.
  run.click("BtnFontMenu");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Printer Fonts]"));
  run.clickFont("CmdSetFont");
  run.clickFont("CmdExitFont");
  ASSERT_TRUE(run.untilMainWindow());
  printCopies(run, 4);
  ASSERT_TRUE(CupsServer::waitUntil([&] { return !CupsServer::readAll(jobs + "job-2.pdf").empty(); }))
      << server.errorLog();
  // The next print begins a fresh sheet at its first cell.
  const std::string second = pdfText(jobs + "job-2.pdf");
  EXPECT_EQ(count(second, "Jane Roe"), 4) << second;
  EXPECT_EQ(firstRow(second), 3) << second;
  EXPECT_EQ(CupsServer::readAll(jobs + "formats"), "application/pdf\napplication/pdf\n");
  EXPECT_FALSE(run.session().screen().contains("ERROR"));
}

}  // namespace
}  // namespace varnello::e2e
