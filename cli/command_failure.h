#pragma once

#include <stdexcept>
#include <string>

namespace varnello {

// What ends `varnello print` before anything was sent: the message for
// standard error and the exit status.
class CommandFailure : public std::runtime_error {
 public:
  CommandFailure(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace varnello
