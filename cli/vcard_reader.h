#pragma once

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_splitter.h"

namespace varnello {

// What a label takes of one contact card, as UTF-8.
struct VCard {
  // The columns a merge picks from by name, in this order.
  static constexpr std::array<std::string_view, 8> Columns = {
      "name", "org", "street", "locality", "region", "code", "country", "address"};
  enum Column { Name, Org, Street, Locality, Region, Code, Country, Address };

  // The formatted name (FN), else the name's parts (N) in reading order; the
  // organisation; the preferred postal address, or the first: its street
  // lines (the street, then the extended address, then a post office box),
  // and the block a label prints: street lines, then locality, region and
  // postal code on one line, then the country.
  std::array<std::string, Columns.size()> fields;
  long line = 0;  // of its BEGIN:VCARD, from 1
};

// A file that cannot be read as vCards, with the line it stops at.
class VCardSyntaxError : public std::runtime_error {
 public:
  VCardSyntaxError(long line, const std::string& what) : std::runtime_error(what), line_(line) {}
  long line() const { return line_; }

 private:
  long line_;
};

// Reads contact cards (vCard 2.1, 3.0 and 4.0) as the common exporters write
// them: folded lines, quoted-printable values with soft line breaks and a
// CHARSET (2.1), base64 values, escaped commas, semicolons and line breaks,
// parameters in every version's spelling (HOME;PREF, TYPE=home,pref, PREF=1,
// quoted values), grouped properties (item1.ADR). Properties a label does
// not use are passed over however long they are (a photo); a card inside a
// card (2.1's AGENT) is passed over too. Bytes come in any pieces.
class VCardReader {
 public:
  using CardHandler = std::function<void(const VCard&)>;
  // Throws VCardSyntaxError, or EncodingError for text that is neither of
  // its CHARSET nor of the file's encoding.
  //
  // `encoding`: that of values without a CHARSET (--encoding), else UTF-8;
  // `fileName` names the file in what is thrown.
  VCardReader(std::optional<std::string> encoding, std::string fileName);

  void feed(std::string_view bytes, const CardHandler& onCard);
  // The end of the input: a card that is never ended is an error.
  void finish(const CardHandler& onCard);

 private:
  struct Property;
  void takeLine(std::string_view line, const CardHandler& onCard);
  void takeLogicalLine(const CardHandler& onCard);
  void takeProperty(const Property& property, const CardHandler& onCard);
  std::string valueText(const Property& property, std::string_view raw) const;
  void endCard(const CardHandler& onCard);
  // Whether the property begun in `logical_` is one a label uses, once its
  // name is known.
  bool wanted() const;

  std::optional<std::string> encoding_;
  std::string fileName_;
  LineSplitter lines_;  // the physical lines
  std::string logical_;  // the content line being unfolded
  long logicalLine_ = 0;
  bool haveLogical_ = false;
  bool skipping_ = false;  // the content line is of a property no label uses
  bool sawColon_ = false;  // it has the ':' before its value
  bool softBreak_ = false;  // a quoted-printable line ends in '='
  long line_ = 0;           // physical lines taken
  bool bomChecked_ = false;

  // The card being read.
  int depth_ = 0;
  long cardLine_ = 0;
  std::string version_;
  std::string formattedName_;
  std::string structuredName_;
  std::string org_;
  struct Address {
    std::array<std::string, 7> parts;  // box, extended, street, locality, region, code, country
    int rank = 101;                    // PREF=1 first; 101 when not preferred
  };
  std::vector<Address> addresses_;
};

}  // namespace varnello
