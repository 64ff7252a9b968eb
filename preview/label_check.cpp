/*
 * Finds printed lines that leave their label or run into another line. check gathers the ink of a
 * line into one box for each place across, and checkPlace measures each box against the label's
 * edges and the earlier lines kept for that label. That memory covers one row of labels and is
 * dropped when the row changes, so lines must arrive in paper order. The totals and the pitch fit
 * run on over the whole printout.
 */
#include "preview/label_check.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
  // The ink of the line over each label across.
  std::vector<std::optional<InkedLine>> inks(static_cast<std::size_t>(stock_.across));
  for (const PrintedCharacter& c : line) {
    if (!c.inked()) continue;
    std::optional<InkedLine>& ink = inks[static_cast<std::size_t>(stock_.placeAt(c.x))];
    // The first inked character opens the box and supplies the y that decides row and line number;
    // later ones only widen it.
    if (!ink) ink = InkedLine{c.y, c.top(), c.bottom(), c.x, c.x + c.width, 0};
    ink->top = std::min(ink->top, c.top());
    ink->bottom = std::max(ink->bottom, c.bottom());
    ink->left = std::min(ink->left, c.x);
    ink->right = std::max(ink->right, c.x + c.width);
  }
  for (int place = 0; place < stock_.across; ++place) {
    std::optional<InkedLine>& ink = inks[static_cast<std::size_t>(place)];
    if (ink) checkPlace(place, *ink, found);
  }
  return found;
}

void LabelCheck::checkPlace(int place, InkedLine& ink, std::vector<LabelTrouble>& found) {
  const std::int64_t row = stock_.labelAt(ink.y);
  if (row != label_) {
    label_ = row;
    lines_.assign(static_cast<std::size_t>(stock_.across), {});
    crossed_.assign(static_cast<std::size_t>(stock_.across), false);
  }
  // With three across, place 2 of row 1 is label 5, which describe shows as label 6.
  const std::int64_t label = row * stock_.across + place;
  std::vector<InkedLine>& lines = lines_[static_cast<std::size_t>(place)];
  // No earlier line means first ink on this label, so each is counted once.
  if (lines.empty()) ++inkedLabels_;
  fit_.line(ink.y, ink.top, ink.bottom);
  const double top = stock_.labelTop(row);
  // Lines are 60 units high. The first label's top is at -15, so y = 0 gives floor(15 / 60) + 1 =
  // 1 and y = 60 gives floor(75 / 60) + 1 = 2.
  ink.number = static_cast<int>(std::floor((static_cast<double>(ink.y) - top) / 60.0)) + 1;
  auto add = [&](LabelTrouble::Kind kind, int other = 0) {
    found.push_back({label, ink.number, kind, other});
  };
  if (ink.right > stock_.labelRight(place)) add(LabelTrouble::Kind::PastRightEdge);
  if (ink.left < stock_.labelLeft(place)) add(LabelTrouble::Kind::PastLeftEdge);
  if (static_cast<double>(ink.top) < top) add(LabelTrouble::Kind::AboveLabel);
  // On the default stock the first label ends at -15 + 337.5 = 322.5 units, so ink down to 324
  // crosses.
  if (static_cast<double>(ink.bottom) > top + stock_.heightUnits()) {
    add(LabelTrouble::Kind::IntoNextLabel);
    // Several lines of one label may cross, but the label counts once.
    if (!crossed_[static_cast<std::size_t>(place)]) ++crossingLabels_;
    crossed_[static_cast<std::size_t>(place)] = true;
  }
  for (const InkedLine& earlier : lines) {
    // Double height reaches up over the lines above, and an earlier one
    // down over this one.
    const bool overlapping = earlier.top < ink.bottom && ink.top < earlier.bottom;
    const bool across = earlier.left < ink.right && ink.left < earlier.right;
    // Ink that merely touches does not overlap, and printing again on the same line number is no
    // trouble. Only the first line hit is reported.
    if (overlapping && across && earlier.number != ink.number) {
      add(LabelTrouble::Kind::OverLine, earlier.number);
      break;
    }
  }
  // A label holds a handful of lines; a stream that never moves the paper
  // on would grow this without bound.
  if (lines.size() == 64) lines.erase(lines.begin());
  lines.push_back(ink);
}

}  // namespace varnello
