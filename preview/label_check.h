#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "preview/label_stock.h"
#include "preview/pitch_fit.h"
#include "preview/printed_character.h"

namespace varnello {

// Something on a label that will not look as typed.
struct LabelTrouble {
  enum class Kind : std::uint8_t { PastRightEdge, PastLeftEdge, AboveLabel, IntoNextLabel, OverLine };
  std::int64_t label = 0;  // from 0, row by row and left to right
  int line = 1;            // the label's line of 1/6 inch, from 1
  Kind kind = Kind::PastRightEdge;
  int otherLine = 0;       // for OverLine: the line printed over
  friend bool operator==(const LabelTrouble&, const LabelTrouble&) = default;
};

// "label 2: line 1 runs past the right edge of the label"
std::string describe(const LabelTrouble& trouble);

// Looks at each printed line as it comes, in the order the paper moves.
class LabelCheck {
 public:
  explicit LabelCheck(const LabelStock& stock) : stock_(stock), fit_(stock) {}

  // The troubles this line brings, in a fixed order.
  std::vector<LabelTrouble> check(std::span<const PrintedCharacter> line);

  // Of the labels printed on, how many have a line that crosses into the
  // next one; and the pitch on which every line would fit its label.
  std::uint64_t inkedLabels() const { return inkedLabels_; }
  std::uint64_t crossingLabels() const { return crossingLabels_; }
  std::optional<double> fittingPitch() const { return fit_.fittingPitch(); }

 private:
  struct InkedLine {
    std::int64_t y;  // the line's top, which says its label and number
    std::int64_t top;
    std::int64_t bottom;
    int left;
    int right;
    int number;
  };
  void checkPlace(int place, InkedLine& ink, std::vector<LabelTrouble>& found);

  LabelStock stock_;
  PitchFit fit_;
  std::uint64_t inkedLabels_ = 0;
  std::uint64_t crossingLabels_ = 0;
  std::int64_t label_ = -1;                    // the row
  std::vector<std::vector<InkedLine>> lines_;  // of the row's labels, by place
  std::vector<bool> crossed_;                  // of the row's labels, by place
};

}  // namespace varnello
