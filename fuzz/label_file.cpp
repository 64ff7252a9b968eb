// The label file reader: any file a user may find under a *.LBL name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "storage/label_buffer.h"
#include "storage/label_file.h"

namespace varnello {
namespace {

using fuzz::require;

constexpr const char* InputName = "FUZZ.LBL";
constexpr const char* CopyName = "COPY.LBL";

std::array<std::size_t, 256> byteCounts(std::string_view bytes) {
  std::array<std::size_t, 256> counts{};
  for (char c : bytes) ++counts[static_cast<unsigned char>(c)];
  return counts;
}

bool allNul(std::string_view line) { return line.find_first_not_of('\0') == std::string_view::npos; }

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  varnello::fuzz::enterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzz::putFile(InputName, input);

  // Read into a buffer of NULs, which no line read can hold (NULs are
  // dropped), so that the lines the reader left alone stay visible.
  LabelBuffer marked;
  marked.clearToZero();
  ReadLabelFile(marked, InputName);
  int linesRead = 0;
  while (linesRead < LabelBuffer::LineCount && !allNul(marked.line(linesRead + 1))) ++linesRead;
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) {
    const std::string_view line = marked.line(n);
    require(line.size() == LabelBuffer::LineLength, "every line is 40 bytes");
    if (n <= linesRead) {
      require(line.find('\0') == std::string_view::npos, "a line read holds no NUL");
    } else {
      require(allNul(line), "the lines read are the first ones; the rest keep what they held");
    }
  }
  require((linesRead > 0) == (size > 0), "a file that is not empty gives at least one line");

  LabelBuffer buffer;
  ReadLabelFile(buffer, InputName);
  const std::array<std::size_t, 256> inputCounts = byteCounts(input);
  std::string all;
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) {
    const std::string_view line = buffer.line(n);
    if (n <= linesRead) {
      require(line == marked.line(n), "a line read does not depend on what the line held");
    } else {
      require(line == std::string(LabelBuffer::LineLength, ' '), "a line not read stays blank");
    }
    all += line;
  }
  const std::array<std::size_t, 256> heldCounts = byteCounts(all);
  for (std::size_t b = 0; b < 256; ++b) {
    if (b != ' ') require(heldCounts[b] <= inputCounts[b], "every byte held comes from the file");
  }

  // What was read is saved and read back unchanged, unless a line ends in LF:
  // its record's CR then belongs to the line, by the reader's rule.
  bool lineEndsInLf = false;
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) lineEndsInLf |= buffer.line(n).back() == '\n';
  WriteLabelFile(buffer, CopyName);
  const std::string written = fuzz::fileBytes(CopyName);
  require(written.size() == 420, "a label file written is 420 bytes");
  for (int n = 0; n < LabelBuffer::LineCount; ++n) {
    require(written.compare(n * 42, 40, buffer.line(n + 1)) == 0 &&
                written.compare(n * 42 + 40, 2, "\r\n") == 0,
            "each record is its line and CR LF");
  }
  if (!lineEndsInLf) {
    LabelBuffer back;
    ReadLabelFile(back, CopyName);
    for (int n = 1; n <= LabelBuffer::LineCount; ++n) {
      require(back.line(n) == buffer.line(n), "a label saved reads back as it was");
    }
  }
  return 0;
}
