#pragma once

#include <string>

#include "storage/label_buffer.h"
#include "toolkit/devices/text_file.h"

namespace varnello {

// A label file: ten records of a line's 40 bytes and CR LF, 420 bytes, with no
// header and no end-of-file mark. Names are taken in the current directory;
// failures throw Error with the file error number, and no file stays open.

// Creates or replaces the file with lines 1 to 10. The old file stays as it
// was until the new one is complete.
void WriteLabelFile(const LabelBuffer& buffer, const std::string& name);

// Reads up to ten text lines into lines 1 to 10 by the store rule; the rest of
// the file is not read, and lines after the last one read keep what they held
// (the caller blanks the buffer first). Only regular files are read (54 for a
// FIFO or a device); `stop` is called between blocks of a long file.
void ReadLabelFile(LabelBuffer& buffer, const std::string& name, StopCheck stop = {});
// The same for a file at any path, as named on a command line.
void ReadLabelFileAtPath(LabelBuffer& buffer, const std::string& path, StopCheck stop = {});

}  // namespace varnello
