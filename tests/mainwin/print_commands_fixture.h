/*
 * Sets up what a print command needs without a printer, a screen or real time: a main window on a
 * headless desktop, a printer stream that ends in memory, a recording speaker and a clock under
 * the test's control. Tones and message boxes go into one shared `PrintLog`, so that their order
 * can be compared. A test sets lines, options and skips, calls one of the two print helpers, then
 * reads `sent()` and the log.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwin/main_window.h"
#include "mainwin/print_commands.h"
#include "storage/label_buffer.h"
#include "storage/skip_settings.h"
#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {

// Appends one char for each value, so a zero byte is kept like any other.
inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

inline const std::string SetUpBytes = bytes({27, 108, 10});
inline const std::string Crlf = "\r\n";
inline const std::string SpaceLine = " \r\n";

// What happened, in order: tones, message boxes, and how many bytes the
// printer had received when each box came up.
class PrintLog {
 public:
  std::vector<std::string> entries;
};

class LoggingSpeaker : public Speaker {
 public:
  explicit LoggingSpeaker(PrintLog& log) : log_(log) {}
  void tone(double hz, double ticks) override {
    tones.push_back({hz, ticks});
    // The pitch is cut to a whole number and the length gets six decimals: `tone(200, 1)` is
    // logged as "Tone 200 1.000000".
    log_.entries.push_back("Tone " + std::to_string(static_cast<int>(hz)) + " " +
                           std::to_string(ticks));
  }
  std::vector<RecordingSpeaker::Tone> tones;

 private:
  PrintLog& log_;
};

class PrintLoggingBackend : public HeadlessBackend {
 public:
  // The desktop comes as a reference to a pointer because it is built on this back end and cannot
  // exist yet; the pointer is read anew at each box.
  PrintLoggingBackend(PrintLog& log, const MemoryPrinterTarget& target, const Desktop*& desktop)
      : log_(log), target_(target), desktop_(desktop) {}
  std::optional<int> scriptedAnswer(const MessageBox& box) override {
    log_.entries.push_back("Box " + box.title + ": " + box.text);
    bytesAtBox.push_back(target_.bytes().size());
    writesAtBox.push_back(target_.writes());
    progressAtBox.push_back(desktop_ != nullptr ? desktop_->progress() : std::nullopt);
    // The box is answered after the notes above are taken, so they show the state in which it came
    // up.
    return HeadlessBackend::scriptedAnswer(box);
  }
  // These three lists run in parallel: the same index in each belongs to the same box.
  std::vector<std::size_t> bytesAtBox;
  std::vector<int> writesAtBox;
  std::vector<std::optional<std::string>> progressAtBox;

 private:
  PrintLog& log_;
  const MemoryPrinterTarget& target_;
  const Desktop*& desktop_;
};

// The main window on a headless desktop, a memory printer behind the real
// printer stream, and a clock that moves only when the test says so.
class LabelPrinterTest : public ::testing::Test {
 protected:
  using Time = std::chrono::steady_clock::time_point;

  LabelPrinterTest() { desktopSeen = &desktop; }

  // Every reading of the clock advances it by `clockStep` and calls `onClock`.
  Time readClock() {
    // The step is added before `onClock` sees the time, and `now` is returned after the call, so a
    // callback may move it further. With the initial step of 0 the clock stands still.
    now += clockStep;
    if (onClock) onClock(now);
    return now;
  }

  // Fills from Text1 on; lines that are not given keep their text.
  void setLines(std::initializer_list<std::string> lines) {
    int n = 1;
    for (const auto& text : lines) main.labelLine(n++).setText(text);
  }
  void setOptions(bool upper, bool noPunctuation) {
    main.UpperCaseFlag = upper;
    main.NoPunctuationFlag = noPunctuation;
  }
  // Sets the stored values and the text boxes together, so that the two agree.
  void setSkips(std::int16_t before, std::int16_t after) {
    skips.SkipBefore = before;
    skips.SkipAfter = after;
    main.TxtSkipBefore.setText(std::to_string(before));
    main.TxtSkipAfter.setText(std::to_string(after));
  }
  void printStandard(std::int16_t copies) { printer.PrintStandardLabels(copies); }
  void printTwoPart(std::int16_t copies) { printer.PrintTwoPartLabels(copies); }
  std::string sent() const { return target.text(); }

  // Members are built in this order and hold on to those above them: `desktop` needs `backend`,
  // `main` needs `desktop`, and `printer` takes nearly all of them, so it has to stay last.
  PrintLog log;
  MemoryPrinterTarget target;
  const Desktop* desktopSeen = nullptr;
  PrintLoggingBackend backend{log, target, desktopSeen};
  Desktop desktop{backend};
  MainWindow main{desktop};
  LabelBuffer buffer;
  SkipSettings skips;
  PrinterStream stream{&target};
  LoggingSpeaker speaker{log};
  Time now{};
  std::chrono::milliseconds clockStep{0};
  std::function<void(Time)> onClock;
  PrintCommands printer{main, buffer, skips, stream, speaker, [this] { return readClock(); }};
};

}  // namespace varnello
