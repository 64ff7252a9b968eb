/*
 * Rebuilds a command as one line of shell text that continues a print from a given label and copy.
 * A single pass over the words drops the old start options and quotes what is kept or added. The
 * new ones go in front of a `--`, or at the end without one.
 */
#include "cli/resume_command.h"

#include <algorithm>
#include <array>

namespace varnello {

namespace {

constexpr std::string_view StartAt = "--start-at";
constexpr std::string_view StartCopy = "--start-copy";
// The options of `print` that take the next word as their value, so that a
// value that happens to read "--start-at" is kept.
constexpr std::array<std::string_view, 9> TakeAValue = {
    "--copies", "--skip-before", "--skip-after", "--printer",     "--merge",
    "--fields", "--start-at",    "--preview",    "--start-copy"};

bool safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("@%+=:,./-_").find(c) != std::string_view::npos;
}

}  // namespace

std::string shellQuoted(std::string_view word) {
  // An empty word must become '' or the shell would lose it.
  if (!word.empty() && std::all_of(word.begin(), word.end(), safe)) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string resumeCommand(std::span<const std::string> words, long next, long copy) {
  std::string line;
  const auto add = [&line](std::string_view word) {
    if (!line.empty()) line += ' ';
    line += shellQuoted(word);
  };
  const auto addStart = [&] {
    add(StartAt);
    add(std::to_string(next));
    if (copy > 1) {
      add(StartCopy);
      add(std::to_string(copy));
    }
  };
  bool optionsEnded = false;
  bool added = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || i == 0) {
      add(word);
      continue;
    }
    if (word == "--") {
      // Options end here: the new ones go before the plain words.
      addStart();
      added = true;
      add(word);
      optionsEnded = true;
      continue;
    }
    if (word == StartAt || word == StartCopy) {
      // The value is a word of its own here and goes too; the `=` form below is a single word.
      ++i;
      continue;
    }
    if (word.starts_with(std::string(StartAt) + "=") ||
        word.starts_with(std::string(StartCopy) + "="))
      continue;
    add(word);
    // The value is copied unexamined: in `--merge --start-at` the second word is a file name and
    // stays.
    if (std::find(TakeAValue.begin(), TakeAValue.end(), word) != TakeAValue.end() &&
        i + 1 < words.size())
      add(words[++i]);
  }
  if (!added) addStart();
  return line;
}

}  // namespace varnello
