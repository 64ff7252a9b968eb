#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "preview/label_check.h"
#include "preview/label_stock.h"
#include "preview/printed_character.h"
#include "preview/stream_reader.h"

namespace varnello {

// A run of labels drawn together: a page of the PDF, the PNG, a part of the
// terminal picture.
struct PrintoutPage {
  int number = 1;
  std::int64_t firstLabel = 0;
  std::int64_t labelCount = 0;
  // Of these labels, and what reaches into them from the labels above. A
  // character printed again where the same one stands already is kept once.
  std::vector<PrintedCharacter> characters;
  // The first troubles of the page, and how many it has in all.
  std::vector<LabelTrouble> troubles;
  std::uint64_t troubleCount = 0;
};

// Where finished pages go. Returning false ends the printout: nothing more
// is wanted (the first labels of a PNG).
class PrintoutPageSink {
 public:
  virtual ~PrintoutPageSink() = default;
  virtual bool page(const PrintoutPage& page) = 0;
};

// Sorts the printed lines onto the labels of the stock and cuts the run into
// pages of `labelsPerPage` labels, holding no more than one page at a time.
// Every trouble found also goes to the report as it is found.
class Printout : public PrintedLineSink {
 public:
  Printout(const LabelStock& stock, std::int64_t labelsPerPage, PrintoutPageSink& pages,
           std::optional<std::int64_t> lastLabel = std::nullopt);

  void printLine(std::span<const PrintedCharacter> line) override;
  // The paper has moved to `paperEnd`: the labels up to there are drawn.
  void finish(std::int64_t paperEnd);
  // The pages sink wants nothing more.
  bool done() const { return done_; }

  std::int64_t labelsDrawn() const { return labelsDrawn_; }
  const std::vector<LabelTrouble>& troubles() const { return troubles_; }
  std::uint64_t troubleCount() const { return troubleCount_; }
  std::uint64_t troubledLabels() const { return troubledLabels_; }
  const LabelCheck& check() const { return check_; }

  // How many troubles troubles() keeps for the report; the rest are counted.
  static constexpr std::size_t ReportedTroubles = 10;
  // How many troubles a page keeps to mark its labels; the rest are counted.
  static constexpr std::size_t PageTroubles = 1000;
  // Paper fed past the last label printed on for this many labels is no
  // print of labels (line feeds alone, a file that is no printer stream):
  // the printout ends there, and says so, before the picture fills a disk
  // with blank pages.
  static constexpr std::int64_t MaxBlankLabels = 10000;
  // A page holding this many characters keeps each further one only where
  // the same does not stand already: far more than labels printed once
  // make, so that only overprints are looked for.
  static constexpr std::size_t OverprintsLookedForAbove = 100000;
  // The label after which the printout stopped for blank paper, if it did.
  std::optional<std::int64_t> stoppedOnBlankPaper() const { return stoppedOnBlank_; }

 private:
  void emitUntil(std::int64_t label);
  void emitPage();
  // Adds the line's characters to the page, each overprint of the same
  // character at the same place once, so that a stream that stays on one
  // label keeps memory flat.
  void keep(std::span<const PrintedCharacter> line);
  // A print that feeds blank paper past MaxBlankLabels ends there.
  bool pastBlankPaper(std::int64_t label);
  std::int64_t pageEnd() const { return page_.firstLabel + page_.labelCount; }

  LabelStock stock_;
  std::int64_t labelsPerPage_;
  PrintoutPageSink& pages_;
  std::optional<std::int64_t> lastLabel_;
  LabelCheck check_;
  PrintoutPage page_;
  std::vector<PrintedCharacter> carried_;
  std::vector<LabelTrouble> troubles_;
  std::uint64_t troubleCount_ = 0;
  std::uint64_t troubledLabels_ = 0;
  std::int64_t lastTroubledLabel_ = -1;
  std::int64_t labelsDrawn_ = 0;
  bool done_ = false;
  std::int64_t lastInked_ = -1;  // the last label printed on
  std::optional<std::int64_t> stoppedOnBlank_;
  // Where the page's characters stand, once it holds so many that
  // overprints may be what fills it.
  struct Place {
    int x;
    std::int64_t y;
    char32_t glyph;
    PrintMode mode;
    friend bool operator==(const Place&, const Place&) = default;
  };
  struct PlaceHash {
    std::size_t operator()(const Place& p) const noexcept;
  };
  std::unordered_set<Place, PlaceHash> places_;
};

}  // namespace varnello
