#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace varnello {

// A picture that could not be written; `error` is the errno behind it.
class PreviewWriteError : public std::runtime_error {
 public:
  PreviewWriteError(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
  int error() const noexcept { return error_; }

 private:
  int error_;
};

// The file a picture is written to: a temporary file beside it, renamed over
// it at commit(), so that a reader never sees half a picture and a failure
// leaves the old one as it was. "-" is standard output, written as it goes.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws PreviewWriteError.
  void write(const void* bytes, std::size_t count);
  void commit();

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(const std::string& doing, int error);

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace varnello
