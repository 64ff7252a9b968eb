/*
 * Feeds vCard text to VCardReader and checks the cards it hands back, the lines they begin on and
 * the errors it throws. A table holds the inputs with their expected results, and one test runs
 * each of them through a helper that cuts the bytes into pieces, so that a result cannot depend on
 * where a chunk ends. The helper collects cards through a callback, calls finish after the last
 * feed, and turns exceptions into text that can be compared. A second test looks at the separate
 * address fields, which the table's one-line form does not show.
 */
#include "cli/vcard_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/encoding_converter.h"

namespace varnello {
namespace {

// A card as the test reads it: name | org | address block (lines joined by
// '/'), and the line it begins on.
struct Read {
  // Grows in step with lines: cards[i] begins on lines[i].
  std::vector<std::string> cards;
  std::vector<long> lines;
  // Empty when nothing was thrown. Cards delivered before an error stay in the lists beside it.
  std::string error;
};

std::string shown(const VCard& card) {
  // A copy, since the card is const and its line breaks are about to be replaced: "12 Mill
  // Lane\nHove" becomes "12 Mill Lane/Hove".
  std::string block = card.fields[VCard::Address];
  for (char& c : block)
    if (c == '\n') c = '/';
  return card.fields[VCard::Name] + " | " + card.fields[VCard::Org] + " | " + block;
}

// A piece of 0 feeds all the bytes in one call; any other value is the chunk size in bytes.
Read readAll(const std::string& bytes, std::size_t piece,
             const std::optional<std::string>& encoding = std::nullopt) {
  Read out;
  VCardReader reader(encoding, "contacts.vcf");
  const auto take = [&](const VCard& card) {
    out.cards.push_back(shown(card));
    out.lines.push_back(card.line);
  };
  try {
    if (piece == 0) {
      reader.feed(bytes, take);
    } else {
      // A step of 0 would never advance, hence the branch above. substr shortens the last chunk:
      // 10 bytes in pieces of 7 go in as 7 and 3.
      for (std::size_t i = 0; i < bytes.size(); i += piece)
        reader.feed(std::string_view(bytes).substr(i, piece), take);
    }
    // Inside the try because some faults show only at the end of the input, such as a card with no
    // END:VCARD.
    reader.finish(take);
  } catch (const VCardSyntaxError& e) {
    // The line number is put in front here, while an EncodingError's text is kept as it comes.
    out.error = std::to_string(e.line()) + ": " + e.what();
  } catch (const EncodingError& e) {
    out.error = e.what();
  }
  return out;
}

struct VCardCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> cards;
  std::vector<long> lines;
  std::string error = "";
  // Comes after error, so a case that names an encoding must spell out the empty error too.
  std::optional<std::string> encoding = std::nullopt;
};

// Some literals are split, as in "\x9F" "e 5", because a hex escape would otherwise swallow a
// following letter that is also a hex digit.
const VCardCase vcardCases[] = {
    {"a 2.1 card from a phone: quoted-printable, soft breaks, CHARSET",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
     "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BC=\r\nller\r\n"
     "ADR;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=DFe 5;K=F6ln;;50667;Deutschland\r\n"
     "END:VCARD\r\n",
     {"J\xC3\xBCrgen M\xC3\xBCller |  | Hauptstra\xC3\x9F" "e 5/K\xC3\xB6ln 50667/Deutschland"},
     {1}},
    {"a 2.1 card with bare parameters picks the PREF address",
     "BEGIN:VCARD\nVERSION:2.1\nN:Smith;Ann\nADR;WORK:;;1 Office Park;Leeds;;LS1 1AA;UK\n"
     "ADR;HOME;PREF:;;12 Mill Lane;Hove;;BN3 1AA;UK\nEND:VCARD\n",
     {"Ann Smith |  | 12 Mill Lane/Hove BN3 1AA/UK"},
     {1}},
    {"a 3.0 card from Apple: grouped ADR, escaped commas and line breaks, type=pref",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Smith\\, Ann\r\nORG:Acme Ltd;Sales\r\n"
     "item1.ADR;type=WORK:;;2 Quay Road;Whitby;;YO21 1BX;UK\r\n"
     "item2.ADR;type=HOME;type=pref:;Flat 2;12 Mill Lane\\nRear;Hove;East Sussex;BN3 1AA;\r\n"
     "item2.X-ABLabel:_$!<Home>!$_\r\nEND:VCARD\r\n",
     {"Smith, Ann | Acme Ltd, Sales | 12 Mill Lane/Rear/Flat 2/Hove East Sussex BN3 1AA"},
     {1}},
    {"a 4.0 card: folded lines, PREF=1, quoted parameter values",
     "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ren\xC3\xA9 Lef\r\n \xC3\xA8vre\r\n"
     "ADR;TYPE=work;PREF=2;LABEL=\"1 rue A\\n75001 Paris\":;;1 rue A;Paris;;75001;France\r\n"
     "ADR;TYPE=\"home,voice\";PREF=1:;;3 rue de l\xE2\x80\x99\xC3\x89glise;Lyon;;69002;Fr\r\n ance\r\n"
     "END:VCARD\r\n",
     {"Ren\xC3\xA9 Lef\xC3\xA8vre |  | 3 rue de l\xE2\x80\x99\xC3\x89glise/Lyon 69002/France"},
     {1}},
    {"a photo is passed over, however long, and a card without an address has none",
     "BEGIN:VCARD\nVERSION:3.0\nFN:Bob\nPHOTO;ENCODING=b;TYPE=JPEG:" + std::string(3000, 'A') +
         "\n " + std::string(500, 'B') + "\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nN:Jones;Bo;;Dr;\nEND:VCARD\n",
     {"Bob |  | ", "Dr Bo Jones |  | "},
     {1, 7}},
    {"a quoted-printable photo's soft breaks are passed over too",
     "BEGIN:VCARD\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\nADR:looks like one\nFN:Ann\nEND:VCARD\n",
     {"Ann |  | "},
     {1}},
    {"a card inside a card (2.1's AGENT) is passed over",
     "BEGIN:VCARD\nVERSION:2.1\nFN:Ann\nAGENT:\nBEGIN:VCARD\nFN:Her Agent\nADR:;;x;y;;;\nEND:VCARD\n"
     "ADR:;;12 Mill Lane;Hove;;;\nEND:VCARD\n",
     {"Ann |  | 12 Mill Lane/Hove"},
     {1}},
    {"a byte-order mark, blank lines and text between cards are passed over",
     "\xEF\xBB\xBF" "BEGIN:VCARD\nFN:A\nEND:VCARD\n\n\nBEGIN:VCARD\nFN:B\nEND:VCARD",
     {"A |  | ", "B |  | "},
     {1, 6}},
    {"base64 text is read", "BEGIN:VCARD\nVERSION:3.0\nFN;ENCODING=b:QW5uIFNtaXRo\nEND:VCARD\n",
     {"Ann Smith |  | "},
     {1}},
    {"a card that is never ended", "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\n",
     {"A |  | "},
     {1},
     "4: a card that is never ended (no END:VCARD after its BEGIN:VCARD)"},
    {"a line that is no property", "BEGIN:VCARD\nFN:A\nthis is not\nEND:VCARD\n", {}, {},
     "3: a line that is no property (NAME:VALUE)"},
    {"8-bit text without a CHARSET must be UTF-8",
     "BEGIN:VCARD\nVERSION:2.1\nFN:Ren\xE9\nEND:VCARD\n", {}, {},
     "contacts.vcf is not UTF-8; it looks like Windows-1252: use --encoding cp1252"},
    {"... or of --encoding",
     "BEGIN:VCARD\nVERSION:2.1\nFN:Ren\xE9\nEND:VCARD\n", {"Ren\xC3\xA9 |  | "}, {1}, "",
     "cp1252"},
    {"a CHARSET iconv does not know",
     "BEGIN:VCARD\nFN;CHARSET=klingon-8:x\nEND:VCARD\n", {}, {},
     "contacts.vcf:2: FN is not text of its CHARSET klingon-8"},
};

TEST(VCardReaderTest, ReadsEachCardAsTheExportersWriteThem) {
  for (const VCardCase& c : vcardCases) {
    // Pieces of 1 part each CR from its LF, each "=C3" escape and each multi-byte character; 2, 3
    // and 7 move the cuts elsewhere.
    for (const std::size_t piece : {0, 1, 2, 3, 7}) {
      const Read got = readAll(c.bytes, piece, c.encoding);
      EXPECT_EQ(got.cards, c.cards) << c.name << " in pieces of " << piece;
      EXPECT_EQ(got.lines, c.lines) << c.name << " in pieces of " << piece;
      EXPECT_EQ(got.error, c.error) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(VCardReaderTest, TheAddressIsAlsoGivenByItsParts) {
  VCard got;
  VCardReader reader(std::nullopt, "c.vcf");
  // Copies the card, so it can be examined after the reader is done with it.
  const auto take = [&](const VCard& card) { got = card; };
  reader.feed(
      "BEGIN:VCARD\nVERSION:3.0\nFN:A\n"
      "ADR:PO Box 7;Unit 4;1 Main St,Suite 9;Springfield;IL;62701;USA\nEND:VCARD\n",
      take);
  reader.finish(take);
  // The street comes first, broken at its comma, then the unit and the PO box: the reverse of
  // their order in ADR.
  EXPECT_EQ(got.fields[VCard::Street], "1 Main St\nSuite 9\nUnit 4\nPO Box 7");
  EXPECT_EQ(got.fields[VCard::Locality], "Springfield");
  EXPECT_EQ(got.fields[VCard::Region], "IL");
  EXPECT_EQ(got.fields[VCard::Code], "62701");
  EXPECT_EQ(got.fields[VCard::Country], "USA");
  // The whole block is the street lines, then locality, region and code on one line, then the
  // country.
  EXPECT_EQ(got.fields[VCard::Address],
            "1 Main St\nSuite 9\nUnit 4\nPO Box 7\nSpringfield IL 62701\nUSA");
}

}  // namespace
}  // namespace varnello
