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
// the line of the file on which it starts, counting from 1. The fields are
// only valid during the call that hands the record over.
struct CsvRecord {
  std::span<const std::string_view> fields;
  long line = 0;
  // Whether its fields hold nothing but printable ASCII (32 to 126).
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
// them, with libcsv: fields in double quotes may hold the separator, doubled
// quotes and line breaks; records end in CR LF, LF or CR; blanks are part of
// a field. A byte-order mark at the very start is passed over, and lines that
// hold nothing are no records. Bytes come in any pieces; memory does not grow
// with the file, only with its longest record, which may hold at most
// MaxRecordBytes: no label is made of more, and a longer one (a quote never
// closed in a large export, a file that is no text) is a CsvSyntaxError.
class CsvReader {
 public:
  enum class Separator { Comma, Tab };
  using RecordHandler = std::function<void(const CsvRecord&)>;
  static constexpr std::size_t MaxRecordBytes = 1024 * 1024;

  explicit CsvReader(Separator separator);
  // Any separator byte but a quote, CR or LF.
  explicit CsvReader(char separator);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Hands every record completed by `bytes` to `onRecord`, in order; throws
  // CsvSyntaxError on a quote where none may stand, after the records before
  // it.
  void feed(std::string_view bytes, const RecordHandler& onRecord);
  // The end of the input: the last record may end without a line break; a
  // quoted field that is never closed is a CsvSyntaxError.
  void finish(const RecordHandler& onRecord);

 private:
  struct Parser;
  // A record libcsv completed, waiting until the parser returns (an
  // exception must not cross the C library): its fields are `fieldCount`
  // entries of fieldEnds_ from `firstField`.
  struct Parsed {
    std::size_t firstField = 0;
    std::size_t fieldCount = 0;
    long line = 0;
    bool printableAscii = true;
  };
  void parse(std::string_view bytes, const RecordHandler& onRecord);
  void deliver(const RecordHandler& onRecord);
  // What a callback could not keep, told once libcsv has returned.
  void throwIfOverrun() const;
  static void onField(void* bytes, std::size_t length, void* self);
  static void onLineEnd(int terminator, void* self);

  std::unique_ptr<Parser> parser_;
  // The fields of the records completed in this parse and of the one under
  // way, end to end, and where each ends.
  std::string fieldBytes_;
  std::vector<std::size_t> fieldEnds_;
  std::vector<Parsed> parsed_;
  // The record under way: where its fields begin in fieldEnds_, its line.
  Parsed current_;
  // The fields handed over, kept for reuse.
  std::vector<std::string_view> fields_;
  std::string bomPrefix_;
  bool bomSettled_ = false;
  long line_ = 1;  // the line of the byte libcsv reads next, as its callbacks tell
  // A record too long to keep, or no memory for it: the callbacks keep
  // nothing more.
  bool overrun_ = false;
  bool outOfMemory_ = false;
};

}  // namespace varnello
