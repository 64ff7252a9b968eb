#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "preview/label_stock.h"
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
  explicit LabelCheck(const LabelStock& stock) : stock_(stock) {}

  // The troubles this line brings, in a fixed order.
  std::vector<LabelTrouble> check(std::span<const PrintedCharacter> line);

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
  std::int64_t label_ = -1;                    // the row
  std::vector<std::vector<InkedLine>> lines_;  // of the row's labels, by place
};

}  // namespace varnello
