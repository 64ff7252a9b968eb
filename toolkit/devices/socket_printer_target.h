#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "toolkit/devices/printer_target.h"

namespace varnello {

inline constexpr std::uint16_t RawPrinterPort = 9100;

// A raw network printer or print server: one TCP connection per job.
// Unknown host, refused or unanswered connection: 68; the peer closing in
// the middle of a job: 25.
class SocketPrinterTarget : public PrinterTarget {
 public:
  SocketPrinterTarget(std::string host, std::uint16_t port,
                      std::chrono::milliseconds connectTimeout = std::chrono::seconds(10));
  ~SocketPrinterTarget() override;
  SocketPrinterTarget(const SocketPrinterTarget&) = delete;
  SocketPrinterTarget& operator=(const SocketPrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  // Closes our side and waits for the printer to close its own, so that no
  // byte is lost to a reset.
  void endJob() override;
  void abortJob() noexcept override;

 private:
  void connect();

  std::string host_;
  std::uint16_t port_;
  std::chrono::milliseconds connectTimeout_;
  int fd_ = -1;
};

}  // namespace varnello
