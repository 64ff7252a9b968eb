#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <thread>

namespace varnello {

// The last few KiB a command writes on its standard error, kept so that a
// command that fails can be told in its own words, while none of it reaches
// the terminal (the screen may be on it). A thread reads the pipe as the
// command writes, so that a talkative command never waits on it.
class CommandErrorTail {
 public:
  static constexpr std::size_t Kept = 4096;

  // Throws std::system_error when no pipe or thread can be had.
  CommandErrorTail();
  ~CommandErrorTail();
  CommandErrorTail(const CommandErrorTail&) = delete;
  CommandErrorTail& operator=(const CommandErrorTail&) = delete;

  // The end the command writes to, for its standard error.
  int commandEnd() const { return commandEnd_; }
  // Once the command runs: our copy of its end is closed, so that the pipe
  // ends when the command's processes have all let it go.
  void commandStarted();
  // Reads what is there still, stops, and gives the last line that is not
  // blank, without its line end ("" for none).
  std::string lastLine();

 private:
  void read();
  void keep(const char* bytes, std::size_t count);

  int ourEnd_ = -1;
  int commandEnd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::thread reader_;
  std::array<char, Kept> tail_{};
  std::size_t size_ = 0;
};

}  // namespace varnello
