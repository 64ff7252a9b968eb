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
  ProgramRun run({"--stock", "avery-5160", "--printer", "cups:sheets"},
                 {"CUPS_SERVER=" + server.socketPath()});
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "Jane Roe");
  run.replaceText("Text2", "4 Elm Road");
  printCopies(run, 4);
  ASSERT_TRUE(CupsServer::waitUntil([&] { return !CupsServer::readAll(jobs + "job-1.pdf").empty(); }))
      << server.errorLog();
  // Four labels: a row of three cells and the first of the next.
  const std::string first = pdfText(jobs + "job-1.pdf");
  EXPECT_EQ(count(first, "Jane Roe"), 4) << first;
  std::size_t line = first.find("Jane Roe");
  const std::size_t end = first.find('\n', line);
  EXPECT_EQ(count(first.substr(line, end - line), "Jane Roe"), 3) << first;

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
  EXPECT_EQ(count(pdfText(jobs + "job-2.pdf"), "Jane Roe"), 4);
  EXPECT_EQ(CupsServer::readAll(jobs + "formats"), "application/pdf\napplication/pdf\n");
  EXPECT_FALSE(run.session().screen().contains("ERROR"));
}

}  // namespace
}  // namespace varnello::e2e
