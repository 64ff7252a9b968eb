// A printout holds one page at a time, and no page grows without bound: a
// stream that overprints one label keeps each character once, and paper fed
// blank on and on ends the printout, said, instead of filling a disk.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "preview/printout.h"
#include "preview/stream_reader.h"

namespace varnello {
namespace {

// Counts the pages and keeps the largest.
struct PageCounter : PrintoutPageSink {
  bool page(const PrintoutPage& p) override {
    ++pages;
    labels += p.labelCount;
    largest = std::max(largest, p.characters.size());
    mostTroubles = std::max<std::uint64_t>(mostTroubles, p.troubleCount);
    keptTroubles = std::max(keptTroubles, p.troubles.size());
    return true;
  }
  std::int64_t pages = 0;
  std::int64_t labels = 0;
  std::size_t largest = 0;
  std::uint64_t mostTroubles = 0;
  std::size_t keptTroubles = 0;
};

struct BoundCase {
  const char* name;
  std::string stream;
  std::size_t mostCharacters;  // on a page, at most (200,000 lines printed make millions)
  std::int64_t labels;         // drawn
  bool stoppedOnBlank;
};

std::string repeated(const std::string& part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

const BoundCase boundCases[] = {
    // ESC 3 0: no line spacing, 200,000 lines over each other: one line's
    // characters, each once.
    {"one label overprinted", "\x1b" "3" + std::string(1, '\0') +
                                  repeated("The same label line again and again\r\n", 200000),
     Printout::OverprintsLookedForAbove + 35, 1, false},
    {"one label overprinted with lines that differ",
     "\x1b" "3" + std::string(1, '\0') + [] {
       std::string lines;
       for (int i = 0; i < 200000; ++i) lines += "Line " + std::to_string(i % 1000) + "\r\n";
       return lines;
     }(),
     // "Line " and three places of ten digits: far fewer than were printed.
     Printout::OverprintsLookedForAbove + 200, 1, false},
    {"line feeds only", std::string(2'000'000, '\n'), 0, Printout::MaxBlankLabels, true},
    {"a label, then blank paper", "Ann Smith\r\n" + std::string(2'000'000, '\n'), 9,
     Printout::MaxBlankLabels + 1, true},
    // Blank lines as long skips of a two-part label are still labels.
    {"a skip of 32768 lines between two labels",
     "Ann Smith\r\n" + std::string(32768, '\n') + "Bob Jones\r\n", 9, 5462, false},
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class PrintoutBounds : public testing::TestWithParam<BoundCase> {};

TEST_P(PrintoutBounds, KeepPagesSmall) {
  const BoundCase& c = GetParam();
  PageCounter pages;
  Printout printout(LabelStock{}, 11, pages);
  StreamReader reader(printout);
  reader.read(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(c.stream.data()),
                                            c.stream.size()));
  reader.finish();
  printout.finish(reader.state().y);
  EXPECT_LE(pages.largest, c.mostCharacters) << c.name;
  EXPECT_EQ(pages.labels, c.labels) << c.name;
  EXPECT_EQ(printout.labelsDrawn(), c.labels) << c.name;
  EXPECT_EQ(printout.stoppedOnBlankPaper().has_value(), c.stoppedOnBlank) << c.name;
  // The troubles of a page are counted whole, kept only so far.
  EXPECT_LE(pages.keptTroubles, Printout::PageTroubles + 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, PrintoutBounds, testing::ValuesIn(boundCases));

}  // namespace
}  // namespace varnello
