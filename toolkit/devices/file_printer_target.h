#pragma once

#include <cstdint>
#include <string>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// A regular file, appended to and created when missing; also a FIFO or any
// other path that is not a character device. A FIFO's reader has a printer's
// faults (none: 68, gone: 25, taking nothing: 24); every other failure
// carries the system's words naming the file ("Cannot write labels.prn: No
// space left on device"). The path "-" is standard output. A job dropped
// takes back out of a FIFO or a pipe what its reader has not read.
class FilePrinterTarget : public PrinterTarget {
 public:
  static constexpr const char* StandardOutput = "-";
  // `roomStep`: see expectJobBytes().
  explicit FilePrinterTarget(std::string path, std::uint64_t roomStep = RoomStep);
  ~FilePrinterTarget() override;
  FilePrinterTarget(const FilePrinterTarget&) = delete;
  FilePrinterTarget& operator=(const FilePrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  void abortJob() noexcept override;
  std::optional<std::uint64_t> jobBytesTaken() const noexcept override { return jobTaken_; }
  // RegularFileBlockSize for a regular file, or a path where there is none
  // yet (one is made); a FIFO or a device gets a printer's.
  std::size_t blockSize() const override { return blockSize_; }
  static constexpr std::size_t RegularFileBlockSize = 256 * 1024;
  // A regular file gets the disk space for them past its end, a room step
  // (RoomStep unless the constructor was given another) at a time ahead of
  // the bytes: its size grows only as bytes go in. What a job
  // that ends early leaves of that room (less than a step) stays the file's,
  // past its end, until bytes appended later fill it or the file is cut or
  // removed.
  void expectJobBytes(std::uint64_t bytes) override { expected_ = bytes; }
  static constexpr std::uint64_t RoomStep = 16 * 1024 * 1024;

 private:
  [[noreturn]] void fault(const char* doing, int error);
  void makeRoom();
  void openStandardOutput();
  void close() noexcept;

  std::string path_;
  int fd_ = -1;
  int restoreFlags_ = -1;  // standard output's flags, to set again at the end
  bool fifo_ = false;
  std::uint64_t jobTaken_ = 0;
  std::size_t blockSize_;
  std::uint64_t roomStep_;
  std::uint64_t expected_ = 0;  // bytes the job still expects room for
  std::uint64_t end_ = 0;       // where the job's next byte goes
  std::uint64_t roomEnd_ = 0;   // where the room made for it ends
};

}  // namespace varnello
