#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnello {

// Checks the structure of a PDF as it is written, a block at a time, so that
// a damaged file is never reported written: every object the
// cross-reference table lists begins where it says, every object referred
// to is listed, and the trailer's root is there. Stream data is passed over
// to its "endstream".
class PdfCheck {
 public:
  void take(const unsigned char* bytes, std::size_t count);
  // Why the PDF taken is damaged, or "" when it is sound.
  std::string problem() const;

 private:
  void line(const std::string& text, std::uint64_t start);

  enum class Phase : std::uint8_t { Text, Stream, Xref };
  Phase phase_ = Phase::Text;
  std::uint64_t offset_ = 0;      // of the next byte taken
  std::uint64_t lineStart_ = 0;
  std::string line_;
  std::string streamTail_;        // the last bytes of stream data, for "endstream"
  bool header_ = false;
  bool startxrefNext_ = false;
  std::int64_t startxref_ = -1;
  std::int64_t xrefAt_ = -1;
  std::int64_t root_ = -1;
  std::int64_t size_ = -1;
  std::int64_t subsection_ = 0;   // the number of the next xref entry
  std::vector<std::int64_t> objectAt_;   // by number: where "n g obj" began, -1 if nowhere
  std::vector<std::int64_t> listedAt_;   // by number: the xref's offset, -1 if not in use
  std::vector<std::uint8_t> referred_;   // by number: 1 if "n g R" was seen
  std::string fault_;                    // the first fault seen while reading
};

}  // namespace varnello
