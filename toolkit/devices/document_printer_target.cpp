/*
 * Printer bytes collect in an unlinked spool file, and the end of a job that brought some turns
 * them into a document. The whole spool is read again from its start for each document, so earlier
 * bytes still act on later labels. What labels_ and printStarts_ hold decides which labels are new
 * and where fresh sheets begin. The drawing goes to a path of its own first, then is renamed over
 * the target file or copied into the queue as one job.
 */
#include "toolkit/devices/document_printer_target.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "toolkit/core/error.h"

namespace varnello {

namespace {

// An unnamed file in the temporary directory: nothing is left behind however
// the program ends.
int openSpool() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
  std::string pattern = dir + "/varnello-document-XXXXXX";
  // The call writes the chosen name over the X's in pattern, which is why the string is mutable
  // and why the unlink below uses it.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(),
                            "no room for the printer stream of the sheets in " + dir);
  ::unlink(pattern.c_str());
  return fd;
}

// A file drawn beside where it goes, removed unless it was put in place.
class Drawing {
 public:
  explicit Drawing(std::string path) : path_(std::move(path)) {}
  // After a successful rename nothing is left under this path, so the unlink then leaves the
  // finished file alone.
  ~Drawing() { ::unlink(path_.c_str()); }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string temporaryDocument() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/varnello-sheets-" +
         std::to_string(::getpid()) + ".pdf";
}

}  // namespace

DocumentPrinterTarget::DocumentPrinterTarget(StreamDocument& document,
                                             std::unique_ptr<PrinterTarget> queue, std::string file)
    : document_(document), queue_(std::move(queue)), file_(std::move(file)), spool_(openSpool()) {}

DocumentPrinterTarget::~DocumentPrinterTarget() { ::close(spool_); }

void DocumentPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(spool_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Error(err::DeviceIoError);
    done += static_cast<std::size_t>(n);
  }
  // Empty writes do not count, so a job made only of them draws nothing.
  changed_ = changed_ || !bytes.empty();
}

void DocumentPrinterTarget::endJob() {
  if (!changed_) return;
  // Cleared before delivery, so a delivery that throws is not tried again by a later endJob()
  // without new bytes.
  changed_ = false;
  deliver(labels_);
}

void DocumentPrinterTarget::deliver(std::int64_t from) {
  // The labels of this print, if any, begin on fresh sheets.
  std::vector<std::int64_t> starts = printStarts_;
  // With printStarts_ {0} and 3 labels drawn, the next print has from = 3 and starts {0, 3}. The
  // first print has from = 0, which is already there. The work is on a copy, so a failed drawing
  // leaves printStarts_ as it was.
  if (starts.back() != from) starts.push_back(from);
  const Drawing drawing(queue_ ? temporaryDocument() : file_ + ".new.pdf");
  if (::lseek(spool_, 0, SEEK_SET) != 0) throw Error(err::DeviceIoError);
  // A queue gets only the labels from `from` on, while a file is replaced whole and needs them
  // from 0.
  const std::int64_t labels = document_.draw(spool_, starts, queue_ ? from : 0, drawing.path());
  // Reading and writing share one file offset, so it must return to the end before the next
  // write() appends.
  if (::lseek(spool_, 0, SEEK_END) < 0) throw Error(err::DeviceIoError);
  if (labels <= from) return;  // a font press: nothing to print
  // Drawn once: a print that then fails is dropped, as on any printer.
  printStarts_ = std::move(starts);
  labels_ = labels;
  // Taken out before anything below can throw, so the name serves this print only.
  const std::string name = std::exchange(name_, {});

  if (!queue_) {
    if (::rename(drawing.path().c_str(), file_.c_str()) != 0) throw Error(err::DeviceIoError);
  } else {
    if (!queue_->takeDocumentAs(document_.format())) throw Error(err::DeviceIoError);
    if (!name.empty()) queue_->nameJob(name);
    const int fd = ::open(drawing.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(err::DeviceIoError);
    try {
      std::uint8_t block[64 * 1024];
      for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Error(err::DeviceIoError);
        if (got == 0) break;
        queue_->write(std::span<const std::uint8_t>(block, static_cast<std::size_t>(got)));
      }
      // Ended inside the try, so a failure here also closes fd and aborts the queue's job.
      queue_->endJob();
    } catch (...) {
      ::close(fd);
      queue_->abortJob();
      throw;
    }
    ::close(fd);
  }
}

void DocumentPrinterTarget::abortJob() noexcept {
  changed_ = false;
  name_.clear();
  if (queue_) queue_->abortJob();
}

}  // namespace varnello
