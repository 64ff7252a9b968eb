#include "cli/record_check.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "storage/label_buffer.h"
#include "toolkit/core/cp850.h"

namespace varnello {

namespace {

constexpr std::size_t MaxCharacters = LabelBuffer::LineLength;

// The next code point of `text` from `pos`, or none when the bytes there are
// no well-formed UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t extra = 0;
  char32_t ch = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, ch = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, ch = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, ch = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + extra >= text.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<std::uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (next & 0x3F);
  }
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  pos += extra + 1;
  return ch;
}

std::string codePointName(char32_t ch) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
  return name;
}

std::string fieldName(std::size_t column, std::span<const std::string> header) {
  std::string name = "field " + std::to_string(column + 1);
  if (column < header.size() && !header[column].empty()) name += " (" + header[column] + ")";
  return name;
}

bool isControl(char32_t ch) { return ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0); }

// One field into its line; every problem of it goes into `problems`.
void convertField(std::string_view text, std::size_t column, const RecordCheckOptions& options,
                  std::string& line, std::vector<RecordProblem>& problems) {
  // Named only when there is something to say.
  const auto name = [&] { return fieldName(column, options.header); };
  line.clear();
  std::size_t characters = 0;
  std::optional<std::string> refusal;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::optional<char32_t> ch = nextCodePoint(text, pos);
    if (!ch) {
      problems.push_back({false, name() + " is not valid UTF-8"});
      return;
    }
    ++characters;
    // What is cut off is not printed, so it is not checked either.
    if (options.truncate && characters > MaxCharacters) continue;
    if (refusal) continue;
    if (*ch == '\n' || *ch == '\r') {
      refusal = name() + " holds a line break";
      continue;
    }
    if (isControl(*ch)) {
      refusal = name() + " holds the control character " + codePointName(*ch);
      continue;
    }
    const std::optional<std::uint8_t> byte = unicodeToCp850(*ch);
    if (byte && *byte >= 0x20 && *byte != 0x7F) {
      if (characters <= MaxCharacters) line += static_cast<char>(*byte);
      continue;
    }
    std::string shown;
    appendUtf8(shown, *ch);
    // The PC's glyphs for control bytes (a smiling face for 1) would reach the
    // printer as commands.
    refusal = name() + " holds '" + shown + "' (" + codePointName(*ch) +
              (byte ? "), which the printer takes as a control code"
                    : "), which code page 850 does not have");
  }
  if (refusal) problems.push_back({false, *refusal});
  if (characters > MaxCharacters) {
    const std::string counted = name() + " is " + std::to_string(characters) + " characters";
    if (options.truncate) {
      problems.push_back({true, counted + ", cut to " + std::to_string(MaxCharacters)});
    } else {
      problems.push_back({false, counted + " (at most " + std::to_string(MaxCharacters) + ")"});
    }
  }
}

}  // namespace

void checkRecord(std::span<const std::string> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, RecordLabel& label,
                 std::vector<RecordProblem>& problems) {
  problems.clear();
  label.lineCount = 0;
  if (selection.everyColumn()) {
    if (fields.size() > FieldSelection::MaxFields) {
      problems.push_back({false, std::to_string(fields.size()) +
                                     " fields (at most 5; --fields picks the ones to print)"});
      return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      convertField(fields[i], i, options, label.lines[i], problems);
    label.lineCount = fields.size();
    return;
  }
  const auto& columns = selection.columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::size_t column = columns[i];
    if (column >= fields.size()) {
      problems.push_back({false, "no " + fieldName(column, options.header) + " (the record has " +
                                     std::to_string(fields.size()) + ")"});
      label.lines[i].clear();
      continue;
    }
    convertField(fields[column], column, options, label.lines[i], problems);
  }
  label.lineCount = columns.size();
}

}  // namespace varnello
