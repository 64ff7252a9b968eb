#include "preview/pitch_fit.h"

#include <cmath>

namespace varnello {

PitchFit::PitchFit(const LabelStock& stock) {
  const double gap = (stock.pitch - stock.height) * UnitsPerInch;
  for (std::size_t i = 0; i < Pitches; ++i) {
    pitch_[i] = (6.0 + static_cast<double>(i)) / 6.0 * UnitsPerInch;
    height_[i] = pitch_[i] - gap;
  }
}

// The labels of each pitch as LabelStock places them: the first one's top
// FirstLineDrop above the first print line.
void PitchFit::line(std::int64_t y, std::int64_t inkTop, std::int64_t inkBottom) {
  const double from = static_cast<double>(y) + LabelStock::FirstLineDrop;
  const double top = static_cast<double>(inkTop) + LabelStock::FirstLineDrop;
  const double bottom = static_cast<double>(inkBottom) + LabelStock::FirstLineDrop;
  for (std::size_t i = 0; i < Pitches; ++i) {
    const double labelTop = std::floor(from / pitch_[i]) * pitch_[i];
    if (top < labelTop || bottom > labelTop + height_[i]) ++misfits_[i];
  }
}

std::optional<double> PitchFit::fittingPitch() const {
  for (std::size_t i = 0; i < Pitches; ++i)
    if (misfits_[i] == 0) return pitch_[i] / UnitsPerInch;
  return std::nullopt;
}

}  // namespace varnello
