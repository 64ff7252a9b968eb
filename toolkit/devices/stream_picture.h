#pragma once

#include <string>

namespace varnello {

// Draws a printer stream as a picture of the label stock. The preview target
// is handed one by the program, so that devices know nothing of drawing.
class StreamPicture {
 public:
  virtual ~StreamPicture() = default;
  // Reads the stream from `fd`, at its start, to its end and replaces the
  // picture at `path` whole. Throws Error with a printer's number when the
  // picture cannot be made.
  virtual void draw(int fd, const std::string& path) = 0;
};

}  // namespace varnello
