/*
 * Checks LpPrinterTarget without a printer, by giving it a port that plays back scripted statuses
 * and write results. The target owns the port, but the port only refers to a ScriptedLp held by
 * the test, which can therefore read the bytes received and the opens and closes afterwards. Time
 * is scripted as well: the clock moves when the target waits or a test advances it, so a stall of
 * 30 seconds passes at once and can be compared exactly.
 */
#include "toolkit/devices/lp_printer_target.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/printer_stream.h"

namespace varnello {
namespace {

using namespace std::chrono_literals;

// The first two bits are set when all is well, while LpPaperOut is set when it is not, so the
// cases clear one of the former or add the latter.
constexpr std::uint8_t Ready = LpSelected | LpNoError | 0x80;

// A printer port that follows a script: each write takes the next answer
// (bytes accepted, or minus an errno), the last answer repeating; waiting
// moves its clock on.
struct ScriptedLp {
  // Zero lets the open succeed; otherwise it is the positive errno that open returns, whereas
  // write answers carry theirs negated.
  int openError = 0;
  std::deque<std::optional<std::uint8_t>> statuses{Ready};  // the last one repeats
  // 1 << 30 is more than any write here offers, so the port takes everything at once.
  std::deque<long> answers{1 << 30};                        // the last one repeats
  std::string received;
  int opens = 0;
  int closes = 0;
  std::chrono::steady_clock::time_point clock{};
};

class ScriptedLpPort : public LpPort {
 public:
  // Keeps a reference, so the script has to be declared before the target and outlive it.
  explicit ScriptedLpPort(ScriptedLp& s) : s_(s) {}
  int open(const std::string&) override {
    // Counts attempts, including those that fail.
    ++s_.opens;
    return s_.openError;
  }
  void close() noexcept override { ++s_.closes; }
  std::optional<std::uint8_t> status() override { return next(s_.statuses); }
  long write(std::span<const std::uint8_t> bytes) override {
    const long answer = next(s_.answers);
    if (answer <= 0) return answer;
    // Takes no more than is offered: with an answer of 100 repeating, the 420 bytes of Job go as
    // four writes of 100 and one of 20.
    const std::size_t taken = std::min(bytes.size(), static_cast<std::size_t>(answer));
    s_.received.append(reinterpret_cast<const char*>(bytes.data()), taken);
    return static_cast<long>(taken);
  }
  // Advances the clock by the full limit without sleeping.
  void wait(std::chrono::milliseconds limit) override { s_.clock += limit; }
  std::chrono::steady_clock::time_point now() override { return s_.clock; }

 private:
  template <typename T>
  static T next(std::deque<T>& script) {
    // A script must hold at least one entry, since front is read unconditionally. The last entry
    // is never removed, which is what makes it repeat.
    T value = script.front();
    if (script.size() > 1) script.pop_front();
    return value;
  }
  ScriptedLp& s_;
};

struct LpCase {
  const char* name;
  ScriptedLp script;
  int number;            // 0: the job goes through
  std::size_t received;  // bytes the device took
};

ScriptedLp script(std::deque<std::optional<std::uint8_t>> statuses, std::deque<long> answers,
                  int openError = 0) {
  ScriptedLp s;
  s.statuses = std::move(statuses);
  s.answers = std::move(answers);
  s.openError = openError;
  return s;
}

// Where a script first accepts 100 bytes, 320 are left for the answers that follow.
const std::string Job = numberedLines(10);  // 420 bytes

// A status that is bad from the start must stop the job with 0 bytes taken. In the cases that fail
// in the middle the first answer accepts 100 bytes, so exactly those must have arrived whatever
// the fault.
const LpCase lpCases[] = {
    {"a ready printer takes the whole job", script({Ready}, {1 << 30}), 0, 420},
    {"a device without a status byte takes the whole job", script({std::nullopt}, {100}), 0, 420},
    {"paper out before sending is 27", script({Ready | LpPaperOut}, {1 << 30}), err::OutOfPaper, 0},
    {"not selected (offline) before sending is 25", script({Ready & ~LpSelected}, {1 << 30}),
     err::DeviceFault, 0},
    {"the error line low before sending is 25", script({Ready & ~LpNoError}, {1 << 30}),
     err::DeviceFault, 0},
    {"ENOSPC in the middle with paper out in the status is 27",
     script({Ready, Ready | LpPaperOut}, {100, -ENOSPC}), err::OutOfPaper, 100},
    {"ENOSPC with a status that says nothing is still 27", script({Ready}, {100, -ENOSPC}),
     err::OutOfPaper, 100},
    {"EIO in the middle with the printer offline is 25",
     script({Ready, Ready & ~LpSelected}, {100, -EIO}), err::DeviceFault, 100},
    {"EIO with a status that says nothing is 25", script({Ready}, {100, -EIO}), err::DeviceFault,
     100},
    {"a printer unplugged in the middle is 25", script({std::nullopt}, {100, -ENODEV}),
     err::DeviceFault, 100},
    {"another write error is 57", script({Ready}, {100, -EINVAL}), err::DeviceIoError, 100},
    {"no progress for 30 seconds is 24", script({Ready}, {100, -EAGAIN}), err::DeviceTimeout, 100},
    {"a stall that turns into paper out is 27",
     script({Ready, Ready, Ready, Ready | LpPaperOut}, {100, -EAGAIN}), err::OutOfPaper, 100},
    {"a device that does not exist is 68", script({Ready}, {1 << 30}, ENOENT),
     err::DeviceUnavailable, 0},
    {"a device that is gone is 68", script({Ready}, {1 << 30}, ENXIO), err::DeviceUnavailable, 0},
    {"a busy device is 57", script({Ready}, {1 << 30}, EBUSY), err::DeviceIoError, 0},
};

class LpFaults : public testing::TestWithParam<LpCase> {};

TEST_P(LpFaults, MapToTheirNumber) {
  // A copy, because the port uses up the script and records into it, while the parameter is const.
  LpCase c = GetParam();
  LpPrinterTarget target("/dev/usb/lp0", std::make_unique<ScriptedLpPort>(c.script));
  PrinterStream stream(&target);
  // Job is short enough to stay in the stream, so the fault is expected from endJob and not from
  // here.
  stream.print(Job);
  EXPECT_EQ(errorNumberOf([&] { stream.endJob(); }), c.number) << c.name;
  EXPECT_EQ(c.script.received.size(), c.received) << c.name;
  EXPECT_EQ(c.script.received, Job.substr(0, c.received)) << c.name;
  EXPECT_EQ(c.script.opens, 1) << c.name;
  // An open that succeeded is closed exactly once, after a fault too, and while the target still
  // exists. One that failed has nothing to close.
  EXPECT_EQ(c.script.closes, c.script.openError == 0 ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, LpFaults, testing::ValuesIn(lpCases));

TEST(LpPrinterTarget, TheTimeoutCountsFromTheLastProgress) {
  ScriptedLp s = script({Ready}, {100, -EAGAIN});
  LpPrinterTarget target("/dev/lp0", std::make_unique<ScriptedLpPort>(s));
  const auto start = s.clock;
  EXPECT_EQ(errorNumberOf([&] { target.write(bytesOf(Job)); }), err::DeviceTimeout);
  // The 100 bytes are accepted before any wait, so the waits alone must add up to exactly 30
  // seconds.
  EXPECT_EQ(s.clock - start, std::chrono::steady_clock::duration(30s));
}

TEST(LpPrinterTarget, APrinterThatTakesAByteEvery25SecondsNeverTimesOut) {
  std::deque<long> answers{100};
  for (int stalls = 0; stalls < 3; ++stalls) {
    // Each stall lasts 100 times 250 ms, or 25 seconds, just short of the limit of 30. The single
    // byte accepted after it must start the count again.
    answers.insert(answers.end(), 100, -EAGAIN);  // 100 checks, 250 ms apart
    answers.push_back(1);
  }
  answers.push_back(1 << 30);
  ScriptedLp s = script({Ready}, answers);
  LpPrinterTarget target("/dev/lp0", std::make_unique<ScriptedLpPort>(s));
  const auto start = s.clock;
  EXPECT_NO_THROW(target.write(bytesOf(Job)));
  EXPECT_EQ(s.received, Job);
  // Three stalls of 25 seconds pass the limit in total, though none does alone. The bytes go as
  // 100, three single ones and the last 317.
  EXPECT_EQ(s.clock - start, std::chrono::steady_clock::duration(75s));
}

TEST(LpPrinterTarget, TheNoProgressTimeIsASetting) {
  ScriptedLp s = script({Ready}, {100, -EAGAIN});
  LpPrinterTarget target("/dev/lp0", std::make_unique<ScriptedLpPort>(s));
  target.setNoProgressTimeout(2s);
  const auto start = s.clock;
  EXPECT_EQ(errorNumberOf([&] { target.write(bytesOf(Job)); }), err::DeviceTimeout);
  EXPECT_EQ(s.clock - start, std::chrono::steady_clock::duration(2s));
}

// The user may take a minute to answer "Stop printing?" while the printer
// waits: that minute is not the printer's.
TEST(LpPrinterTarget, TimeSpentInTheWaitHookIsNotNoProgress) {
  ScriptedLp s = script({Ready}, {100, -EAGAIN});
  LpPrinterTarget target("/dev/lp0", std::make_unique<ScriptedLpPort>(s));
  int waits = 0;
  target.setWaitHook([&] {
    // The clock jumps once, inside the hook, as if the user had taken a minute to answer.
    if (++waits == 4) s.clock += 60s;
  });
  const auto start = s.clock;
  EXPECT_EQ(errorNumberOf([&] { target.write(bytesOf(Job)); }), err::DeviceTimeout);
  // The 30 seconds of the limit and the 60 of the hook: had the hook's time counted, the target
  // would have given up sooner.
  EXPECT_EQ(s.clock - start, std::chrono::steady_clock::duration(90s));
}

TEST(LpPrinterTarget, AfterAFaultNothingMoreReachesTheDeviceAndTheNextJobOpensItAgain) {
  // The first job gets 100 bytes through and then runs out of paper; the last status and answer
  // are left for the second job.
  ScriptedLp s = script({Ready, Ready | LpPaperOut, Ready}, {100, -ENOSPC, 1 << 30});
  LpPrinterTarget target("/dev/lp0", std::make_unique<ScriptedLpPort>(s));
  PrinterStream stream(&target);
  stream.print(Job);
  EXPECT_EQ(errorNumberOf([&] { stream.flush(); }), err::OutOfPaper);
  // Printed after the fault but still part of the failed job, so it must be dropped along with the
  // 320 bytes not sent. Neither the abort nor the endJob after it may throw or open the device
  // again.
  stream.print("MORE");
  stream.abortJob();
  stream.endJob();
  EXPECT_EQ(s.received, Job.substr(0, 100));
  EXPECT_EQ(s.opens, 1);

  stream.printLine("NEXT");
  stream.endJob();
  // NEXT comes straight after the first 100 bytes, so nothing left over from the failed job leaks
  // into the new one.
  EXPECT_EQ(s.received, Job.substr(0, 100) + "NEXT\r\n");
  EXPECT_EQ(s.opens, 2);
  EXPECT_EQ(s.closes, 2);
}

}  // namespace
}  // namespace varnello
