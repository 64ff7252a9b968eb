#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// The printer as an 80-column byte stream. Items go out byte for byte,
// followed by CR LF or nothing; the stream counts columns (a printable code,
// 32 or more, takes one, CR returns to 0, other control codes none), follows
// every CR with LF (an LF sent right after it is dropped), and sends CR LF
// when a line reaches 80 columns or an item would not fit on a line that is
// not empty. A control sequence (ESC, its command byte and its parameters, as
// ESC/P has them) takes no column and is never split by a line end: its
// bytes go out as they are, so that a parameter 13 or 10 is no line end and
// ESC "x" is no letter. Writes go to the target in large blocks.
class PrinterStream {
 public:
  // An item judged once where the stream stood, to be sent again and again
  // (a merge's From part, the blank lines after each To part): it keeps its
  // own bytes, so that sending it again from where it was judged needs no
  // look at them.
  class CheckedItem {
   public:
    CheckedItem() = default;
    std::string_view bytes() const { return bytes_; }

   private:
    friend class PrinterStream;
    std::string bytes_;
    int column_ = 0;
    bool unchanged_ = false;  // goes out byte for byte from column_
  };

  // No target: there is no printer port, and every print fails with 68.
  explicit PrinterStream(PrinterTarget* target);
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  // Both are called after each block the target took and about every
  // PrinterTarget::WaitTick while it waits for the printer, so that a print
  // that takes hours can be followed and ended. What they throw stops the
  // print: the job is dropped, what was sent stays sent, and the exception
  // goes on to the caller. The stop check holds for the whole run; the
  // progress hook for one print (empty to remove it).
  void setStopCheck(std::function<void()> check) { stopCheck_ = std::move(check); }
  void setProgressHook(std::function<void()> hook) { progressHook_ = std::move(hook); }

  // The name of the next job, where the target keeps one.
  void nameJob(const std::string& name) {
    if (target_ != nullptr) target_->nameJob(name);
  }
  // An item with no line end.
  void print(std::string_view bytes);
  // An item followed by CR LF.
  void printLine(std::string_view bytes);
  // The same item `times` times, as as many calls of print() send it. An
  // item that goes out as it is and leaves the column where it found it
  // (label lines with their CR LF, blank lines) is checked once and copied.
  void printRepeated(std::string_view bytes, std::size_t times);
  // The item once, if it goes out byte for byte as printRepeated() copies
  // it, and whether it did; when it would not, nothing is sent.
  bool printIfUnchanged(std::string_view bytes);
  // The item judged at the column the stream stands in.
  CheckedItem check(std::string_view bytes) const;
  // printIfUnchanged() of the item's bytes. Where it was judged, and with
  // room in the buffer, it is copied as it stands.
  bool printIfUnchanged(const CheckedItem& item) {
    const std::size_t size = item.bytes_.size();
    if (item.unchanged_ && size != 0 && target_ != nullptr && item.column_ == column_ &&
        sequence_.left == 0 && !(afterCr_ && item.bytes_.front() == '\n') &&
        buffer_.size() - used_ >= size) {
      std::memcpy(buffer_.data() + used_, item.bytes_.data(), size);
      used_ += size;
      afterCr_ = false;
      return true;
    }
    return printJudgedItem(item);
  }
  // Hands what is buffered to the target; what was sent stays sent.
  void flush();
  // The end of a print command: flush and end the target's job.
  void endJob();
  // After a fault: drops what is buffered, sends nothing more.
  void abortJob() noexcept;
  // How many bytes of the last job (the one under way, or the one just ended
  // or dropped) the printer took: what the target knows of it, else the
  // blocks it was handed whole. Never counts what was still buffered here.
  std::uint64_t jobBytesTaken() const;

  // Whether the target waits for a printer busy with another job to take
  // the job (see PrinterTarget::waitsForBusyPrinter).
  bool printerBusy() const noexcept {
    return target_ != nullptr && target_->waitsForBusyPrinter();
  }

  int column() const { return column_; }
  // The columns of a line: 80, or 136 on a wide carriage.
  int width() const { return width_; }
  void setWidth(int columns) { width_ = columns; }
  // Whether the last item ended inside a control sequence.
  bool inSequence() const { return sequence_.left != 0; }

  static constexpr int Width = 80;
  // The block size without a target, and of most targets.
  static constexpr std::size_t BlockSize = PrinterTarget::DefaultBlockSize;

 private:
  // Where the stream is in a control sequence.
  struct Sequence {
    int left = 0;  // bytes still to come; -1: the command byte is next
    std::uint8_t command = 0;
    // Whether `byte` belongs to a sequence (ESC starts one); moves past it.
    bool take(std::uint8_t byte);
  };

  void requireTarget() const;
  // The columns the item would take from here.
  std::size_t columnsOf(const std::uint8_t* bytes, std::size_t count) const;
  void sendItem(std::string_view text);
  bool goesOutUnchanged(std::string_view text) const;
  // printIfUnchanged() of a judged item, every case.
  bool printJudgedItem(const CheckedItem& item);
  // The same outside a control sequence and not right after a CR, from
  // `column`.
  static bool goesOutUnchangedFrom(std::string_view text, int column);
  void put(std::uint8_t byte);
  void append(const std::uint8_t* bytes, std::size_t count);
  void lineEnd();
  void send(std::uint8_t byte);
  void sendBuffer();
  void checkpoint() const;

  PrinterTarget* target_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  // The bytes of the last job handed to the target; the next block handed
  // over after the job ended starts the count of a new one.
  std::uint64_t jobHandedOver_ = 0;
  bool jobEnded_ = true;
  int column_ = 0;
  int width_ = Width;
  bool afterCr_ = false;
  Sequence sequence_;
  std::function<void()> stopCheck_;
  std::function<void()> progressHook_;
};

}  // namespace varnello
