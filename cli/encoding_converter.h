#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/merge_file_error.h"

namespace varnello {

// A merge file whose bytes are not text of its encoding, said once for the
// file ("addresses.csv is not UTF-8; it looks like Windows-1252: use
// --encoding cp1252").
class EncodingError : public MergeFileError {
 public:
  using MergeFileError::MergeFileError;
};

// The bytes of a merge file as UTF-8, the text every later step reads.
//
// Without an encoding named the file must be UTF-8 (a UTF-8 byte-order mark
// stays for the reader, which passes it over) and passes through as it is,
// only checked; a file that begins with a UTF-16 byte-order mark is UTF-16,
// which no other text file begins with. A file that is not UTF-8 is refused
// at its first byte that is not, naming the encoding it looks like and the
// option that reads it. With an encoding named, the C library's iconv
// converts from it; a byte that is no character there is refused with its
// line.
class EncodingConverter {
 public:
  // `fileName` is how messages name the file. Throws std::invalid_argument
  // when iconv knows no encoding of that name. With `checkUtf8` false a file
  // without an encoding named or a UTF-16 mark passes as it is, unchecked
  // (contact cards, whose values say their own character sets).
  EncodingConverter(const std::optional<std::string>& encoding, std::string fileName,
                    bool checkUtf8 = true);
  ~EncodingConverter();
  EncodingConverter(const EncodingConverter&) = delete;
  EncodingConverter& operator=(const EncodingConverter&) = delete;

  // Whether iconv can convert from `encoding` to UTF-8.
  static bool knows(const std::string& encoding);
  // Whether `encoding` is one of UTF-16 or UTF-32, in which even the ASCII
  // of a file is not its bytes.
  static bool widensAscii(const std::string& encoding);

  // The UTF-8 of the next piece of the file, valid until the next call: the
  // piece itself where it is UTF-8 already. A character cut by the end of a
  // piece comes with the next one. Where the piece holds a fault, the text up
  // to the character it is in comes back, and raiseFault() throws it (as do
  // the calls after), so that what went before is read whole however the
  // pieces came.
  std::string_view convert(std::string_view piece);
  // Throws EncodingError for a fault found in a piece.
  void raiseFault() const;
  // The end of the file: the text of what was held back (the one byte of a
  // file of one byte), valid until the next call. Throws EncodingError for a
  // fault, or when the file ends inside a character.
  std::string_view finish();

 private:
  std::string_view checkedUtf8(std::string_view piece);
  std::string_view converted(std::string_view piece);
  void openIconv(const std::string& from);
  std::string notUtf8(std::string_view piece, std::size_t at) const;
  std::string noCharacter(std::string_view bytes) const;

  std::string fileName_;
  bool checkUtf8_ = true;
  std::string encodingName_;  // as the user gave it, for messages
  void* iconv_ = nullptr;     // an iconv_t once converting
  bool started_ = false;      // the first bytes have been looked at
  std::string head_;          // a first byte held to see whether a mark begins
  std::string carry_;         // the bytes of a character cut by a piece's end
  std::string out_;
  std::optional<std::string> fault_;
  // UTF-8 checking: the continuation bytes the character under way lacks,
  // and the bounds its next one must keep.
  int left_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
  long lines_ = 1;  // the line of the converted text the next byte is on
  // The last bytes checked before the piece under way, and where that piece
  // begins in the file.
  std::string recent_;
  std::uint64_t offset_ = 0;
};

// `bytes` of `encoding` (a vCard's CHARSET) as UTF-8; none when iconv knows no
// such encoding or the bytes are not text of it.
std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& encoding);

}  // namespace varnello
