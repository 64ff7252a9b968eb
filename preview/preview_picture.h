#pragma once

#include <string>

#include "preview/render_preview.h"
#include "toolkit/devices/stream_picture.h"

namespace varnello {

// The picture the preview printer target draws after each print command.
class PreviewPicture : public StreamPicture {
 public:
  explicit PreviewPicture(PreviewOptions options) : options_(std::move(options)) {}

  // A picture that cannot be written is a printer that cannot print: 68
  // where its directory is missing, as for a file target; 57 otherwise, in
  // the system's words ("Cannot write 'labels.pdf': No space left on
  // device").
  void draw(int fd, const std::string& path) override;

 private:
  PreviewOptions options_;
};

}  // namespace varnello
