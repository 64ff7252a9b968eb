#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/line_splitter.h"

namespace varnello {

// Splits tab-separated values as IANA's text/tab-separated-values defines
// them: every byte up to the next tab or line end is the field's, quotes
// included (there is no quoting); records end in LF or CR LF; lines that hold
// nothing are no records; a byte-order mark at the very start is passed
// over. Bytes come in any pieces; memory grows only with the longest line.
class TsvReader {
 public:
  void feed(std::string_view bytes, const CsvReader::RecordHandler& onRecord);
  // The last line may end without a line break.
  void finish(const CsvReader::RecordHandler& onRecord);

 private:
  void takeLine(std::string_view line, const CsvReader::RecordHandler& onRecord);

  LineSplitter lines_;
  std::vector<std::string_view> fields_;
  long line_ = 0;  // lines taken
  bool started_ = false;
};

}  // namespace varnello
