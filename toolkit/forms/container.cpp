/*
 * Stores a frame's caption and asks for a repaint when it differs.
 */
#include "toolkit/forms/container.h"

namespace varnello {

void Frame::setCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed();
}

}  // namespace varnello
