#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnello {

// One record of a merge file: its fields as they were written (quotes
// removed, doubled quotes made single, line breaks inside quotes kept), and
// the line of the file on which it starts, counting from 1.
struct CsvRecord {
  std::span<const std::string> fields;
  long line = 0;
};

// A quoting fault, after which the rest of the file cannot be split into
// records with any confidence.
class CsvSyntaxError : public std::runtime_error {
 public:
  CsvSyntaxError(long line, const std::string& what) : std::runtime_error(what), line_(line) {}
  long line() const { return line_; }

 private:
  long line_;
};

// Splits comma- or tab-separated values into records, as RFC 4180 defines
// them: fields in double quotes may hold the separator, doubled quotes and
// line breaks; records end in CR LF or LF; blanks are part of a field. A
// byte-order mark at the very start is passed over, and lines that hold
// nothing are no records. Bytes come in any pieces; memory does not grow with
// the file, only with its longest record.
class CsvReader {
 public:
  enum class Separator { Comma, Tab };
  using RecordHandler = std::function<void(const CsvRecord&)>;

  explicit CsvReader(Separator separator);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Hands every record completed by `bytes` to `onRecord`; throws
  // CsvSyntaxError on a quote where none may stand.
  void feed(std::string_view bytes, const RecordHandler& onRecord);
  // The end of the input: the last record may end without a line break; a
  // quoted field that is never closed is a CsvSyntaxError.
  void finish(const RecordHandler& onRecord);

 private:
  struct Parser;
  void feedSegment(std::string_view segment, const RecordHandler& onRecord);
  void deliver(const RecordHandler& onRecord);
  static void onField(void* bytes, std::size_t length, void* self);
  static void onRecordEnd(int terminator, void* self);

  std::unique_ptr<Parser> parser_;
  // Fields of the record being read; strings are kept for reuse.
  std::vector<std::string> fields_;
  std::size_t fieldCount_ = 0;
  // Records completed by the last piece, handed on once the parser returns
  // (an exception must not cross the C library).
  std::vector<std::vector<std::string>> done_;
  std::vector<long> doneLines_;
  std::size_t doneCount_ = 0;
  std::string bomPrefix_;
  bool bomSettled_ = false;
  long line_ = 1;  // the line the next byte belongs to
  long recordLine_ = 1;
  bool atRowStart_ = true;
};

}  // namespace varnello
