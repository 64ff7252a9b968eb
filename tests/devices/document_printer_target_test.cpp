/*
 * Runs DocumentPrinterTarget against a fake document and a fake queue that record what they are
 * given. Bytes go in through send(), one print per call; the document turns the stream so far into
 * one line of text, which arrives as a queue job or in a file. Comparing that line shows which
 * prints, which first label and which bytes the target passed on.
 */
#include "toolkit/devices/document_printer_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "toolkit/core/error.h"
#include "toolkit/testing/memory_printer_target.h"

namespace varnello {
namespace {

// A document of the stream's labels, one an "L" byte, that says what it was
// asked to draw.
class ListedDocument : public StreamDocument {
 public:
  std::int64_t draw(int fd, const std::vector<std::int64_t>& printStarts, std::int64_t fromLabel,
                    const std::string& path) override {
    std::string stream;
    char block[4096];
    // Reads from the descriptor's current offset without seeking, so the expected texts need it to
    // stand at the stream's beginning on every call.
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) stream.append(block, static_cast<std::size_t>(got));
    std::string text = "prints";
    for (std::int64_t start : printStarts) text.append(" ").append(std::to_string(start));
    text.append("; from ").append(std::to_string(fromLabel)).append("; ");
    text.append(stream);
    // Written even when the stream has no label, so a missing file after a lone "p" is the
    // target's doing.
    std::ofstream(path) << text;
    // Counts over the whole stream, not from fromLabel: "LLpLLL" gives 5.
    return static_cast<std::int64_t>(std::count(stream.begin(), stream.end(), 'L'));
  }
  std::string format() const override { return "application/pdf"; }
};

// A queue of a print server: it keeps each job's bytes and format.
class Queue : public MemoryPrinterTarget {
 public:
  bool takeDocumentAs(const std::string& format) override {
    formats.push_back(format);
    return true;
  }
  void endJob() override {
    MemoryPrinterTarget::endJob();
    // text() keeps growing across jobs, so each job is the part past sent_. The first job below is
    // 20 characters long, and the second is cut from offset 20.
    jobs.push_back(text().substr(sent_));
    sent_ = text().size();
  }
  std::vector<std::string> formats;
  std::vector<std::string> jobs;

 private:
  std::size_t sent_ = 0;
};

void send(PrinterTarget& target, const std::string& bytes) {
  target.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  target.endJob();
}

TEST(DocumentPrinterTarget, EachPrintWithLabelsIsOneDocumentJobAndAFontPressNone) {
  ListedDocument document;
  auto owned = std::make_unique<Queue>();
  // Taken before the move, as the target then owns the queue; valid only while the target lives.
  Queue& queue = *owned;
  DocumentPrinterTarget target(document, std::move(owned));
  send(target, "LL");
  send(target, "p");  // a font press: no label
  send(target, "LLL");
  ASSERT_EQ(queue.jobs.size(), 2u);
  // Each job holds the labels of its own print, on fresh sheets, read after
  // all that came before (the press too).
  EXPECT_EQ(queue.jobs[0], "prints 0; from 0; LL");
  // Labels count from 0, so after "LL" this print starts at 2; the press added no label and no
  // start.
  EXPECT_EQ(queue.jobs[1], "prints 0 2; from 2; LLpLLL");
  EXPECT_EQ(queue.formats, (std::vector<std::string>{"application/pdf", "application/pdf"}));
}

class DocumentFile : public ScratchDirTest {};

TEST_F(DocumentFile, TheFileHoldsEveryPrintSoFarAndNothingBeforeTheFirstLabel) {
  ListedDocument document;
  DocumentPrinterTarget target(document, nullptr, "sheets.pdf");
  send(target, "p");
  EXPECT_FALSE(std::filesystem::exists("sheets.pdf")) << "a font press alone draws nothing";
  send(target, "L");
  EXPECT_EQ(get("sheets.pdf"), "prints 0; from 0; pL");
  send(target, "LL");
  // Unlike a queue job, the file is drawn from label 0 each time, though the second print starts
  // at 1.
  EXPECT_EQ(get("sheets.pdf"), "prints 0 1; from 0; pLLL");
  EXPECT_EQ(entries(), std::vector<std::string>{"sheets.pdf"}) << "no drawing is left beside it";
}

TEST(DocumentPrinterTarget, AQueueFaultIsThePrintersAndDropsThatPrintsLabels) {
  ListedDocument document;
  auto owned = std::make_unique<Queue>();
  Queue& queue = *owned;
  queue.failAfter(0, err::OutOfPaper);
  DocumentPrinterTarget target(document, std::move(owned));
  try {
    send(target, "L");
    FAIL() << "the fault did not come through";
  } catch (const Error& fault) {
    EXPECT_EQ(fault.number(), err::OutOfPaper);
  }
  queue.clearFault();
  send(target, "LL");
  ASSERT_EQ(queue.jobs.size(), 1u);
  // The failed label stays in the stream as number 0 and its start stays listed, but drawing
  // begins at 1, so it is not printed late.
  EXPECT_EQ(queue.jobs[0], "prints 0 1; from 1; LLL");
}

}  // namespace
}  // namespace varnello
