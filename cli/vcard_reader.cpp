/*
 * Turns the bytes of a contact file into cards. Physical lines pass through takeLine, which joins
 * folded and soft-broken ones in `logical_`; takeLogicalLine splits the joined line into name,
 * parameters and value, and takeProperty stores what the open card needs until endCard hands it
 * on. A joined line is processed only when the next one begins or the input ends, so finish must
 * follow the last feed. `depth_` tells whether the reader is outside a card, in one, or in a card
 * nested within it.
 */
#include "cli/vcard_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "cli/encoding_converter.h"

namespace varnello {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Quoted-printable: =XX is a byte; a lone '=' or a bad pair stays as it is,
// as readers of mail do.
std::string fromQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // =C3 gives 12 * 16 + 3 = 195. When the pair is bad only the '=' is consumed, so ==41 gives
    // =A.
    if (text[i] == '=' && i + 2 < text.size()) {
      const int high = hexDigit(text[i + 1]);
      const int low = hexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Base64, blanks and padding passed over.
std::string fromBase64(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int digit = base64Digit(c);
    if (digit < 0) continue;
    // Padding adds no bits: in TQ== the digits 19 and 16 make 1232, whose top 8 of 12 bits are 77,
    // the letter M, and the 4 bits left over are dropped.
    bits = (bits << 6) | static_cast<std::uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// Splits at each `separator` that no backslash escapes; the escapes stay.
std::vector<std::string_view> splitUnescaped(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The character after a backslash is skipped unseen, so a\;b;c gives a\;b and c; a backslash
    // at the end just ends the loop.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest is pushed even when empty, so there is at least one part and callers may use the
  // first.
  parts.push_back(text.substr(start));
  return parts;
}

// The text of an escaped value: \n and \N a line break, \\ \, \; themselves;
// vCard 2.1 escapes only the semicolon.
std::string unescaped(std::string_view text, bool version21) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == ';') {
      out += ';';
    } else if (version21) {
      // Only the backslash is written; the character after it is read on the next pass, so a 2.1
      // value C:\new stays as it is.
      out += '\\';
      continue;
    } else if (next == 'n' || next == 'N') {
      out += '\n';
    } else if (next == '\\' || next == ',') {
      out += next;
    } else {
      out += '\\';
      continue;
    }
    ++i;
  }
  return out;
}

// A structured value's component: its list values (separated by commas in
// 3.0 and 4.0) joined by `joiner`.
std::string component(std::string_view raw, bool version21, std::string_view joiner) {
  // In 2.1 a comma is plain text, so the value is not split.
  if (version21) return unescaped(raw, true);
  std::string out;
  // Splitting comes before unescaping, otherwise an escaped comma would divide an item: Flat 1\,
  // Rear,Mill House gives two items.
  for (const std::string_view item : splitUnescaped(raw, ',')) {
    const std::string text = unescaped(item, false);
    if (text.empty()) continue;
    if (!out.empty()) out += joiner;
    out += text;
  }
  return out;
}

void addLine(std::string& block, std::string_view text) {
  // A component may hold line breaks of its own (an escaped \n): each of its
  // lines is a line of the block, and lines that hold nothing but blanks are
  // left out.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t") != std::string_view::npos) {
      if (!block.empty()) block += '\n';
      block += line;
    }
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

std::string joinWords(std::initializer_list<const std::string*> words) {
  std::string out;
  for (const std::string* word : words) {
    if (word->empty()) continue;
    if (!out.empty()) out += ' ';
    out += *word;
  }
  return out;
}

}  // namespace

// One property during the call that handles it. `value` points into `logical_`, so a Property must
// not be kept past the next change to that string. A lower `pref` is better, and 101 sorts after
// each rank the PREF parameter can give.
struct VCardReader::Property {
  std::string name;  // upper case, without its group
  std::vector<std::string> types;  // upper case
  std::string encoding;            // upper case: QUOTED-PRINTABLE, B, BASE64, ...
  std::string charset;
  int pref = 101;
  std::string_view value;
};

VCardReader::VCardReader(std::optional<std::string> encoding, std::string fileName)
    : encoding_(std::move(encoding)), fileName_(std::move(fileName)) {}

void VCardReader::feed(std::string_view bytes, const CardHandler& onCard) {
  lines_.feed(bytes, [&](std::string_view line) { takeLine(line, onCard); });
}

void VCardReader::finish(const CardHandler& onCard) {
  lines_.finish([&](std::string_view line) { takeLine(line, onCard); });
  // The last property is still pending in `logical_`; it must be taken before the depth is tested,
  // or a file that ends in END:VCARD would look unended.
  takeLogicalLine(onCard);
  if (depth_ > 0)
    throw VCardSyntaxError(cardLine_, "a card that is never ended (no END:VCARD after its "
                                      "BEGIN:VCARD)");
}

bool VCardReader::wanted() const {
  // The name: what comes before the first ';' or ':', less a group.
  const std::size_t end = logical_.find_first_of(";:");
  // Without either mark `end` is npos and the whole line is the name. item1.ADR;TYPE=home: gives
  // ADR.
  std::string_view name = std::string_view(logical_).substr(0, end);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
    name.remove_prefix(dot + 1);
  for (const std::string_view used : {"BEGIN", "END", "VERSION", "FN", "N", "ORG", "ADR"})
    if (sameWord(name, used)) return true;
  return false;
}

// Handles one physical line: it either continues the pending logical line or closes it and may
// start another.
void VCardReader::takeLine(std::string_view line, const CardHandler& onCard) {
  ++line_;
  if (!bomChecked_) {
    bomChecked_ = true;
    if (line.starts_with(ByteOrderMark)) line.remove_prefix(ByteOrderMark.size());
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The soft break is tested before the fold, as the line after one may begin with a blank that
  // belongs to the text.
  if (haveLogical_ && softBreak_) {
    // A quoted-printable soft line break: the '=' and the line end go.
    if (!skipping_) {
      logical_.pop_back();
      logical_.append(line);
    }
    // The continuation may itself end in '=', which keeps the run going; this is tracked for
    // skipped properties too, so that their text is not taken for new properties.
    softBreak_ = !line.empty() && line.back() == '=';
    return;
  }
  if (haveLogical_ && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    // A folded line; vCard 2.1 folds at blanks and keeps them.
    if (!skipping_) {
      // After Main, a line of one blank and Street gives Main Street in 2.1 and MainStreet
      // otherwise. `version_` is known here only if VERSION came earlier in the card.
      logical_.append(version_ == "2.1" ? line : line.substr(1));
    } else if (line.find(':') != std::string_view::npos) {
      // A skipped property gathers no more text, but its ':' may come on a folded line, and
      // takeLogicalLine needs to know of it.
      sawColon_ = true;
    }
    return;
  }
  // This line starts a new property or is blank, so the pending one is complete; it must be taken
  // before `logical_` is overwritten.
  takeLogicalLine(onCard);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
  logical_.assign(line);
  logicalLine_ = line_;
  haveLogical_ = true;
  skipping_ = !wanted();
  // Whether the value is quoted-printable, for a soft break at its end: the
  // parameters say so in any version's spelling.
  const std::size_t colon = logical_.find(':');
  sawColon_ = colon != std::string::npos;
  const std::string head = upperCase(std::string_view(logical_).substr(0, colon));
  softBreak_ = colon != std::string::npos && head.find("QUOTED-PRINTABLE") != std::string::npos &&
               logical_.back() == '=';
  // Of a property no label uses only the name is kept.
  if (skipping_ && colon != std::string::npos) logical_.resize(colon);
}

void VCardReader::takeLogicalLine(const CardHandler& onCard) {
  if (!haveLogical_) return;
  haveLogical_ = false;
  softBreak_ = false;
  if (skipping_) {
    // Outside a card, a skipped line without a ':' is passed over; inside one it is an error.
    if (!sawColon_ && depth_ > 0)
      throw VCardSyntaxError(logicalLine_, "a line that is no property (NAME:VALUE)");
    return;
  }
  Property property;
  const std::string_view line = logical_;
  // The value begins at the first ':' outside a quoted parameter value.
  std::size_t colon = std::string_view::npos;
  // In ADR;LABEL="a:b":;;x the colon within the quotes is passed over and the value is ;;x.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos)
    throw VCardSyntaxError(logicalLine_, "a line that is no property (NAME:VALUE)");
  property.value = line.substr(colon + 1);
  std::vector<std::string_view> head;
  {
    std::size_t start = 0;
    quoted = false;
    // The loop runs up to and including the colon, which closes the last piece: ADR;TYPE=home:
    // gives ADR and TYPE=home.
    for (std::size_t i = 0; i <= colon; ++i) {
      if (i < colon && line[i] == '"') quoted = !quoted;
      if (i == colon || (line[i] == ';' && !quoted)) {
        head.push_back(line.substr(start, i - start));
        start = i + 1;
      }
    }
  }
  std::string_view name = head.front();
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
    name.remove_prefix(dot + 1);
  property.name = upperCase(name);
  for (std::size_t i = 1; i < head.size(); ++i) {
    const std::string_view parameter = head[i];
    const std::size_t equals = parameter.find('=');
    const std::string key = upperCase(parameter.substr(0, equals));
    std::vector<std::string> values;
    if (equals == std::string_view::npos) {
      values.push_back(key);
    } else {
      for (std::string_view value : splitUnescaped(parameter.substr(equals + 1), ',')) {
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
          value = value.substr(1, value.size() - 2);
        values.push_back(upperCase(value));
      }
    }
    if (equals == std::string_view::npos) {
      // vCard 2.1 names a parameter by its value alone.
      if (key == "QUOTED-PRINTABLE" || key == "BASE64" || key == "8BIT" || key == "7BIT") {
        property.encoding = key;
      } else if (key == "PREF") {
        property.pref = 1;
      } else {
        property.types.push_back(key);
      }
    } else if (key == "ENCODING" && !values.empty()) {
      property.encoding = values.front();
    } else if (key == "CHARSET" && !values.empty()) {
      // Taken from the parameter itself, since `values` holds it in upper case.
      property.charset = std::string(parameter.substr(equals + 1));
    } else if (key == "TYPE") {
      for (const std::string& value : values) {
        if (value == "PREF") property.pref = std::min(property.pref, 1);
        property.types.push_back(value);
      }
    } else if (key == "PREF" && !values.empty()) {
      int rank = 0;
      const std::string& value = values.front();
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rank);
      // The whole value must be a number from 1 to 100; anything else, such as 1x or 0, leaves the
      // rank alone. The lowest rank given wins.
      if (error == std::errc() && end == value.data() + value.size() && rank >= 1 && rank <= 100)
        property.pref = std::min(property.pref, rank);
    }
  }
  takeProperty(property, onCard);
}

// Undoes the transfer encoding first and the charset second, since the encoded form carries bytes
// of that charset. A property's own CHARSET wins over `encoding_`, and UTF-8 is assumed when
// neither is given.
std::string VCardReader::valueText(const Property& property, std::string_view raw) const {
  std::string bytes;
  if (property.encoding == "QUOTED-PRINTABLE") {
    bytes = fromQuotedPrintable(raw);
  } else if (property.encoding == "B" || property.encoding == "BASE64") {
    bytes = fromBase64(raw);
  } else {
    bytes.assign(raw);
  }
  const std::string where = fileName_ + ":" + std::to_string(logicalLine_) + ": ";
  if (!property.charset.empty()) {
    std::optional<std::string> text = convertToUtf8(bytes, property.charset);
    if (!text)
      throw EncodingError(where + property.name + " is not text of its CHARSET " +
                          property.charset);
    return *text;
  }
  if (encoding_) {
    std::optional<std::string> text = convertToUtf8(bytes, *encoding_);
    if (!text) throw EncodingError(where + property.name + " is not text of " + *encoding_);
    return *text;
  }
  // Converting UTF-8 to itself serves as a check; the result is dropped and the bytes are returned
  // as they were.
  if (!convertToUtf8(bytes, "UTF-8"))
    throw EncodingError(fileName_ +
                        " is not UTF-8; it looks like Windows-1252: use --encoding cp1252");
  return bytes;
}

void VCardReader::takeProperty(const Property& property, const CardHandler& onCard) {
  const auto valueIs = [&](std::string_view word) {
    std::string_view value = property.value;
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return sameWord(value, word);
  };
  if (property.name == "BEGIN" && valueIs("VCARD")) {
    // Only the outermost BEGIN clears the fields, so a nested card leaves what its parent has
    // gathered.
    if (depth_++ == 0) {
      cardLine_ = logicalLine_;
      version_.clear();
      formattedName_.clear();
      structuredName_.clear();
      org_.clear();
      addresses_.clear();
    }
    return;
  }
  if (property.name == "END" && valueIs("VCARD")) {
    if (depth_ == 0) throw VCardSyntaxError(logicalLine_, "END:VCARD without its BEGIN:VCARD");
    if (--depth_ == 0) endCard(onCard);
    return;
  }
  // Outside a card, and inside one within a card, nothing is taken.
  if (depth_ != 1) return;
  const bool version21 = version_ == "2.1";
  if (property.name == "VERSION") {
    version_ = std::string(property.value);
    while (!version_.empty() && version_.back() == ' ') version_.pop_back();
    return;
  }
  if (property.name == "FN") {
    // The first FN with text wins; a later one counts only while the name is empty.
    if (formattedName_.empty()) formattedName_ = unescaped(valueText(property, property.value), version21);
    return;
  }
  const std::string text = valueText(property, property.value);
  // The parts are views into `text`, which must live as long as they do.
  const std::vector<std::string_view> parts = splitUnescaped(text, ';');
  const auto part = [&](std::size_t i, std::string_view joiner) {
    return i < parts.size() ? component(parts[i], version21, joiner) : std::string();
  };
  if (property.name == "N") {
    if (!structuredName_.empty()) return;
    // family; given; additional; prefixes; suffixes
    const std::string family = part(0, " "), given = part(1, " "), additional = part(2, " "),
                      prefix = part(3, " "), suffix = part(4, " ");
    // The value starts with the family name but is joined in reading order: Doe;Jane;;Dr. gives
    // Dr. Jane Doe.
    structuredName_ = joinWords({&prefix, &given, &additional, &family, &suffix});
  } else if (property.name == "ORG") {
    if (!org_.empty()) return;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string unit = part(i, ", ");
      if (unit.empty()) continue;
      if (!org_.empty()) org_ += ", ";
      org_ += unit;
    }
  } else if (property.name == "ADR") {
    Address address;
    // Street values go on lines of their own, the other lists on one line with commas.
    for (std::size_t i = 0; i < address.parts.size(); ++i)
      address.parts[i] = part(i, i == 2 ? "\n" : ", ");
    address.rank = property.pref;
    addresses_.push_back(std::move(address));
  }
}

void VCardReader::endCard(const CardHandler& onCard) {
  VCard card;
  card.line = cardLine_;
  card.fields[VCard::Name] = !formattedName_.empty() ? formattedName_ : structuredName_;
  card.fields[VCard::Org] = org_;
  // min_element returns the first of equals, so among addresses of one rank the earliest in the
  // card is chosen.
  const auto chosen = std::min_element(
      addresses_.begin(), addresses_.end(),
      [](const Address& a, const Address& b) { return a.rank < b.rank; });
  if (chosen != addresses_.end()) {
    const auto& [box, extended, street, locality, region, code, country] = chosen->parts;
    std::string streetLines;
    for (const std::string* line : {&street, &extended, &box}) {
      std::size_t start = 0;
      for (;;) {
        const std::size_t end = line->find('\n', start);
        addLine(streetLines, line->substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    card.fields[VCard::Street] = streetLines;
    card.fields[VCard::Locality] = locality;
    card.fields[VCard::Region] = region;
    card.fields[VCard::Code] = code;
    card.fields[VCard::Country] = country;
    std::string block = streetLines;
    // An empty region leaves Leeds LS1 on one line, and if all three are empty addLine adds
    // nothing.
    addLine(block, joinWords({&locality, &region, &code}));
    addLine(block, country);
    card.fields[VCard::Address] = block;
  }
  onCard(card);
}

}  // namespace varnello
