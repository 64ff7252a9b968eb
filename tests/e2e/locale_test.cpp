#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

// The program in locales whose character set is not UTF-8: borders from the
// terminal's line-drawing set, the characters the set has shown and read as
// such, the rest shown as "?", and the label's bytes (code page 850) never
// changed by any of it.
struct LocaleCase {
  const char* name;
  std::vector<std::string> env;
  std::vector<std::string> launcher;  // luit makes tmux an ISO-8859-1 terminal
  // Borders from the line-drawing set, as tmux gets them (luit turns them
  // into the characters they stand for on the way).
  bool lineDrawing;
  std::string shown;       // the label line "Grüße" as shown
  std::string typed;       // typed after it ("" when the set cannot)
  std::string typedBytes;  // what that adds to the label
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class EndToEndLocale : public ::testing::TestWithParam<LocaleCase> {};

// "Grüße" in code page 850.
const std::string kGruesse =
    "Gr\x81\xE1"
    "e";

void gruesseLabel(const TempDir& dir) {
  std::string record = kGruesse + std::string(40 - kGruesse.size(), ' ') + "\r\n";
  std::string file = record;
  for (int i = 1; i < 10; ++i) file += std::string(40, ' ') + "\r\n";
  writeFile(dir.file("GRUSS.LBL"), file);
}

TEST_P(EndToEndLocale, BordersAndALabelShowRightAndItsBytesStay) {
  const LocaleCase& c = GetParam();
  TmuxSession::Options options;
  options.env = c.env;
  options.launcher = c.launcher;
  ProgramRun run(gruesseLabel, 80, 25, {}, options);
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(run.untilMainWindow());
  Screen first = tmux.screen();
  for (CellPos at : {CellPos{0, 0}, CellPos{0, 5}, CellPos{10, 0}, CellPos{24, 79}}) {
    EXPECT_EQ(first.at(at.row, at.col).lineDrawing, c.lineDrawing) << at.row << "," << at.col;
  }
  EXPECT_EQ(first.at(24, 0).ch, "└");
  EXPECT_EQ(first.at(1, 1).ch, " ");

  // Load the label: File1's entry, then OK (Load at start-up).
  Rect list = main.rect("File1");
  tmux.click(list.top + 1, list.left + 2);
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return shownText(s, main, "TxtLblName") == "GRUSS.LBL"; },
                "the name taken from the list"));
  run.click("CmdOk");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "Text1") == c.shown; },
                        "the label line shown as " + c.shown));

  std::string line = kGruesse;
  if (!c.typed.empty()) {
    // A click past the text (the loaded line is padded with blanks) lands
    // right after its last letter.
    Rect line1 = main.rect("Text1");
    tmux.click(line1.top, line1.left + 20);
    tmux.text(c.typed);
    ASSERT_TRUE(
        run.until([&](const Screen& s) { return shownText(s, main, "Text1") == c.shown + c.typed; },
                  "the typed character"));
    line += c.typedBytes;
  }

  run.click("BtnPrint");
  run.click("TxtHowMany");
  tmux.text("1");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "TxtHowMany") == "1"; },
                        "the copy count"));
  run.click("CmdOk");
  line.resize(40, ' ');
  const std::string expected = "\x1b\x6c\x0a" + line + "\r\n" + std::string(40, ' ') + "\r\n";
  ASSERT_TRUE(tmux.waitFor([&](const Screen&) { return run.printed().size() >= expected.size(); }))
      << hexBytes(run.printed());
  EXPECT_EQ(hexBytes(run.printed().substr(0, expected.size())), hexBytes(expected));
}

const LocaleCase kLocales[] = {
    {"C", {"LANG=C"}, {}, true, "Gr??e", "", ""},
    {"POSIX", {"LANG=POSIX"}, {}, true, "Gr??e", "", ""},
    {"ISO88591",
     {"LANG=en_US.ISO-8859-1"},
     {"luit", "-encoding", "ISO-8859-1", "--"},
     false,
     "Grüße",
     "ö",
     "\x94"},
    {"CUTF8", {"LANG=C.UTF-8"}, {}, false, "Grüße", "ö", "\x94"},
};

std::string localeName(const ::testing::TestParamInfo<LocaleCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(EndToEndLocales, EndToEndLocale, ::testing::ValuesIn(kLocales),
                         localeName);

}  // namespace
}  // namespace varnello::e2e
