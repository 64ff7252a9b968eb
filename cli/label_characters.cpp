#include "cli/label_characters.h"

#include <unistr.h>
#include <uninorm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "toolkit/core/utf8.h"

namespace varnello {

namespace {

// Sorted by mark.
constexpr PlainForm Marks[] = {
    {U'\u02BC', "'"},  // modifier letter apostrophe
    {U'\u2002', " "},   {U'\u2003', " "},  {U'\u2004', " "},  {U'\u2005', " "},
    {U'\u2006', " "},   {U'\u2007', " "},  {U'\u2008', " "},  {U'\u2009', " "},
    {U'\u200A', " "},   // spaces of set widths
    {U'\u2010', "-"},   {U'\u2011', "-"},  {U'\u2012', "-"},  {U'\u2013', "-"},
    {U'\u2014', "-"},   {U'\u2015', "-"},  // hyphens and dashes
    {U'\u2018', "'"},   {U'\u2019', "'"},  {U'\u201A', "'"},  {U'\u201B', "'"},
    {U'\u201C', "\""},  {U'\u201D', "\""}, {U'\u201E', "\""}, {U'\u201F', "\""},
    {U'\u2026', "..."},
    {U'\u202F', " "},  // narrow no-break space, as French sets before : ; ! ?
    {U'\u2032', "'"},   {U'\u2033', "\""},  // prime, double prime
    {U'\u2039', "<"},   {U'\u203A', ">"},
    {U'\u2212', "-"},  // minus sign
};

const PlainForm* plainFormOf(char32_t ch) {
  const auto it = std::lower_bound(std::begin(Marks), std::end(Marks), ch,
                                   [](const PlainForm& f, char32_t c) { return f.mark < c; });
  return it != std::end(Marks) && it->mark == ch ? it : nullptr;
}

std::string composed(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  std::size_t length = 0;
  std::unique_ptr<std::uint8_t, decltype(&std::free)> nfc(
      ::u8_normalize(UNINORM_NFC, bytes, utf8.size(), nullptr, &length), &std::free);
  if (!nfc) return std::string(utf8);
  return std::string(reinterpret_cast<const char*>(nfc.get()), length);
}

}  // namespace

std::span<const PlainForm> plainForms() { return Marks; }

std::string printableForm(std::string_view utf8) {
  // Characters below U+0300 (ASCII, Latin-1, Latin Extended, most European
  // text) are composed already and compose with nothing before them; a mark
  // that would combine with one begins with a byte of 0xCC or above, as does
  // every typographic mark.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0xCC; }))
    return std::string(utf8);
  if (::u8_check(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()) != nullptr)
    return std::string(utf8);
  const std::string text = composed(utf8);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    const std::size_t start = i;
    const char32_t ch = decodeUtf8(text, i);
    if (const PlainForm* form = plainFormOf(ch)) {
      out += form->plain;
    } else {
      out.append(text, start, i - start);
    }
  }
  return out;
}

std::string plainFormsHelp() {
  // One line for the marks of each plain form: "  ’ ‘ ‚ ‛ ′ ʼ  as '".
  std::string out;
  for (const std::string_view plain : {"'", "\"", "-", "...", "<", ">"}) {
    std::string marks;
    for (const PlainForm& form : Marks) {
      if (form.plain != plain) continue;
      if (!marks.empty()) marks += ' ';
      appendUtf8(marks, form.mark);
    }
    out += "  " + marks + "  as " + std::string(plain) + "\n";
  }
  return out + "  spaces of other widths (U+2002 to U+200A, U+202F)  as a space\n";
}

}  // namespace varnello
