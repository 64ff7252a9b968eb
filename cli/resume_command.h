#pragma once

#include <span>
#include <string>
#include <string_view>

namespace varnello {

// A word as the shell reads it back unchanged: as it is when it holds only
// safe characters, else in single quotes.
std::string shellQuoted(std::string_view word);

// The command that goes on with label `next`, at its copy `copy`: the words
// of the command as it was run (the program first), with `--start-at next`
// (and `--start-copy copy` past the first copy) in place of any --start-at
// and --start-copy given, every word quoted for the shell.
std::string resumeCommand(std::span<const std::string> words, long next, long copy = 1);

}  // namespace varnello
