/*
 * Reports a change only when the new caption differs from the old.
 */
#include "toolkit/forms/label.h"

namespace varnello {

void Label::setCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed();
}

}  // namespace varnello
