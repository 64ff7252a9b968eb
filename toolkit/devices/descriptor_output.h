#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace varnello {

// Writes all of `bytes` to a non-blocking descriptor, waiting while it takes
// nothing. Returns 0, the errno of the failure, or ETIMEDOUT when nothing went
// out for `noProgress`. Sockets are written with MSG_NOSIGNAL. While it
// waits, `waiting` is called about every PrinterTarget::WaitTick and after
// every signal; what it throws ends the write, and the time it takes does not
// count as waiting.
int writeAllBytes(int fd, std::span<const std::uint8_t> bytes, bool socket,
                  std::chrono::milliseconds noProgress, const std::function<void()>& waiting);

// A reader that went away must come back as EPIPE, not end the program.
void ignoreBrokenPipes();

}  // namespace varnello
