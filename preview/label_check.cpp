#include "preview/label_check.h"

#include <algorithm>
#include <cmath>

namespace varnello {

std::string describe(const LabelTrouble& trouble) {
  std::string text =
      "label " + std::to_string(trouble.label + 1) + ": line " + std::to_string(trouble.line) + " ";
  switch (trouble.kind) {
    case LabelTrouble::Kind::PastRightEdge:
      return text + "runs past the right edge of the label";
    case LabelTrouble::Kind::PastLeftEdge:
      return text + "starts left of the label";
    case LabelTrouble::Kind::AboveLabel:
      return text + "reaches above the label";
    case LabelTrouble::Kind::IntoNextLabel:
      return text + "crosses into the next label";
    case LabelTrouble::Kind::OverLine:
      return text + "prints over line " + std::to_string(trouble.otherLine);
  }
  return text;
}

std::vector<LabelTrouble> LabelCheck::check(std::span<const PrintedCharacter> line) {
  std::vector<LabelTrouble> found;
  bool inked = false;
  InkedLine ink{0, 0, 0, 0, 0, 0};
  for (const PrintedCharacter& c : line) {
    if (!c.inked()) continue;
    if (!inked) ink = {c.y, c.top(), c.bottom(), c.x, c.x + c.width, 0};
    inked = true;
    ink.top = std::min(ink.top, c.top());
    ink.bottom = std::max(ink.bottom, c.bottom());
    ink.left = std::min(ink.left, c.x);
    ink.right = std::max(ink.right, c.x + c.width);
  }
  if (!inked) return found;

  const std::int64_t label = stock_.labelAt(ink.y);
  if (label != label_) {
    label_ = label;
    lines_.clear();
  }
  const double top = stock_.labelTop(label);
  ink.number = static_cast<int>(std::floor((static_cast<double>(ink.y) - top) / 60.0)) + 1;
  auto add = [&](LabelTrouble::Kind kind, int other = 0) {
    found.push_back({label, ink.number, kind, other});
  };
  if (ink.right > stock_.labelRight()) add(LabelTrouble::Kind::PastRightEdge);
  if (ink.left < stock_.labelLeft()) add(LabelTrouble::Kind::PastLeftEdge);
  if (static_cast<double>(ink.top) < top) add(LabelTrouble::Kind::AboveLabel);
  if (static_cast<double>(ink.bottom) > top + stock_.heightUnits())
    add(LabelTrouble::Kind::IntoNextLabel);
  for (const InkedLine& earlier : lines_) {
    // Double height reaches up over the lines above, and an earlier one
    // down over this one.
    const bool overlapping = earlier.top < ink.bottom && ink.top < earlier.bottom;
    const bool across = earlier.left < ink.right && ink.left < earlier.right;
    if (overlapping && across && earlier.number != ink.number) {
      add(LabelTrouble::Kind::OverLine, earlier.number);
      break;
    }
  }
  // A label holds a handful of lines; a stream that never moves the paper
  // on would grow this without bound.
  if (lines_.size() == 64) lines_.erase(lines_.begin());
  lines_.push_back(ink);
  return found;
}

}  // namespace varnello
