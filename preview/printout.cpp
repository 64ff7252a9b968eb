/*
 * Cuts the run of printed lines into pages, one buffered at a time. A line first pushes out the
 * pages that end before its label, then passes the trouble check and joins the page now filling;
 * finish() emits what is left. A character reaching below a page's last label is carried to the
 * next page too, so both show it. The last label asked for, too much blank paper or a sink
 * returning false sets done_, and later lines are then ignored.
 */
#include "preview/printout.h"

#include <algorithm>
#include <cmath>

namespace varnello {

Printout::Printout(const LabelStock& stock, std::int64_t labelsPerPage, PrintoutPageSink& pages,
                   std::optional<std::int64_t> lastLabel)
    : stock_(stock),
      labelsPerPage_(std::max<std::int64_t>(1, labelsPerPage)),
      pages_(pages),
      lastLabel_(lastLabel),
      check_(stock) {
  page_.labelCount = labelsPerPage_;
  if (lastLabel_) page_.labelCount = std::min(page_.labelCount, *lastLabel_ + 1);
}

// Leaves out the typeface, double strike and some other fields of the mode. Places differing only
// there share a hash but stay apart, since operator== compares the whole mode.
std::size_t Printout::PlaceHash::operator()(const Place& p) const noexcept {
  std::size_t h = std::hash<std::int64_t>()(p.y);
  h = h * 31 + std::hash<int>()(p.x);
  h = h * 31 + std::hash<char32_t>()(p.glyph);
  h = h * 31 + static_cast<std::size_t>(p.mode.pitch) * 7 + p.mode.condensed +
      2 * p.mode.doubleWide + 4 * p.mode.doubleWideLine + 8 * p.mode.doubleHigh +
      16 * p.mode.emphasized + 32 * p.mode.italic + 64 * p.mode.underline;
  return h;
}

// Makes the limit the last label, so that emitUntil() ends the printout there. Before anything is
// inked lastInked_ is -1: label 9999 still passes, label 10000 stops the run at 9999.
bool Printout::pastBlankPaper(std::int64_t label) {
  if (label <= lastInked_ + MaxBlankLabels) return false;
  stoppedOnBlank_ = lastInked_ + MaxBlankLabels;
  lastLabel_ = *stoppedOnBlank_;
  if (page_.firstLabel + page_.labelCount > *lastLabel_ + 1)
    page_.labelCount = std::max<std::int64_t>(1, *lastLabel_ + 1 - page_.firstLabel);
  emitUntil(*lastLabel_ + 1);
  done_ = true;
  return true;
}

void Printout::printLine(std::span<const PrintedCharacter> line) {
  if (done_ || line.empty()) return;
  const std::int64_t label = stock_.labelAt(line.front().y);
  if (lastLabel_ && label > *lastLabel_) {
    emitUntil(*lastLabel_ + 1);
    return;
  }
  if (pastBlankPaper(label)) return;
  emitUntil(label);
  if (done_) return;
  for (const LabelTrouble& trouble : check_.check(line)) {
    ++troubleCount_;
    if (trouble.label != lastTroubledLabel_) {
      ++troubledLabels_;
      lastTroubledLabel_ = trouble.label;
    }
    if (troubles_.size() < ReportedTroubles) troubles_.push_back(trouble);
    ++page_.troubleCount;
    // Past the cap, the first trouble of a further label is still kept, so that the label can be
    // marked.
    if (page_.troubles.size() < PageTroubles || page_.troubles.back().label != trouble.label)
      page_.troubles.push_back(trouble);
  }
  for (const PrintedCharacter& c : line)
    if (c.inked()) lastInked_ = std::max(lastInked_, stock_.labelAt(c.y));
  keep(line);
}

void Printout::keep(std::span<const PrintedCharacter> line) {
  if (page_.characters.size() + line.size() <= OverprintsLookedForAbove && places_.empty()) {
    page_.characters.insert(page_.characters.end(), line.begin(), line.end());
    return;
  }
  // Filled when a line first takes the page over the limit, as 99,990 characters and a line of 20
  // do. Doubles already on the page stay; only later ones are dropped.
  if (places_.empty())
    for (const PrintedCharacter& c : page_.characters) places_.insert({c.x, c.y, c.glyph, c.mode});
  for (const PrintedCharacter& c : line)
    if (places_.insert({c.x, c.y, c.glyph, c.mode}).second) page_.characters.push_back(c);
}

// Emits pages until `label` is on the page being filled.
void Printout::emitUntil(std::int64_t label) {
  while (!done_ && label >= pageEnd()) emitPage();
}

void Printout::emitPage() {
  const double end = stock_.labelTop(pageEnd());
  carried_.clear();
  for (const PrintedCharacter& c : page_.characters)
    if (static_cast<double>(c.bottom()) > end) carried_.push_back(c);
  labelsDrawn_ = pageEnd();
  if (!pages_.page(page_) || (lastLabel_ && pageEnd() > *lastLabel_)) done_ = true;
  page_.number += 1;
  // pageEnd() is worked out from firstLabel and labelCount, so this comes before the count
  // changes. With 3 labels a page and last label 4, the second page starts at 3 and holds min(3, 4
  // + 1 - 3) = 2.
  page_.firstLabel = pageEnd();
  page_.labelCount = labelsPerPage_;
  if (lastLabel_) page_.labelCount = std::min(page_.labelCount, *lastLabel_ + 1 - page_.firstLabel);
  page_.troubles.clear();
  page_.troubleCount = 0;
  page_.characters.swap(carried_);
  places_.clear();
}

void Printout::finish(std::int64_t paperEnd) {
  if (done_) return;
  // The labels the lines so far took, and at least the one printed on.
  std::int64_t labels = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::ceil(static_cast<double>(paperEnd) / stock_.pitchUnits())));
  // Ink may reach below where the paper stopped. bottom() lies just past the cell, so the - 1
  // keeps a character ending on a label's edge from taking the next label.
  for (const PrintedCharacter& c : page_.characters)
    if (c.inked()) labels = std::max(labels, stock_.labelAt(c.bottom() - 1) + 1);
  // Blank paper fed past the last label printed on is drawn only so far.
  if (labels > lastInked_ + 1 + MaxBlankLabels) {
    stoppedOnBlank_ = lastInked_ + MaxBlankLabels;
    labels = *stoppedOnBlank_ + 1;
  }
  if (lastLabel_) labels = std::min(labels, *lastLabel_ + 1);
  while (!done_ && labels > page_.firstLabel) {
    if (labels < pageEnd()) page_.labelCount = labels - page_.firstLabel;
    emitPage();
  }
  done_ = true;
}

}  // namespace varnello
