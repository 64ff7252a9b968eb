/*
 * Checks a printer target that spools the bytes of its jobs and has a picture drawn from them when
 * a job ends. ReadingPicture does the drawing here: it reads the stream it is handed to the end
 * and records it with the output path, so tests can compare what was to be drawn. The target goes
 * on using the picture after construction, so the picture is declared first and outlives it.
 */
#include "toolkit/devices/preview_printer_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <string>
#include <vector>

#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

// Keeps what each drawing read of the stream; can be told to fail once.
class ReadingPicture : public StreamPicture {
 public:
  void draw(int fd, const std::string& path) override {
    // Reads from wherever the descriptor stands and never seeks, so a drawing holds the earlier
    // jobs only if the target hands the stream over at its start.
    std::string stream;
    char block[256];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) stream.append(block, static_cast<std::size_t>(n));
    paths.push_back(path);
    // The path is recorded before this check and the stream after it, so a failed drawing shows in
    // paths but not in drawn. The number is cleared before the throw, so one setting fails one
    // drawing.
    if (failWith != 0) {
      const int number = failWith;
      failWith = 0;
      throw Error(number);
    }
    drawn.push_back(stream);
  }
  std::vector<std::string> drawn;
  std::vector<std::string> paths;
  int failWith = 0;
};

TEST(PreviewPrinterTarget, DrawsEverythingSentSinceTheStartAtTheEndOfEachJob) {
  ReadingPicture picture;
  PreviewPrinterTarget target("out.pdf", picture);
  PrinterStream stream(&target);
  stream.print("\x07\x1b@");
  stream.endJob();
  stream.printLine("Ann");
  stream.printLine("Bob");
  stream.endJob();
  EXPECT_EQ(picture.drawn, (std::vector<std::string>{"\x07\x1b@", "\x07\x1b@Ann\r\nBob\r\n"}));
  EXPECT_EQ(picture.paths, (std::vector<std::string>{"out.pdf", "out.pdf"}));
}

TEST(PreviewPrinterTarget, DrawsNothingNewWhenNothingWasSent) {
  ReadingPicture picture;
  PreviewPrinterTarget target("out.pdf", picture);
  // Of the three job ends only the second follows a write, so one drawing is expected.
  target.endJob();
  target.write({reinterpret_cast<const std::uint8_t*>("a"), 1});
  target.endJob();
  target.endJob();
  EXPECT_EQ(picture.drawn.size(), 1u);
}

// The print whose picture could not be drawn is not in the next picture: the
// user saw it fail, and prints it again.
TEST(PreviewPrinterTarget, APictureThatFailsIsAPrinterFaultAndItsPrintIsNotKept) {
  ReadingPicture picture;
  PreviewPrinterTarget target("out.pdf", picture);
  PrinterStream stream(&target);
  picture.failWith = err::DeviceUnavailable;
  stream.printLine("Ann");
  try {
    stream.endJob();
    FAIL() << "no fault";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), err::DeviceUnavailable);
  }
  stream.abortJob();
  picture.failWith = 0;
  stream.printLine("Bob");
  stream.endJob();
  EXPECT_EQ(picture.drawn, (std::vector<std::string>{"Bob\r\n"}));
}

TEST(PreviewPrinterTarget, SaysSoWhenThereIsNoRoomForTheStream) {
  ReadingPicture picture;
  const char* old = std::getenv("TMPDIR");
  // A copy, because setenv() may make the pointer from getenv() invalid.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", "/nonexistent-directory", 1);
  try {
    PreviewPrinterTarget target("out.pdf", picture);
    ADD_FAILURE() << "a spool in a missing directory";
  } catch (const std::system_error& failure) {
    EXPECT_NE(std::string(failure.what()).find("/nonexistent-directory"), std::string::npos);
  }
  if (old != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(PreviewPrinterTarget, IsChosenByItsAddressOnlyWhereThereIsAPicture) {
  EXPECT_THROW(openPrinterTarget(std::string("preview:out.pdf")), std::invalid_argument);
  ReadingPicture picture;
  // The picture gets the path without the "preview:" prefix.
  auto target = openPrinterTarget("preview:out.pdf", &picture);
  target->write({reinterpret_cast<const std::uint8_t*>("x"), 1});
  target->endJob();
  EXPECT_EQ(picture.paths, (std::vector<std::string>{"out.pdf"}));
}

}  // namespace
}  // namespace varnello
