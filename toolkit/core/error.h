#pragma once

#include <exception>
#include <string>

namespace varnello {

// An error a user can meet, carried by its number from the failing statement to
// the error trap of the command that runs it.
class Error : public std::exception {
 public:
  explicit Error(int number) : number_(number), text_("error " + std::to_string(number)) {}
  // With the system's own words for a failure that the number alone does not
  // tell, naming what failed ("Cannot write labels.prn: No space left on
  // device").
  Error(int number, std::string detail)
      : number_(number),
        text_(detail.empty() ? "error " + std::to_string(number) : detail),
        detail_(std::move(detail)) {}
  // With why it happened, for where there is room to say so (the command
  // line's standard error), while the screen still shows the number's own
  // message ("the certificate for printhost is not trusted").
  static Error withCause(int number, std::string cause) {
    Error error(number);
    if (!cause.empty()) error.text_ = cause;
    error.cause_ = std::move(cause);
    return error;
  }
  int number() const noexcept { return number_; }
  const char* what() const noexcept override { return text_.c_str(); }
  // Empty when the number says it all.
  const std::string& detail() const noexcept { return detail_; }
  // Empty when nothing more is known than the number.
  const std::string& cause() const noexcept { return cause_; }

 private:
  int number_;
  std::string text_;
  std::string detail_;
  std::string cause_;
};

// The error numbers the program and its services use.
namespace err {
inline constexpr int IllegalFunctionCall = 5;  // SetFocus on a control that cannot take it
inline constexpr int Overflow = 6;             // a number read from a file is out of range
inline constexpr int TypeMismatch = 13;        // a file item that is not a number
inline constexpr int DeviceTimeout = 24;       // printer: no progress for a long time
inline constexpr int DeviceFault = 25;         // printer: fault or offline
inline constexpr int OutOfPaper = 27;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int DeviceIoError = 57;  // printer: anything else
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEndOfFile = 62;
inline constexpr int BadFileName = 64;
inline constexpr int DeviceUnavailable = 68;  // printer: no port, host or listener
inline constexpr int DiskNotReady = 71;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int CantShowNonModalForm = 401;  // a window shown while a modal one is up
}  // namespace err

}  // namespace varnello
