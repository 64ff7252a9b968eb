#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/csv_reader.h"

namespace varnello {

// How many bytes the scan of plain lines looks at in one step: one, sixteen
// (SSE2, which every x86-64 processor has) or thirty-two (AVX2, where the
// processor has it). Each reads exactly as the others.
enum class ScanWidth { Bytewise, Sse2, Avx2 };

// Whether this processor runs the scan at `width`.
bool scanWidthRuns(ScanWidth width);
// The widest of them that this processor runs.
ScanWidth widestScanWidth();

// Records that need no look of their own: printable ASCII, at most
// `mostFields` fields of at most `longestField` bytes each. Where `count` is
// set they are counted there instead of handed over.
struct QuietRecords {
  std::size_t mostFields = 0;
  std::size_t longestField = 0;
  std::uint64_t* count = nullptr;
};

// Takes the plain lines at the front of `bytes` (see CsvReader), and the line
// breaks between them, handing each record to `onRecord`; returns how many
// bytes it took. The lines are split sixty-four bytes at a time by masks of
// the bytes that matter, so that the cost goes by the fields, not the bytes.
// `line` is the line of the first byte, and becomes that of the first byte
// not taken; `fields` is room for the fields of a record, grown as needed.
std::size_t takePlainLines(std::string_view bytes, char separator, ScanWidth width, long& line,
                           std::vector<std::string_view>& fields,
                           const CsvReader::RecordHandler& onRecord,
                           const QuietRecords& quiet = {});

}  // namespace varnello
