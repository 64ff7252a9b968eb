#pragma once

#include <cstddef>
#include <cstdint>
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
// the line of the file on which it starts, counting from 1. The fields are
// only valid during the call that hands the record over.
struct CsvRecord {
  std::span<const std::string_view> fields;
  long line = 0;
  // Known to hold nothing but printable ASCII (32 to 126) in its fields;
  // false says nothing.
  bool printableAscii = false;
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
//
// libcsv is the parser. A plain line (every field unquoted, or quoted with no
// doubled quote inside, the whole record on one line and within one piece),
// which is most of any address list, is split by a scan of our own where
// libcsv stands at the start of a record; libcsv reads every other line.
class CsvReader {
 public:
  enum class Separator { Comma, Tab };
  // Off: libcsv reads every line (the reference the scan is held against).
  // On: the scan looks at as many bytes at once as this processor can; the
  // others name how many (one, sixteen, thirty-two), so that each can be
  // held against libcsv where the processor runs it (see scanRuns).
  enum class PlainLineScan { On, Off, Bytewise, Sse2, Avx2 };
  using RecordHandler = std::function<void(const CsvRecord&)>;

  // Throws std::invalid_argument for a scan this processor does not run.
  explicit CsvReader(Separator separator, PlainLineScan scan = PlainLineScan::On);
  // Any separator byte but a quote, CR or LF.
  explicit CsvReader(char separator, PlainLineScan scan = PlainLineScan::On);
  static bool scanRuns(PlainLineScan scan);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Hands every record completed by `bytes` to `onRecord`; throws
  // CsvSyntaxError on a quote where none may stand.
  void feed(std::string_view bytes, const RecordHandler& onRecord);
  // The end of the input: the last record may end without a line break; a
  // quoted field that is never closed is a CsvSyntaxError.
  void finish(const RecordHandler& onRecord);

  // From now on a record that is known to be printable ASCII, with at most
  // `mostFields` fields of at most `longestField` bytes each, is only counted,
  // not handed over: what a check that passes such records does not need.
  void countQuietRecords(std::size_t mostFields, std::size_t longestField);
  std::uint64_t quietRecords() const { return quietCount_; }

 private:
  struct Parser;
  // Takes the plain lines at the front of `bytes`, and the line breaks
  // between them; returns how many bytes it took.
  std::size_t scanPlainLines(std::string_view bytes, const RecordHandler& onRecord);
  void feedSegment(std::string_view segment, const RecordHandler& onRecord);
  void deliver(const RecordHandler& onRecord);
  static void onField(void* bytes, std::size_t length, void* self);
  static void onRecordEnd(int terminator, void* self);

  std::unique_ptr<Parser> parser_;
  char separator_;
  PlainLineScan scan_;  // Off or a width
  // The fields libcsv gave for the record being read, end to end, and where
  // each ends; a record libcsv completed waits in them until the parser
  // returns (an exception must not cross the C library).
  std::string parsedBytes_;
  std::vector<std::size_t> parsedEnds_;
  bool parsedRecord_ = false;
  // The fields handed over, kept for reuse.
  std::vector<std::string_view> fields_;
  std::string bomPrefix_;
  bool bomSettled_ = false;
  long line_ = 1;  // the line the next byte belongs to
  bool quiet_ = false;
  std::size_t quietFields_ = 0;
  std::size_t quietLength_ = 0;
  std::uint64_t quietCount_ = 0;
  long recordLine_ = 1;
  // Whether libcsv stands at the start of a record.
  bool atRowStart_ = true;
};

}  // namespace varnello
