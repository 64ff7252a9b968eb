#pragma once

#include <span>
#include <string>
#include <string_view>

namespace varnello {

// A typographic mark that code page 850 lacks and its plain form, which the
// label prints instead: ’ as ', “ as ", – as -, … as ...
struct PlainForm {
  char32_t mark;
  std::string_view plain;
};

std::span<const PlainForm> plainForms();

// The text of a field as the label can print it: composed (Unicode NFC, so
// that an e followed by a combining acute is é) and each typographic mark in
// its plain form. Text that is not valid UTF-8 comes back as it is, for the
// check that refuses it.
std::string printableForm(std::string_view utf8);

// The marks and their plain forms, a line for each plain form, as `--help`
// lists them.
std::string plainFormsHelp();

}  // namespace varnello
