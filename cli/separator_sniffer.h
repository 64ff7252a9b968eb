#pragma once

#include <string>
#include <string_view>

#include "cli/merge_file_error.h"

namespace varnello {

// The separator of a CSV file, found from its first records (`sample`, the
// start of the file as UTF-8; `whole` when it is all of it): comma,
// semicolon, tab or '|'. Each is tried as the reader reads (quotes and all)
// on up to the first 50 records; one that meets a quote where none may stand
// is out. Of the others, the one whose most common number of fields is above
// one and holds for the most records is the separator. A file that two of
// them read with as many records of their numbers, or where the one chosen
// leaves a record whole that another splits, is refused with both readings
// of that record (MergeFileError naming `fileName`). A file that none splits
// has one column; comma is as good as any.
char sniffSeparator(std::string_view sample, bool whole, const std::string& fileName);

// How messages name a separator: ',' ';' '|' or tab.
std::string separatorName(char separator);

}  // namespace varnello
