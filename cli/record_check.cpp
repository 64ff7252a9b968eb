#include "cli/record_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "cli/label_characters.h"
#include "storage/label_buffer.h"
#include "toolkit/core/cp850.h"
#include "toolkit/core/utf8.h"

namespace varnello {

namespace {

constexpr std::size_t MaxCharacters = LabelBuffer::LineLength;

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

// How a report names a line of a field, made only when there is something
// to say: "field 2 (street)", or "field 2 (street) line 3" in a field of
// several lines.
struct FieldName {
  std::size_t column;
  std::span<const std::string> header;
  std::size_t line;  // from 1; 0 in a field of one line
  std::string operator()() const {
    std::string text = fieldName(column, header);
    if (line > 0) text += " line " + std::to_string(line);
    return text;
  }
};

// Whether every byte is printable ASCII (32 to 126), eight at a time: a
// byte below 32 borrows into its top bit, one above 126 carries into it or
// has it set.
bool printableAscii(std::string_view text) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t Tops = 0x8080808080808080u;
  const auto outside = [](std::uint64_t word) {
    return ((word - 0x20 * Ones) & ~word & Tops) | (((word + Ones) | word) & Tops);
  };
  const std::size_t size = text.size();
  if (size < 8) {
    for (const char c : text)
      if (c < 0x20 || c >= 0x7F) return false;
    return true;
  }
  std::uint64_t found = 0;
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    found |= outside(word);
  }
  std::memcpy(&word, text.data() + size - 8, 8);
  return (found | outside(word)) == 0;
}

bool isControl(char32_t ch) { return ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0); }

// A field that is not printable ASCII of at most 40 characters.
[[gnu::noinline]] void convertOtherField(std::string_view field, const FieldName& fieldName,
                                         const RecordCheckOptions& options, std::string* into,
                                         std::vector<RecordProblem>& problems) {
  // Composed, with typographic marks in their plain forms, before the code
  // page is asked; what is left outside it is refused below.
  const std::string printable = printableForm(field);
  const std::string_view text = printable;
  // Named only when there is something to say.
  const auto name = [&] { return fieldName(); };
  std::string scratch;
  std::string& line = into != nullptr ? *into : scratch;
  line.clear();
  std::size_t characters = 0;
  std::optional<std::string> refusal;
  std::string refusalKind;
  Utf8Decoder decoder;
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    if (!decoder.pending()) {
      // A run of printable ASCII, most of any address, is its own code page
      // 850 bytes.
      std::size_t end = pos;
      while (end < text.size() && text[end] >= 0x20 && text[end] < 0x7F) ++end;
      if (end > pos) {
        if (!refusal && characters < MaxCharacters)
          line.append(text.data() + pos, std::min(end - pos, MaxCharacters - characters));
        characters += end - pos;
        pos = end - 1;
        continue;
      }
    }
    // The end of the field must not cut a character short.
    const Utf8Decoder::Result result =
        pos < text.size()
            ? decoder.feed(static_cast<std::uint8_t>(text[pos]))
            : (decoder.pending() ? Utf8Decoder::Result::Broken : Utf8Decoder::Result::Pending);
    if (result == Utf8Decoder::Result::Pending) continue;
    if (result != Utf8Decoder::Result::Char) {
      problems.push_back({false, name() + " is not valid UTF-8", name() + " is not valid UTF-8"});
      return;
    }
    const char32_t ch = decoder.ch();
    ++characters;
    // What is cut off is not printed, so it is not checked either.
    if (options.truncate && characters > MaxCharacters) continue;
    if (refusal) continue;
    if (isControl(ch)) {
      refusal = name() + " holds the control character " + codePointName(ch);
      refusalKind = name() + " holds a control character";
      continue;
    }
    const std::optional<std::uint8_t> byte = unicodeToCp850(ch);
    if (byte && *byte >= 0x20 && *byte != 0x7F) {
      if (characters <= MaxCharacters) line += static_cast<char>(*byte);
      continue;
    }
    std::string shown;
    appendUtf8(shown, ch);
    // The PC's glyphs for control bytes (a smiling face for 1) would reach the
    // printer as commands.
    refusal = name() + " holds '" + shown + "' (" + codePointName(ch) +
              (byte ? "), which the printer takes as a control code"
                    : "), which code page 850 does not have");
    refusalKind = name() + (byte ? " holds a character the printer takes as a control code"
                                 : " holds a character code page 850 does not have");
  }
  if (refusal) problems.push_back({false, *refusal, refusalKind});
  if (characters > MaxCharacters) {
    const std::string counted = name() + " is " + std::to_string(characters) + " characters";
    if (options.truncate) {
      problems.push_back(
          {true, counted + ", cut to " + std::to_string(MaxCharacters), name() + " is cut"});
    } else {
      problems.push_back({false, counted + " (at most " + std::to_string(MaxCharacters) + ")",
                          name() + " is too long"});
    }
  }
}

// One line of a field into its label line, unless there is none to fill;
// every problem of it goes into `problems`.
void convertLine(std::string_view text, const FieldName& name, const RecordCheckOptions& options,
                 std::string* into, std::vector<RecordProblem>& problems) {
  // Most lines: nothing to convert and nothing to say.
  if (text.size() <= MaxCharacters && printableAscii(text)) {
    if (into != nullptr) into->assign(text);
    return;
  }
  convertOtherField(text, name, options, into, problems);
}

bool isBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// The next line of `field` from `start` (CR LF, LF or CR ends it); `start`
// moves past its end, or to npos after the last.
std::size_t lineBreakFrom(std::string_view field, std::size_t start) {
  for (std::size_t i = start; i < field.size(); ++i)
    if (field[i] == '\r' || field[i] == '\n') return i;
  return std::string_view::npos;
}

std::string_view nextLine(std::string_view field, std::size_t& start) {
  const std::size_t end = lineBreakFrom(field, start);
  const std::string_view line = field.substr(start, end == std::string_view::npos ? end : end - start);
  if (end == std::string_view::npos) {
    start = std::string_view::npos;
  } else {
    start = end + (field[end] == '\r' && end + 1 < field.size() && field[end + 1] == '\n' ? 2 : 1);
  }
  return line;
}


// Fills `label` when there is one.
void check(std::span<const std::string_view> fields, const FieldSelection& selection,
           const RecordCheckOptions& options, RecordLabel* label,
           std::vector<RecordProblem>& problems) {
  problems.clear();
  std::size_t lines = 0;  // label lines the record fills, also past the fifth
  std::string scratch;
  const auto takeField = [&](std::string_view field, std::size_t column) {
    std::size_t start = 0;
    std::size_t lineOfField = 0;
    const bool several = lineBreakFrom(field, 0) != std::string_view::npos;
    while (start != std::string_view::npos) {
      const std::string_view line = nextLine(field, start);
      ++lineOfField;
      if (!options.keepBlankLines && isBlank(line)) continue;
      const FieldName name{column, options.header, several ? lineOfField : 0};
      std::string* into = label == nullptr ? nullptr
                          : lines < FieldSelection::MaxFields ? &label->lines[lines]
                                                              : &scratch;
      convertLine(line, name, options, into, problems);
      ++lines;
    }
  };
  if (selection.everyColumn()) {
    for (std::size_t i = 0; i < fields.size(); ++i) takeField(fields[i], i);
  } else {
    for (const std::size_t column : selection.columns()) {
      if (column < fields.size()) {
        takeField(fields[column], column);
        continue;
      }
      problems.push_back({true,
                          "no " + fieldName(column, options.header) + " (the record has " +
                              std::to_string(fields.size()) + "): a blank line",
                          "no " + fieldName(column, options.header)});
      if (options.keepBlankLines) {
        if (label != nullptr && lines < FieldSelection::MaxFields) label->lines[lines].clear();
        ++lines;
      }
    }
  }
  if (lines > FieldSelection::MaxFields) {
    const bool pick = selection.everyColumn() && fields.size() > FieldSelection::MaxFields;
    problems.push_back({false,
                        "needs " + std::to_string(lines) + " lines (at most 5" +
                            (pick ? "; --fields picks the ones to print)" : ")"),
                        "more than 5 lines"});
  }
  if (label != nullptr) label->lineCount = std::min(lines, FieldSelection::MaxFields);
}

}  // namespace

void checkRecord(std::span<const std::string_view> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, RecordLabel& label,
                 std::vector<RecordProblem>& problems) {
  check(fields, selection, options, &label, problems);
}

void checkRecord(std::span<const std::string_view> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, std::vector<RecordProblem>& problems) {
  check(fields, selection, options, nullptr, problems);
}

void checkRecord(std::span<const std::string> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, RecordLabel& label,
                 std::vector<RecordProblem>& problems) {
  const std::vector<std::string_view> views(fields.begin(), fields.end());
  checkRecord(views, selection, options, label, problems);
}

}  // namespace varnello
