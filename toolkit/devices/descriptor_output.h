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
// count as waiting. `written` hears how many bytes went out, also of a write
// that fails on the way.
int writeAllBytes(int fd, std::span<const std::uint8_t> bytes, bool socket,
                  std::chrono::milliseconds noProgress, const std::function<void()>& waiting,
                  std::uint64_t& written);

// A reading end of the pipe or FIFO that `fd` (either end) is, without
// waiting for a writer; -1 where there is none to be had. Holding it keeps
// no reader from the end of its input.
int openPipeReader(int fd);
// Takes out of the pipe that `reader` reads whatever no other reader has
// read yet, in one read, and says how many bytes that was: bytes that are
// then never read by the printer at the other end, and so were not taken.
// Nothing more may be written to the pipe meanwhile.
std::uint64_t drainPipe(int reader);

// A reader that went away must come back as EPIPE, not end the program.
void ignoreBrokenPipes();

}  // namespace varnello
