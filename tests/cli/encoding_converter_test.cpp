/*
 * Hands the bytes of a file to the converter, whole and in pieces, and compares the UTF-8 or the
 * whole error message with a table. A caller converts a piece, uses the text that comes back, then
 * calls raiseFault, which throws the fault met in that piece; finish closes the input. Further
 * tests pin down this order, the refusal of unknown encoding names, and convertToUtf8, which
 * converts one string and answers nullopt where it cannot.
 */
#include "cli/encoding_converter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varnello {
namespace {

struct Converted {
  std::string text;
  std::string error;  // the EncodingError's message
};

// Converts `bytes` handed over in pieces of `piece` bytes (0: all at once).
Converted convertAll(const std::optional<std::string>& encoding, const std::string& bytes,
                     std::size_t piece) {
  Converted out;
  EncodingConverter converter(encoding, "addresses.csv");
  try {
    if (piece == 0) {
      out.text += converter.convert(bytes);
      // convert gives back the text before a fault instead of throwing at once, so that text is
      // already in out.text when this call throws.
      converter.raiseFault();
    } else {
      for (std::size_t i = 0; i < bytes.size(); i += piece) {
        out.text += converter.convert(std::string_view(bytes).substr(i, piece));
        converter.raiseFault();
      }
    }
    // Input that stops inside a character, as "Jos\xE9" does, is known to be faulty only when no
    // more bytes can come, so finish can throw as well.
    out.text += converter.finish();
  } catch (const EncodingError& e) {
    out.error = e.what();
  }
  return out;
}

struct EncodingCase {
  const char* name;
  std::optional<std::string> encoding;
  std::string bytes;
  std::string text;   // the UTF-8 expected, when no error
  std::string error;  // the whole message expected
};

// UTF-16 rows give std::string a length because the text has NULs, at which a plain literal would
// end: the mark and six characters make 14 bytes. Some literals are split, as in "\x93" "Chez",
// because a hex escape would otherwise take the C as another digit.
const EncodingCase encodingCases[] = {
    {"UTF-8 passes as it is, mark included", std::nullopt,
     "\xEF\xBB\xBFRen\xC3\xA9,Z\xC3\xBCrich\n\xF0\x9F\x93\xAE\n",
     "\xEF\xBB\xBFRen\xC3\xA9,Z\xC3\xBCrich\n\xF0\x9F\x93\xAE\n", ""},
    {"Windows-1252 without --encoding is refused once, with the option", std::nullopt,
     "name;city\nRen\xE9;K\xF6ln\nJos\xE9;M\xE1laga\n", "",
     "addresses.csv is not UTF-8; it looks like Windows-1252: use --encoding cp1252"},
    {"UTF-16 without a mark is named with its byte order", std::nullopt,
     std::string("n\0a\0m\0e\0\n\0", 10), "",
     "addresses.csv is not UTF-8; it looks like UTF-16 without a byte-order mark: use "
     "--encoding utf-16le"},
    {"an overlong form is not UTF-8", std::nullopt, "a\xC0\xAF\n", "",
     "addresses.csv is not UTF-8; it looks like Windows-1252: use --encoding cp1252"},
    {"a surrogate is not UTF-8", std::nullopt, "a\xED\xA0\x80\n", "",
     "addresses.csv is not UTF-8; it looks like Windows-1252: use --encoding cp1252"},
    {"a file that ends inside a character", std::nullopt, "Jos\xE9", "",
     "addresses.csv is not UTF-8; it looks like Windows-1252: use --encoding cp1252"},
    {"cp1252 becomes UTF-8, its quotes and euro included", "cp1252",
     "Ren\xE9 \x93" "Chez\x94 \x80\r\n", "Ren\xC3\xA9 \xE2\x80\x9C" "Chez\xE2\x80\x9D \xE2\x82\xAC\r\n",
     ""},
    {"latin1 becomes UTF-8", "latin1", "K\xF6ln\n", "K\xC3\xB6ln\n", ""},
    {"a byte that cp1252 lacks is refused with its line", "cp1252", "a\nb\nc\x81\n", "",
     "addresses.csv:3: the byte 0x81 is no character of cp1252"},
    {"UTF-16 with a little-endian mark is read without --encoding", std::nullopt,
     std::string("\xFF\xFE" "A\0n\0n\0,\0\xE9\0\n\0", 14), "Ann,\xC3\xA9\n", ""},
    {"UTF-16 with a big-endian mark is read without --encoding", std::nullopt,
     std::string("\xFE\xFF\0A\0n\0n\0\n", 10), "Ann\n", ""},
    {"utf-16 named reads either mark", "utf-16", std::string("\xFF\xFE" "x\0\n\0", 6), "x\n",
     ""},
    {"UTF-16 that ends inside a character", "utf-16le", std::string("x\0y", 3), "",
     "addresses.csv:1: the file ends inside a utf-16le character"},
    {"utf-8 named is only checked", "UTF-8", "Ren\xC3\xA9\n", "Ren\xC3\xA9\n", ""},
    {"a file of one byte is its text", std::nullopt, "A", "A", ""},
    {"a file of one byte that is not UTF-8", std::nullopt, "\xFF", "",
     "addresses.csv is not UTF-8; it looks like Windows-1252: use --encoding cp1252"},
};

TEST(EncodingConverterTest, ConvertsOrRefusesEachFileAsItsEncodingSays) {
  for (const EncodingCase& c : encodingCases) {
    // Pieces of 1 and 3 bytes part the two bytes of UTF-16 units, and pieces of 1 part the
    // byte-order marks too.
    for (const std::size_t piece : {0, 1, 2, 3, 5}) {
      const Converted got = convertAll(c.encoding, c.bytes, piece);
      EXPECT_EQ(got.error, c.error) << c.name << " in pieces of " << piece;
      // Where an error is expected the text is not compared: convertAll may hold what came before
      // the fault, while the row leaves its text empty.
      if (c.error.empty()) {
        EXPECT_EQ(got.text, c.text) << c.name << " in pieces of " << piece;
      }
    }
  }
}

// The records before a fault are read whole, as they are when the fault comes
// in a later piece.
TEST(EncodingConverterTest, TheTextBeforeAFaultComesBackAndTheFaultAfter) {
  EncodingConverter utf8(std::nullopt, "a.csv");
  // The piece ends after the first byte of ö. That half character is passed on as it stands, and
  // the next call begins with its other byte, so the two results join into valid UTF-8.
  EXPECT_EQ(utf8.convert("Ann,Hove\nRen\xC3\xA9,K\xC3"), "Ann,Hove\nRen\xC3\xA9,K\xC3");
  EXPECT_EQ(utf8.convert("\xB6ln\nJos\xE9\n"), "\xB6ln\nJos");
  EXPECT_THROW(utf8.raiseFault(), EncodingError);
  // Once a fault is met the converter takes no more input; convert itself throws from then on.
  EXPECT_THROW(utf8.convert("more\n"), EncodingError);
  EncodingConverter cp1252(std::string("cp1252"), "a.csv");
  EXPECT_EQ(cp1252.convert("K\xF6ln\nx\x81y"), "K\xC3\xB6ln\nx");
  // finish throws a fault that is still waiting, even when raiseFault was not called.
  EXPECT_THROW(cp1252.finish(), EncodingError);
}

TEST(EncodingConverterTest, AnEncodingIconvDoesNotKnowIsRefusedAtOnce) {
  EXPECT_TRUE(EncodingConverter::knows("cp1252"));
  EXPECT_TRUE(EncodingConverter::knows("ISO-8859-15"));
  EXPECT_FALSE(EncodingConverter::knows("klingon-8"));
  // The constructor itself throws, before any bytes are handed over.
  EXPECT_THROW(EncodingConverter(std::string("klingon-8"), "x.csv"), std::invalid_argument);
}

TEST(EncodingConverterTest, TextOfANamedCharsetBecomesUtf8) {
  EXPECT_EQ(convertToUtf8("K\xF6ln", "ISO-8859-1"), "K\xC3\xB6ln");
  EXPECT_EQ(convertToUtf8("K\xC3\xB6ln", "utf-8"), "K\xC3\xB6ln");
  EXPECT_EQ(convertToUtf8("K\xF6ln", "UTF-8"), std::nullopt);
  // No mark makes bytes of one property UTF-16.
  EXPECT_EQ(convertToUtf8("\xFF\xFEme", "UTF-8"), std::nullopt);
  // These two bytes would be one "a" in UTF-16LE, but the named charset is not overruled by a
  // guess. The length 2 keeps the NUL in the string.
  EXPECT_EQ(convertToUtf8(std::string("a\0", 2), "UTF-8"), std::nullopt);
  EXPECT_EQ(convertToUtf8("x", "klingon-8"), std::nullopt);
}

}  // namespace
}  // namespace varnello
