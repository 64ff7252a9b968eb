#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/encoding_converter.h"
#include "cli/tsv_reader.h"
#include "cli/vcard_reader.h"

namespace varnello {

// How the records of a merge file are written.
struct RecordFormat {
  enum class Kind { Csv, Tsv, VCard };
  Kind kind = Kind::Csv;
  // Of CSV: the separator given (--delimiter), else found from the file.
  std::optional<char> separator;
  // The file's encoding (--encoding), else UTF-8.
  std::optional<std::string> encoding;
};

// The records of a merge file of any kind, as UTF-8 fields: CSV (its
// separator found from the first records where none is given), TSV without
// quoting, or contact cards, each card a record of the columns of
// VCard::Columns after a first record that names them. Bytes come in any
// pieces.
//
// Throws CsvSyntaxError for a fault at a line (also a card's), and
// MergeFileError (EncodingError among them) for a file that cannot be read
// at all: one not of its encoding, or one whose separator reads it two ways.
class RecordReader {
 public:
  // Throws std::invalid_argument for an encoding iconv does not know.
  RecordReader(const RecordFormat& format, std::string fileName);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  void feed(std::string_view bytes, const CsvReader::RecordHandler& onRecord);
  void finish(const CsvReader::RecordHandler& onRecord);

  // The separator of CSV records, once known (given, or found from the
  // file), and whether it was found; 0 for the other kinds.
  char separator() const { return separator_; }
  bool separatorFound() const { return found_; }

 private:
  void feedText(std::string_view text, const CsvReader::RecordHandler& onRecord);
  void chooseSeparator(bool whole);
  void takeCard(const VCard& card, const CsvReader::RecordHandler& onRecord);

  RecordFormat format_;
  std::string fileName_;
  std::optional<EncodingConverter> converter_;
  std::unique_ptr<CsvReader> csv_;
  std::optional<TsvReader> tsv_;
  std::optional<VCardReader> vcard_;
  std::string sample_;  // text held until the separator is found
  char separator_ = 0;
  bool found_ = false;
  bool namesGiven_ = false;  // the cards' first record, their column names
  std::vector<std::string_view> cardFields_;
};

}  // namespace varnello
