#pragma once

#include <string>

#include "storage/label_buffer.h"

namespace varnello {

// A label file: ten records of a line's 40 bytes and CR LF, 420 bytes, with no
// header and no end-of-file mark. Names are taken in the current directory;
// failures throw Error with the file error number, and no file stays open.

// Creates or replaces the file with lines 1 to 10. The old file stays as it
// was until the new one is complete.
void WriteLabelFile(const LabelBuffer& buffer, const std::string& name);

// Reads up to ten text lines into lines 1 to 10 by the store rule; the rest of
// the file is ignored, and lines after the last one read keep what they held
// (the caller blanks the buffer first).
void ReadLabelFile(LabelBuffer& buffer, const std::string& name);
// The same for a file at any path, as named on a command line.
void ReadLabelFileAtPath(LabelBuffer& buffer, const std::string& path);

}  // namespace varnello
