/*
 * Checks how address text is brought into a form the label can print. A table pairs texts with
 * their results: letters with combining accents become one character, and typographic marks become
 * plain ASCII. The other tests walk the list of plain forms itself, so a mark added there is
 * checked without a new row here.
 */
#include "cli/label_characters.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/core/cp850.h"
#include "toolkit/core/utf8.h"

namespace varnello {
namespace {

struct FormCase {
  const char* name;
  std::string text;
  std::string printable;
};

// Text that is not UTF-8 is left whole: in the row with the byte 0xE9 even the valid apostrophe
// after it stays typographic.
const FormCase formCases[] = {
    {"an e with a combining acute is one é", "Rene\xCC\x81", "Ren\xC3\xA9"},
    {"a u with a combining diaeresis is one ü", "Zu\xCC\x88rich", "Z\xC3\xBCrich"},
    {"the angstrom sign is the letter Å", "\xE2\x84\xAB", "\xC3\x85"},
    {"a typographic apostrophe is a plain one", "rue de l\xE2\x80\x99\xC3\x89glise",
     "rue de l'\xC3\x89glise"},
    {"curly double quotes are plain ones", "\xE2\x80\x9CLa Cave\xE2\x80\x9D", "\"La Cave\""},
    {"German low quotes are plain ones", "\xE2\x80\x9E" "Eck\xE2\x80\x9C", "\"Eck\""},
    {"en and em dashes are hyphens", "Flat 2\xE2\x80\x93" "4 \xE2\x80\x94 rear", "Flat 2-4 - rear"},
    {"the ellipsis is three full stops", "Rue\xE2\x80\xA6", "Rue..."},
    {"a narrow no-break space is a space", "Paris\xE2\x80\xAF!", "Paris !"},
    {"letters code page 850 has are left as they are", "\xC3\x85se \xC3\x98stby", "\xC3\x85se \xC3\x98stby"},
    {"what has no plain form is left for the check", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
    {"text that is not UTF-8 is left for the check", "Ren\xE9\xE2\x80\x99", "Ren\xE9\xE2\x80\x99"},
    {"plain ASCII is left as it is", "12 Mill Lane", "12 Mill Lane"},
};

TEST(LabelCharactersTest, TextBecomesWhatTheLabelCanPrint) {
  for (const FormCase& c : formCases)
    EXPECT_EQ(printableForm(c.text), c.printable) << c.name;
}

TEST(LabelCharactersTest, EveryPlainFormIsPrintableAsciiAndNoMarkIsInCodePage850) {
  for (const PlainForm& form : plainForms()) {
    // A mark that code page 850 has could be printed as it is, and a plain form would lose it for
    // nothing.
    EXPECT_FALSE(unicodeToCp850(form.mark)) << std::hex << static_cast<unsigned>(form.mark);
    for (const char c : form.plain) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
  }
}

TEST(LabelCharactersTest, TheHelpListsEachMarkWithItsPlainForm) {
  const std::string help = plainFormsHelp();
  EXPECT_NE(help.find("\xE2\x80\x98 \xE2\x80\x99"), std::string::npos) << help;
  EXPECT_NE(help.find("  \xE2\x80\xA6  as ...\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\xE2\x80\x93 \xE2\x80\x94"), std::string::npos) << help;
  EXPECT_NE(help.find("U+202F)  as a space\n"), std::string::npos) << help;
  // Every mark is listed.
  for (const PlainForm& form : plainForms()) {
    // Marks that become a space would show as blanks in the help, so they are not searched for as
    // characters; the U+202F check above covers the way such a mark is written, by its number.
    if (form.plain == " ") continue;
    std::string mark;
    appendUtf8(mark, form.mark);
    EXPECT_NE(help.find(mark), std::string::npos) << std::hex << static_cast<unsigned>(form.mark);
  }
}

}  // namespace
}  // namespace varnello
