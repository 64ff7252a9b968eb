// The printer-stream reader of the preview: any file given to `varnello
// preview`, whatever the program or another one wrote into it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "preview/label_stock.h"
#include "preview/printout.h"
#include "preview/stream_reader.h"

namespace varnello {
namespace {

using fuzz::require;

// The widest a character gets: 10 cpi with the most ESC SP adds, doubled.
constexpr int WidestCharacter = 2 * (36 + 3 * 255);

// Checks every line as the printer prints it.
class CheckedLines : public PrintedLineSink {
 public:
  void printLine(std::span<const PrintedCharacter> line) override {
    require(!line.empty(), "a printed line holds characters");
    for (const PrintedCharacter& c : line) {
      require(c.y == line.front().y, "a printed line is one line");
      require(c.y >= lastY, "the paper only moves forwards");
      require(c.x >= 0 && c.x + c.width <= PrinterState::DefaultRight + WidestCharacter,
              "a character lies on the platen");
      require(c.width > 0 && c.width <= WidestCharacter, "a character has a width of the printer's");
      require(c.byte >= 32, "no control code prints");
    }
    lastY = line.front().y;
    ++lines;
    characters += line.size();
  }
  std::int64_t lastY = 0;
  std::size_t lines = 0;
  std::size_t characters = 0;
};

class NoPages : public PrintoutPageSink {
 public:
  bool page(const PrintoutPage& page) override {
    require(page.labelCount > 0, "a page holds labels");
    for (const LabelTrouble& t : page.troubles)
      require(t.label >= page.firstLabel && t.label < page.firstLabel + page.labelCount && t.line >= 1,
              "a trouble is on a label of its page");
    return true;
  }
};

void requireWithinThePrinter(const PrinterState& state) {
  require(state.leftMargin >= 0 && state.leftMargin <= UnitsPerInch * 9 / 2, "the left margin is on the platen");
  require(state.rightMargin > state.leftMargin && state.rightMargin <= PrinterState::DefaultRight,
          "the right margin is right of the left one and on the platen");
  require(state.lineSpacing >= 0 && state.lineSpacing <= 6 * 255, "a line spacing of the printer's");
  require(state.pageLength > 0, "a page has a length");
  require(state.topOfForm <= state.y, "the top of form is not ahead of the paper");
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  const std::span<const std::uint8_t> stream(data, size);

  CheckedLines whole;
  StreamReader reader(whole);
  for (std::uint8_t byte : stream) {
    reader.read(byte);
    requireWithinThePrinter(reader.state());
  }
  reader.finish();
  require(whole.characters <= size, "a byte prints at most one character");

  // In one block it reads the same.
  CheckedLines block;
  StreamReader again(block);
  again.read(stream);
  again.finish();
  require(again.state() == reader.state() && block.characters == whole.characters &&
              block.lines == whole.lines,
          "a stream read in one block reads as byte by byte");

  // As a 9-pin printer reads it, the printer's state stays its own too.
  CheckedLines nine;
  StreamReader nineReader(nine, PrinterModel::Pin9);
  for (std::uint8_t byte : stream) {
    nineReader.read(byte);
    requireWithinThePrinter(nineReader.state());
    require(nineReader.state().yThirds >= 0 && nineReader.state().yThirds < 3 &&
                nineReader.state().lineSpacingThirds >= 0 && nineReader.state().lineSpacingThirds < 3,
            "thirds of a unit stay below one unit");
  }
  nineReader.finish();

  // Sorted onto labels, the troubles stay on their labels.
  NoPages pages;
  Printout printout(LabelStock{}, 3, pages, 20);
  StreamReader onStock(printout);
  onStock.read(stream);
  onStock.finish();
  printout.finish(onStock.state().y);
  return 0;
}
