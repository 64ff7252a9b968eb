#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnello {

// Draws the labels of a printer stream as a document for a printer that
// takes documents: the sheets of a stock of sheets, as a PDF. The document
// target is handed one by the program, so that devices know nothing of
// drawing.
class StreamDocument {
 public:
  virtual ~StreamDocument() = default;
  // Reads the stream from `fd`, at its start, to its end, and draws into
  // `path` its labels from `fromLabel` on; `printStarts` says where each
  // print of the stream begins, by its first label, each on fresh sheets.
  // Returns how many labels the stream holds. Throws Error with a printer's
  // number when the document cannot be made.
  virtual std::int64_t draw(int fd, const std::vector<std::int64_t>& printStarts,
                            std::int64_t fromLabel, const std::string& path) = 0;
  // The document's MIME type, as a print server takes it.
  virtual std::string format() const = 0;
};

}  // namespace varnello
