#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/devices/printer_target.h"

namespace varnello {

inline constexpr std::uint16_t RawPrinterPort = 9100;

// A raw network printer or print server: one TCP connection per job.
// Unknown host, refused or unanswered connection: 68; the peer closing or
// resetting the connection while bytes of the job are still unacknowledged:
// 25; a send queue that does not drain for the no-progress time: 24.
class SocketPrinterTarget : public PrinterTarget {
 public:
  SocketPrinterTarget(std::string host, std::uint16_t port,
                      std::chrono::milliseconds connectTimeout = std::chrono::seconds(10));
  ~SocketPrinterTarget() override;
  SocketPrinterTarget(const SocketPrinterTarget&) = delete;
  SocketPrinterTarget& operator=(const SocketPrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  // Closes our side and waits until the printer has acknowledged every byte
  // (the kernel's send queue is empty): only then is the job printed.
  void endJob() override;
  // Resets the connection, so that the kernel drops what is still queued
  // for the printer instead of sending it after the job was given up.
  void abortJob() noexcept override;
  // What the printer acknowledged of the job.
  std::optional<std::uint64_t> jobBytesTaken() const noexcept override;

  // After the printer closed its side, how long an acknowledgement on its
  // way may take to arrive.
  static constexpr std::chrono::milliseconds PeerCloseGrace{1000};

 private:
  void connect();
  int unacknowledged();
  // Closes the connection: with a reset, or as a finished job closes it.
  void close(bool reset) noexcept;
  std::uint64_t acknowledged() const noexcept;
  // Waits a moment for the printer to confirm the bytes already sent to it.
  void awaitInFlight() const noexcept;

  std::string host_;
  std::uint16_t port_;
  std::chrono::milliseconds connectTimeout_;
  int fd_ = -1;
  std::optional<std::uint64_t> taken_;
  bool finSent_ = false;
};

}  // namespace varnello
