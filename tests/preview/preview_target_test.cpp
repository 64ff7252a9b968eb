/*
 * Prints labels through a PrinterStream into a PDF and checks what is on the page, or what the
 * caller is told when the PDF cannot be made. A test builds a picture, then a target on it, then a
 * stream on the target; bytes go in with print(), and the PDF is there once endJob() returns. It
 * is read back as text with pdftotext. The full-disk tests mount a small tmpfs of their own and
 * are skipped where that is not permitted.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <cstdio>
#include <string>
#include <vector>

#include "preview/preview_picture.h"
#include "tests/devices/scratch_dir.h"
#include "tests/preview/preview_test_support.h"
#include "toolkit/devices/preview_printer_target.h"
#include "toolkit/devices/printer_fault.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

class PreviewTargetTest : public ScratchDirTest {
 protected:
  // Needs pdftotext on the PATH. Without it, or without the PDF, the text is empty and count()
  // gives 0, so the test's expectation is what fails. The path must not hold a single quote.
  static std::string pdfText(const std::string& pdf) {
    FILE* pipe = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
    std::string text;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, n);
    ::pclose(pipe);
    return text;
  }
  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
  }
};

TEST_F(PreviewTargetTest, EachPrintCommandRedrawsThePdfWithAllPrintedSoFar) {
  PreviewPicture picture{PreviewOptions{}};
  PreviewPrinterTarget target("out.pdf", picture);
  PrinterStream stream(&target);
  stream.print(workedStandardLabel());
  stream.endJob();
  EXPECT_EQ(count(pdfText("out.pdf"), "12 OAK ST"), 1u);

  stream.print(workedStandardLabel(2));
  stream.endJob();
  // One label from the first job and two from this one: the picture carries over from job to job.
  EXPECT_EQ(count(pdfText("out.pdf"), "12 OAK ST"), 3u);
  // Replaced by renaming: no temporary file is left beside it.
  EXPECT_EQ(entries(), (std::vector<std::string>{"out.pdf"}));
}

TEST_F(PreviewTargetTest, AFontPressChangesTheLabelsPrintedAfterIt) {
  PreviewPicture picture{PreviewOptions{}};
  PreviewPrinterTarget target("out.pdf", picture);
  PrinterStream stream(&target);
  // Sent as a job with no label in it, so the width has to outlast endJob() to reach the label
  // printed next.
  stream.print(FontPresses[10].bytes);  // Double Wide
  stream.endJob();
  stream.print(workedStandardLabel());
  stream.endJob();
  EXPECT_EQ(count(pdfText("out.pdf"), "label 1: line 1 runs past the right edge of the label"), 1u);
}

TEST_F(PreviewTargetTest, APictureInAMissingDirectoryIsAPrinterThatIsNotThere) {
  PreviewPicture picture{PreviewOptions{}};
  PreviewPrinterTarget target("missing/out.pdf", picture);
  PrinterStream stream(&target);
  stream.print(workedStandardLabel());
  try {
    stream.endJob();
    FAIL() << "no fault";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), err::DeviceUnavailable);
  }
}

// A disk of its own, full at the size the test gives; unmounted with the
// object.
class SmallDisk {
 public:
  SmallDisk(const std::string& where, const char* size) : path_(where) {
    std::filesystem::create_directory(path_);
    // Mounting needs privileges, so a failure is kept for the test to skip on instead of thrown.
    // The reason is taken at once, before another call can change errno.
    mounted_ =
        ::mount("tmpfs", path_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

// A picture on a full disk says so in the system's words, as the screen
// shows them.
TEST_F(PreviewTargetTest, APictureOnAFullDiskIsToldInTheSystemsWords) {
  const SmallDisk disk(std::filesystem::absolute("disk").string(), "4k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of our own here: " << disk.why();
  PreviewPicture picture{PreviewOptions{}};
  PreviewPrinterTarget target("disk/out.pdf", picture);
  PrinterStream stream(&target);
  stream.print(workedStandardLabel());
  std::string said;
  try {
    stream.endJob();
    ADD_FAILURE() << "no fault";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), err::DeviceIoError);
    said = printerFaultMessage(error);
  }
  EXPECT_EQ(said, "Cannot write 'disk/out.pdf': No space left on device");
  // Nothing is left on the disk, not even half a picture.
  EXPECT_TRUE(std::filesystem::is_empty("disk"));
}

// The spool that keeps the printed bytes in $TMPDIR on a full disk: the
// print fails in the system's words, and what it sent is not kept.
TEST_F(PreviewTargetTest, AFullSpoolIsToldInTheSystemsWords) {
  const SmallDisk disk(std::filesystem::absolute("tmp").string(), "4k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of our own here: " << disk.why();
  const std::string tmp = std::filesystem::absolute("tmp").string();
  const char* old = std::getenv("TMPDIR");
  // A copy, since setenv() may invalidate the string getenv() returned.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  PreviewPicture picture{PreviewOptions{}};
  std::string said;
  {
    // The target and the stream go out of scope before TMPDIR is put back and the disk is
    // unmounted.
    PreviewPrinterTarget target("out.pdf", picture);
    PrinterStream stream(&target);
    try {
      // 100 labels of 215 bytes are 21,500, well over the disk's 4k. The fault may come from a
      // print() or from endJob(), so both are inside the try.
      for (int i = 0; i < 100; ++i) stream.print(workedStandardLabel());
      stream.endJob();
      // Does not return as FAIL() would, so TMPDIR is still restored below.
      ADD_FAILURE() << "no fault";
    } catch (const Error& error) {
      said = printerFaultMessage(error);
      // Drops what the failed job sent; the count of 1 below depends on it.
      stream.abortJob();
    }
    // Room again: the next print is drawn alone.
    stream.print(workedStandardLabel());
    stream.endJob();
    EXPECT_EQ(count(pdfText("out.pdf"), "12 OAK ST"), 1u);
  }
  if (old != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_EQ(said, "Cannot keep the printed labels in " + tmp + ": No space left on device");
}

}  // namespace
}  // namespace varnello
