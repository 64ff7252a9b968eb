/*
 * Checks where the bytes of print jobs end up when the output is a file, a FIFO or a character
 * device, and which error numbers the system's failures turn into. Some tests write to the target
 * directly; others put a PrinterStream in front, which collects text into blocks, so a bad path
 * can surface as late as endJob(). A file target opens its path at the first write, not when it is
 * made. The temporary directory is declared before the target that writes into it, so the target
 * is destroyed first.
 */
#include "toolkit/devices/file_printer_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#include <fstream>

#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"

namespace varnello {
namespace {

TEST(FilePrinterTarget, CreatesTheFileAndAppendsEveryJob) {
  PrinterTempDir dir;
  const std::string path = dir / "labels.prn";
  FilePrinterTarget target(path);
  PrinterStream stream(&target);
  const std::string lines = numberedLines(5000);  // several blocks
  stream.print(lines);
  stream.endJob();
  // The second job goes through the same target after the first has ended. It must land behind the
  // 5000 lines, so a new job may not truncate the file.
  stream.printLine("SECOND JOB");
  stream.endJob();
  EXPECT_EQ(readFile(path), lines + "SECOND JOB\r\n");
}

TEST(FilePrinterTarget, OpensOnlyWhenAJobWritesSomething) {
  PrinterTempDir dir;
  const std::string path = dir / "labels.prn";
  FilePrinterTarget target(path);
  target.endJob();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FilePrinterTarget, AFifoReceivesTheBytesAndAReaderGoneIsADeviceFault) {
  PrinterTempDir dir;
  const std::string path = dir / "fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // The reader is opened first, and without blocking because no writer exists yet; the target then
  // finds a reader when it opens the FIFO.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FilePrinterTarget target(path);
  target.write(bytesOf("ABC"));
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_EQ(std::string(got), "ABC");
  ::close(reader);
  // With its last reader closed, a write to a FIFO fails with EPIPE and raises SIGPIPE, whose
  // default action ends the process. The caller has to get an error number instead.
  EXPECT_EQ(errorNumberOf([&] { target.write(bytesOf("DEF")); }), err::DeviceFault);
}

// A regular file (or one still to be made) takes large blocks; a FIFO, read
// by a printer program, a printer's.
TEST(FilePrinterTarget, WritesLargeBlocksOnlyToARegularFile) {
  PrinterTempDir dir;
  const std::string made = dir / "made.prn";
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    FilePrinterTarget existing(made);
    existing.write(bytesOf("A"));
  }
  EXPECT_EQ(FilePrinterTarget(made).blockSize(), FilePrinterTarget::RegularFileBlockSize);
  EXPECT_EQ(FilePrinterTarget(dir / "new.prn").blockSize(),
            FilePrinterTarget::RegularFileBlockSize);
  EXPECT_EQ(FilePrinterTarget(fifo).blockSize(), PrinterStream::BlockSize);
  // The stream writes a regular file in blocks of that size: more than a
  // printer's block waits for the end of the job.
  FilePrinterTarget target(made);
  PrinterStream stream(&target);
  stream.print(std::string(PrinterStream::BlockSize + 100, 'x'));
  EXPECT_EQ(readFile(made), "A");
  stream.endJob();
  // Greater rather than equal: the run of x is wider than a line, so the stream adds CR LF pairs
  // to the bytes counted here.
  EXPECT_GT(readFile(made).size(), 1 + PrinterStream::BlockSize + 100);
}

// The disk space a file takes, whatever its size says.
std::uint64_t spaceOf(const std::string& path) {
  // A failed stat is reported and gives 0 from the zeroed struct. ASSERT_EQ cannot stand here, as
  // it needs a function returning void. Linux counts st_blocks in units of 512 bytes, whatever the
  // block size of the file system.
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// A job whose bytes are known beforehand has its room made when the file is
// opened; the file's size grows only as the bytes go in, so that a job that
// ends early, or a file another appends to meanwhile, holds just the bytes
// written. Steps of a megabyte, not the program's, keep the bytes few.
TEST(FilePrinterTarget, MakesRoomForTheBytesAJobExpectsAndHoldsOnlyWhatWasWritten) {
  constexpr std::uint64_t Step = 1024 * 1024;
  // Eight blocks of 64 KB, and half a step, so a job of this size stays within one step.
  constexpr std::size_t Expected = 512 * 1024;
  const std::vector<std::uint8_t> block(64 * 1024, 'x');
  PrinterTempDir dir;
  const std::string path = dir / "labels.prn";
  {
    // The room is only a hint: a file system without it prints all the same.
    const int probe = ::open((dir / "probe").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(probe, 0);
    const bool room = ::fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
    ::close(probe);
    if (!room) GTEST_SKIP() << "the file system here makes no room beforehand";
  }
  const auto same = [](const std::string& got, const std::string& wanted) {
    return got == wanted;  // not printed: megabytes
  };
  {
    SCOPED_TRACE("a job that sends all it expected");
    FilePrinterTarget target(path, Step);
    target.expectJobBytes(Expected);
    target.write(block);
    // After one of eight blocks the size is 64 KB while the space taken is already at least 512
    // KB: the room made beforehand must not show as content.
    EXPECT_EQ(readFile(path).size(), block.size());
    EXPECT_GE(spaceOf(path), Expected);
    for (std::size_t sent = block.size(); sent < Expected; sent += block.size()) target.write(block);
    target.endJob();
    EXPECT_TRUE(same(readFile(path), std::string(Expected, 'x')));
  }
  for (const bool aborted : {false, true}) {
    SCOPED_TRACE(aborted ? "a job dropped early" : "a job that ends early");
    // The file is carried on from case to case, so expectations count from the size found here:
    // 512 KB on the first pass, 576 KB on the second.
    const std::size_t before = readFile(path).size();
    FilePrinterTarget target(path, Step);
    target.expectJobBytes(Expected);
    target.write(block);
    EXPECT_GE(spaceOf(path), before + Expected);
    if (aborted) {
      target.abortJob();
    } else {
      target.endJob();
    }
    EXPECT_TRUE(same(readFile(path), std::string(before + block.size(), 'x')));
  }
  {
    SCOPED_TRACE("a job that expects far more and ends at once: less than a step is left");
    const std::size_t before = readFile(path).size();
    const std::uint64_t spaceBefore = spaceOf(path);
    FilePrinterTarget target(path, Step);
    // Announces 64 MB and writes 64 KB. The file may keep at most one step, 1 MB, beyond the bytes
    // written, however much was announced.
    target.expectJobBytes(64 * Step);
    target.write(block);
    target.abortJob();
    EXPECT_TRUE(same(readFile(path), std::string(before + block.size(), 'x')));
    EXPECT_LE(spaceOf(path), spaceBefore + Step + block.size());
  }
  {
    SCOPED_TRACE("a job of many steps");
    const std::size_t before = readFile(path).size();
    // 2 MB and 192 KB, that is 35 blocks: the job passes the end of a step twice, and doing so may
    // leave no gap or stray byte in the text.
    const std::size_t size = 2 * Step + 3 * block.size();
    FilePrinterTarget target(path, Step);
    target.expectJobBytes(size);
    for (std::size_t sent = 0; sent < size; sent += block.size()) target.write(block);
    target.endJob();
    EXPECT_TRUE(same(readFile(path), std::string(before + size, 'x')));
  }
  {
    SCOPED_TRACE("a file another appends to meanwhile");
    const std::size_t before = readFile(path).size();
    FilePrinterTarget target(path, Step);
    target.expectJobBytes(Expected);
    target.write(block);
    {
      // This stream closes at the end of the inner scope, which puts OTHER in the file before the
      // target writes again. That write must go to the end as it is then; a position remembered
      // from the first block would overwrite the five bytes.
      std::ofstream other(path, std::ios::app | std::ios::binary);
      other << "OTHER";
    }
    target.write(block);
    target.abortJob();
    EXPECT_TRUE(same(readFile(path), std::string(before + block.size(), 'x') + "OTHER" +
                                         std::string(block.size(), 'x')));
  }
  {
    SCOPED_TRACE("a FIFO");
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    FilePrinterTarget target(fifo);
    // A FIFO has no disk space to set aside, so the announced size must neither fail the job nor
    // add to the three bytes.
    target.expectJobBytes(Expected);
    target.write(bytesOf("ABC"));
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    target.endJob();
    ::close(reader);
  }
}

struct PathFault {
  const char* name;
  std::function<std::string(const PrinterTempDir&)> make;  // the path, with the fault in place
  int number;
  const char* words;  // what the system says after the path, "" for a printer's fault
};

// The # stands for the path, which is not known until the test has its temporary directory. The
// FIFO case also shows that opening must not wait for a reader to turn up.
const PathFault pathFaults[] = {
    {"a file in a directory that does not exist",
     [](const PrinterTempDir& d) { return d / "missing/labels.prn"; }, err::DeviceUnavailable,
     "Cannot open #: No such file or directory"},
    {"a FIFO nobody reads",
     [](const PrinterTempDir& d) {
       const std::string p = d / "fifo";
       ::mkfifo(p.c_str(), 0600);
       return p;
     },
     err::DeviceUnavailable, ""},
    {"a directory",
     [](const PrinterTempDir& d) {
       std::filesystem::create_directory(d / "dir");
       return d / "dir";
     },
     err::DeviceIoError, "Cannot open #: Is a directory"},
    {"a path through a regular file",
     [](const PrinterTempDir& d) {
       std::ofstream(d / "plain") << "x";
       return d / "plain/labels.prn";
     },
     err::DeviceUnavailable, "Cannot open #: Not a directory"},
};

class FilePrinterFaults : public testing::TestWithParam<PathFault> {};

TEST_P(FilePrinterFaults, ComeBackAsTheirNumber) {
  const PathFault& c = GetParam();
  PrinterTempDir dir;
  const std::string path = c.make(dir);
  // Making the target succeeds even for a bad path, and printLine() only buffers, so the fault
  // comes out of endJob().
  auto target = openPrinterTarget(path);
  PrinterStream stream(target.get());
  stream.printLine("LABEL");
  EXPECT_EQ(errorNumberOf([&] { stream.endJob(); }), c.number) << c.name << ": " << path;
  std::string words = c.words;
  if (const auto at = words.find('#'); at != std::string::npos) words.replace(at, 1, path);
  // A fault ends only the job it struck. Printing again starts a new one, which must try the path
  // again and fail again; this round checks the text of the fault.
  stream.printLine("LABEL");
  try {
    stream.endJob();
    ADD_FAILURE() << c.name << ": no fault the second time";
  } catch (const Error& e) {
    EXPECT_EQ(e.detail(), words) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FilePrinterFaults, testing::ValuesIn(pathFaults));

// A small file system of its own, full after a few blocks; skipped where the
// test may not mount one.
class SmallFileSystem {
 public:
  // Needs the right to mount. Without it mounted_ is false and the directory stays an ordinary
  // one, so a test must ask mounted() before it relies on the small size.
  SmallFileSystem() {
    mounted_ =
        ::mount("tmpfs", (dir_ / "").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
  }
  ~SmallFileSystem() {
    // Runs before dir_ is destroyed, so the mount is out of the way by then. MNT_DETACH takes it
    // out of the tree even if a file there is still open.
    if (mounted_) ::umount2((dir_ / "").c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  PrinterTempDir dir_;
  bool mounted_ = false;
};

TEST(FilePrinterTarget, AFullDiskSaysSoInTheSystemsWords) {
  SmallFileSystem disk;
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  const std::string path = disk / "labels.prn";
  FilePrinterTarget target(path);
  PrinterStream stream(&target);
  const std::string block = numberedLines(1000);
  try {
    // The fault may come from print(), when a block is written out, or from endJob(), so both are
    // inside the try.
    for (int i = 0; i < 100; ++i) stream.print(block);  // 4 MB
    stream.endJob();
    ADD_FAILURE() << "4 MB fit on a disk of 256 KB";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::DeviceIoError);
    EXPECT_EQ(e.detail(), "Cannot write " + path + ": No space left on device");
  }
  // What fit stays, and is the start of the job.
  const std::string kept = readFile(path);
  EXPECT_GT(kept.size(), 0u);
  // The disk may fill in the middle of a block. Comparing with the start of the job accepts a cut
  // at any byte, but no gap and no bytes written twice.
  EXPECT_EQ(kept, times(100, block).substr(0, kept.size()));
}

TEST(PrinterTargets, AMissingDeviceIsNoPortAndIsNeverCreated) {
  const std::string path = "/dev/varnello-no-such-lp0";
  auto target = openPrinterTarget(path);
  // An ordinary missing file is created, but a missing path under /dev must not be: run by root,
  // that would leave a regular file there that takes the print jobs.
  EXPECT_EQ(errorNumberOf([&] { target->write(bytesOf("X")); }), err::DeviceUnavailable);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// /dev/full answers like an lp port out of paper with abort-on-error: ENOSPC.
TEST(PrinterTargets, ADeviceWithNoRoomIsOutOfPaper) {
  auto target = openPrinterTarget(std::string("/dev/full"));
  // A regular file with the same ENOSPC gives DeviceIoError, so the kind of file decides the
  // number.
  EXPECT_EQ(errorNumberOf([&] { target->write(bytesOf("X")); }), err::OutOfPaper);
}

TEST(PrinterTargets, ACharacterDeviceWithoutPrinterStatusTakesTheBytes) {
  auto target = openPrinterTarget(std::string("/dev/null"));
  PrinterStream stream(target.get());
  stream.print(numberedLines(3000));
  EXPECT_NO_THROW(stream.endJob());
}

TEST(PrinterTargets, MalformedTextIsRefused) {
  // An address without a host is refused when the target is made, not later as a device error from
  // a write.
  EXPECT_THROW(openPrinterTarget(std::string("socket://")), std::invalid_argument);
}

}  // namespace
}  // namespace varnello
