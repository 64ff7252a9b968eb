#include <gtest/gtest.h>

#include <string>

#include "toolkit/core/error.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/testing/memory_printer_target.h"

namespace varnello {
namespace {

std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += '<';
      out += std::to_string(c);
      out += '>';
    }
  }
  return out;
}

std::string fiveLines() {
  std::string out;
  for (int n = 0; n < 5; ++n) out += std::string(40, static_cast<char>('a' + n)) + "\r\n";
  return out;
}

struct RepeatCase {
  const char* what;
  std::string item;
};

// printRepeated must send exactly what the same number of print() calls send,
// from any column and right after a CR.
TEST(PrinterStreamRepeatTest, RepeatingAnItemSendsTheBytesOfPrintingItThatOften) {
  const RepeatCase items[] = {
      {"a blank line", " \r\n"},
      {"a label line", std::string(40, 'x') + "\r\n"},
      {"five label lines and an empty line", fiveLines() + "\r\n"},
      {"an empty line", "\r\n"},
      {"a lone LF", "\n"},
      {"a lone CR", "\r"},
      {"a CR inside", "a\rb"},
      {"CR LF then LF", "a\r\n\n"},
      {"79 columns and CR LF", std::string(79, 'z') + "\r\n"},
      {"80 columns and CR LF", std::string(80, 'z') + "\r\n"},
      {"plain text", "ABC"},
      {"control codes only", "\x1b\x07"},
      {"zero bytes in a line", std::string("a\0b\0", 4) + "\r\n"},
      {"LF first", "\nA\r\n"},
  };
  const std::pair<const char*, std::string> befores[] = {
      {"at column 0", ""},
      {"at column 3", "ABC"},
      {"at column 70", std::string(70, 'F')},
      {"at column 79", std::string(79, 'F')},
      {"right after a CR", "A\r"},
  };
  for (const auto& c : items) {
    for (const auto& [where, before] : befores) {
      for (std::size_t times : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(std::string(c.what) + ", " + where + ", " + std::to_string(times) + " times");
        MemoryPrinterTarget repeated, oneByOne;
        PrinterStream a{&repeated}, b{&oneByOne};
        a.print(before);
        b.print(before);
        a.printRepeated(c.item, times);
        for (std::size_t i = 0; i < times; ++i) b.print(c.item);
        a.print("\nQ");
        b.print("\nQ");
        EXPECT_EQ(a.column(), b.column());
        a.endJob();
        b.endJob();
        EXPECT_EQ(visible(repeated.text()), visible(oneByOne.text()));
      }
    }
  }
}

// What the stream remembers of an item that went out unchanged holds only
// where it was checked: the same item later, from another column, right after
// a CR or inside a control sequence, and an item with other control codes
// where a remembered one has its own, go out as single prints send them.
TEST(PrinterStreamRepeatTest, AnItemThatComesAgainGoesOutAsPrintingItWhereItNowStarts) {
  const std::string line = std::string(40, 'x') + "\r\n";
  const std::string lfFirst = "\nA\r\n";
  const struct {
    bool repeat;
    std::string item;
  } steps[] = {
      {true, line},      {true, fiveLines()}, {true, " \r\n"}, {true, line},
      {false, "ABCDE"},  {true, line},        {true, line},     {false, std::string(45, 'F')},
      {true, line},      {true, lfFirst},     {false, "A\r"},   {true, lfFirst},
      {false, "\x1b"},   {true, line},        {true, line},     {true, fiveLines()},
      // Laid out as an item remembered, with other codes in the same places.
      {true, std::string(40, 'y') + "\r\n"},
      {true, std::string(40, 'y') + "\x1b\n"},
      {true, std::string(40, 'z') + "\r\r"},
      {true, "ab\x00d\r\n"},
      {true, "ab\x07d\r\n"},
      {true, "ab\x1b" "d\r\n"},
  };
  MemoryPrinterTarget repeated, oneByOne;
  PrinterStream a{&repeated}, b{&oneByOne};
  for (const auto& step : steps) {
    SCOPED_TRACE(visible(step.item));
    if (step.repeat) {
      a.printRepeated(step.item, 2);
    } else {
      a.print(step.item);
    }
    for (int i = 0; i < (step.repeat ? 2 : 1); ++i) b.print(step.item);
    EXPECT_EQ(a.column(), b.column());
  }
  a.endJob();
  b.endJob();
  EXPECT_EQ(visible(repeated.text()), visible(oneByOne.text()));
}

// An item judged once is sent as printIfUnchanged() of its bytes sends them
// where it is sent: judged again where the stream stands elsewhere.
TEST(PrinterStreamRepeatTest, AnItemJudgedOnceIsSentExactlyWhenItsBytesWouldBe) {
  const std::string part = std::string(40, 'x') + "\r\n" + " \r\n";
  MemoryPrinterTarget judgedTarget, plainTarget;
  PrinterStream judged{&judgedTarget}, plain{&plainTarget};
  const PrinterStream::CheckedItem atStart = judged.check(part);
  const PrinterStream::CheckedItem lfFirst = judged.check("\nA\r\n");
  const PrinterStream::CheckedItem tooWide = judged.check(std::string(80, 'w') + "\r\n");
  EXPECT_EQ(atStart.bytes(), part);
  const struct {
    const char* before;
    const PrinterStream::CheckedItem& item;
  } steps[] = {
      {"", atStart}, {"", atStart},    {"ABC", atStart}, {"\r\n", atStart}, {"A\r", lfFirst},
      {"", lfFirst}, {"\x1b", atStart}, {"", tooWide},   {"", atStart},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(visible(step.before) + " then " + visible(std::string(step.item.bytes())));
    judged.print(step.before);
    plain.print(step.before);
    EXPECT_EQ(judged.printIfUnchanged(step.item), plain.printIfUnchanged(step.item.bytes()));
    EXPECT_EQ(judged.column(), plain.column());
  }
  judged.endJob();
  plain.endJob();
  EXPECT_EQ(visible(judgedTarget.text()), visible(plainTarget.text()));
}

TEST(PrinterStreamRepeatTest, WithoutAPortRepeatingFailsLikePrinting) {
  PrinterStream noPort{nullptr};
  try {
    noPort.printRepeated(" \r\n", 3);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 68);
  }
}

}  // namespace
}  // namespace varnello
