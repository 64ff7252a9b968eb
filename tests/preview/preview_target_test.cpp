/*
 * Drives a PreviewPrinterTarget through a PrinterStream and reads the PDF it draws back with
 * pdftotext. Bytes given to print() show in the picture once endJob() is called. The
 * PreviewPicture belongs to the test and outlives the jobs, so labels and font settings add up
 * from one job to the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "preview/preview_picture.h"
#include "tests/devices/scratch_dir.h"
#include "tests/preview/preview_test_support.h"
#include "toolkit/devices/preview_printer_target.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

class PreviewTargetTest : public ScratchDirTest {
 protected:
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
    // Starts again one byte on, so overlapping matches count too.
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
  // One label from the first job and two from the second.
  EXPECT_EQ(count(pdfText("out.pdf"), "12 OAK ST"), 3u);
  // Replaced by renaming: no temporary file is left beside it.
  EXPECT_EQ(entries(), (std::vector<std::string>{"out.pdf"}));
}

TEST_F(PreviewTargetTest, AFontPressChangesTheLabelsPrintedAfterIt) {
  PreviewPicture picture{PreviewOptions{}};
  PreviewPrinterTarget target("out.pdf", picture);
  PrinterStream stream(&target);
  stream.print(FontPresses[10].bytes);  // Double Wide
  // A job of its own, with no text: the setting has to last into the next.
  stream.endJob();
  stream.print(workedStandardLabel());
  stream.endJob();
  EXPECT_EQ(count(pdfText("out.pdf"), "label 1: line 1 runs past the right edge of the label"), 1u);
}

TEST_F(PreviewTargetTest, APictureInAMissingDirectoryIsAPrinterThatIsNotThere) {
  PreviewPicture picture{PreviewOptions{}};
  PreviewPrinterTarget target("missing/out.pdf", picture);
  PrinterStream stream(&target);
  // Outside the try: print() must succeed, and the missing directory show only at endJob().
  stream.print(workedStandardLabel());
  try {
    stream.endJob();
    FAIL() << "no fault";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), err::DeviceUnavailable);
  }
}

}  // namespace
}  // namespace varnello
