// The printer stream's copying of repeated items: any items, from any column
// and state, go out as the same number of single prints send them; an item
// sent only if it goes out as it stands goes out as a print, or not at all,
// and so do lines sent that way; an item judged once and sent later is sent
// exactly when its bytes would be.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {
namespace {

using fuzz::require;

class KeptBytes : public PrinterTarget {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void endJob() override {}
  void abortJob() noexcept override {}
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace
}  // namespace varnello

// The input is a list of steps: a byte whose low three bits say what to do (a
// print, a repeated print, a line, a print only as it stands, judging the
// item, sending an item judged before; 4 and 7 are prints too) and whose high
// bits how often (or which), a length, then the item. Items come again by
// reference to an earlier one, as a From part and blank lines do.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  KeptBytes repeatedTarget, singleTarget, mirrorTarget;
  PrinterStream repeated(&repeatedTarget), single(&singleTarget);
  // Sends what `repeated` sends, judging every item where it is sent.
  PrinterStream mirror(&mirrorTarget);
  std::vector<std::string_view> items;
  std::vector<PrinterStream::CheckedItem> checked;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::uint8_t step = data[at];
    const std::size_t length = data[at + 1];
    at += 2;
    std::string_view item;
    if (length >= 0xF0 && !items.empty()) {
      item = items[(length - 0xF0) % items.size()];
    } else {
      const std::size_t taken = std::min(length, size - at);
      item = {reinterpret_cast<const char*>(data) + at, taken};
      at += taken;
      items.push_back(item);
    }
    const std::size_t times = step >> 3;
    switch (step & 7) {
      case 4:  // once lines only as they stand, now a print
      case 7:  // once the lines between two judged items, now a print
      case 0:
        repeated.print(item);
        single.print(item);
        mirror.print(item);
        break;
      case 3:
        // Sent only when it goes out as it stands, which is then as a print.
        if (repeated.printIfUnchanged(item)) single.print(item);
        mirror.printIfUnchanged(item);
        break;
      case 1:
        repeated.printRepeated(item, times);
        for (std::size_t i = 0; i < times; ++i) single.print(item);
        mirror.printRepeated(item, times);
        break;
      case 2:
        repeated.printLine(item);
        single.printLine(item);
        mirror.printLine(item);
        break;
      case 5:
        checked.push_back(repeated.check(item));
        break;
      case 6:
        if (!checked.empty()) {
          const PrinterStream::CheckedItem& judged = checked[times % checked.size()];
          const bool sent = repeated.printIfUnchanged(judged);
          if (sent) single.print(judged.bytes());
          require(sent == mirror.printIfUnchanged(judged.bytes()),
                  "an item judged before is sent exactly when its bytes are");
        }
        break;
    }
    require(repeated.column() == single.column(), "the column is the same");
    require(repeated.inSequence() == single.inSequence(), "the control sequence state is the same");
    require(mirror.column() == single.column(), "the mirror's column is the same");
  }
  repeated.endJob();
  single.endJob();
  mirror.endJob();
  require(mirrorTarget.bytes() == singleTarget.bytes(), "the mirror sends the same bytes");
  require(repeatedTarget.bytes() == singleTarget.bytes(),
          "a repeated item sends what as many prints send");
  return 0;
}
