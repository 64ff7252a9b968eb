#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnello {

// File names as the program holds them are code page 850, like all label text;
// on disk they are in the character set of the locale (LC_CTYPE), so that
// other programs show them as the user typed them.

// The bytes of a name on disk; none when a character has no place in the
// locale's character set.
std::optional<std::string> fileNameOnDisk(std::string_view name);

// The name a file on disk is shown and used by. A name that is not valid in the
// locale's character set (copied from an old disk) is taken as code page 850,
// byte for byte; none when a character has no byte in code page 850.
std::optional<std::string> fileNameShown(std::string_view diskName);

// Upper case of a code page 850 byte, accented letters included, as DOS
// compares file names.
std::uint8_t cp850Upper(std::uint8_t byte);

// Whether two code page 850 names differ at most in case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// The order of the file list: case ignored, and names that differ only in
// case in a fixed order between them.
bool fileNameBefore(std::string_view a, std::string_view b);

}  // namespace varnello
