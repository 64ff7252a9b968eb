#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "preview/label_stock.h"

namespace varnello {

// Which pitch of label stock the printed lines would fit: for pitches of 1
// to 3 inches in steps of 1/6 inch (a line's height), each with the stock's
// gap between its labels, counts the inked lines that would not lie within
// one label. The stream does not say its stock; this says which would take
// it.
class PitchFit {
 public:
  explicit PitchFit(const LabelStock& stock);

  // A printed line: its top (which says its label) and what its ink covers.
  void line(std::int64_t y, std::int64_t inkTop, std::int64_t inkBottom);
  // The smallest of those pitches on which every line fits its label; none
  // when there is none.
  std::optional<double> fittingPitch() const;

  static constexpr std::size_t Pitches = 13;  // 6/6 to 18/6 inch

 private:
  std::array<double, Pitches> pitch_{};   // in printer units
  std::array<double, Pitches> height_{};  // of a label, the stock's gap below it
  std::array<std::uint64_t, Pitches> misfits_{};
};

}  // namespace varnello
