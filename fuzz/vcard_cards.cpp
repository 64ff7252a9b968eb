// The contact card reader: any bytes a user may pass as a .vcf file, read as
// cards whole and in pieces.
#include <unistr.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/encoding_converter.h"
#include "cli/vcard_reader.h"
#include "fuzz/fuzz_support.h"

namespace varnello {
namespace {

using fuzz::require;

// Reads the same bytes as contact cards three times, whole, in pieces and byte by byte, and
// requires the same cards and the same error each time, so that where a piece ends never shows in
// the result. The cards of the whole read are then checked for rising line numbers, UTF-8 fields
// and a tidy address block.
struct Read {
  std::vector<VCard> cards;
  std::string error;  // what was thrown, with its line
};

Read readAll(std::string_view bytes, std::size_t piece, const std::optional<std::string>& encoding) {
  Read out;
  VCardReader reader(encoding, "f.vcf");
  const auto take = [&out](const VCard& card) { out.cards.push_back(card); };
  try {
    // Zero stands for one feed of everything; as a step in the loop below it would never advance.
    if (piece == 0) {
      reader.feed(bytes, take);
    } else {
      for (std::size_t i = 0; i < bytes.size(); i += piece) reader.feed(bytes.substr(i, piece), take);
    }
    reader.finish(take);
  } catch (const VCardSyntaxError& e) {
    // Cards taken before the throw stay in the result, so a failed read is compared by them as
    // well as by its error.
    out.error = std::to_string(e.line()) + e.what();
  } catch (const EncodingError& e) {
    out.error = e.what();
  }
  return out;
}

bool sameCards(const Read& a, const Read& b) {
  if (a.error != b.error || a.cards.size() != b.cards.size()) return false;
  for (std::size_t i = 0; i < a.cards.size(); ++i)
    if (a.cards[i].fields != b.cards[i].fields || a.cards[i].line != b.cards[i].line) return false;
  return true;
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  if (size == 0) return 0;
  // The first byte chooses the pieces and whether the file is cp1252.
  const std::size_t piece = 1 + data[0] % 13;
  // A first byte of 0x85 is 133: 133 % 13 is 3, giving pieces of 4 bytes, and its high bit selects
  // cp1252.
  const std::optional<std::string> encoding =
      data[0] & 0x80 ? std::optional<std::string>("cp1252") : std::nullopt;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Read whole = readAll(bytes, 0, encoding);
  require(sameCards(whole, readAll(bytes, piece, encoding)), "pieces read as the whole file");
  require(sameCards(whole, readAll(bytes, 1, encoding)), "single bytes read as the whole file");
  long line = 0;
  for (const VCard& card : whole.cards) {
    require(card.line > line, "each card begins on a later line");
    line = card.line;
    for (const std::string& field : card.fields) {
      require(u8_check(reinterpret_cast<const std::uint8_t*>(field.data()), field.size()) == nullptr,
              "every field is UTF-8");
    }
    const std::string& block = card.fields[VCard::Address];
    // An entirely empty block passes; a line break at either end would already make an empty line.
    require(block.find("\n\n") == std::string::npos && !block.starts_with('\n') &&
                !block.ends_with('\n'),
            "the address block has no empty line");
  }
  return 0;
}
