#pragma once

#include <cstdint>
#include <string>

#include "storage/label_buffer.h"

namespace varnello {

enum class LabelType {
  Standard,  // lines 1-5 and an empty line per copy
  TwoPart,   // the From part (lines 1-5), a blank run, the To part (6-10), a blank run
};

// One print, as plain values: everything LabelPrinter needs and nothing of
// where it came from (the main window fills one from its boxes, a command
// line from its arguments).
struct PrintJob {
  LabelBuffer label;
  LabelType type = LabelType::Standard;
  // The two print options: capitals on the way out, and the punctuation of
  // the printed lines blanked to the byte 0.
  bool upperCase = false;
  bool noPunctuation = false;
  // The blank runs of a two-part label, each printed as SkipBefore + 1 and
  // SkipAfter + 1 lines of one space (none when negative).
  std::int16_t SkipBefore = 0;
  std::int16_t SkipAfter = 0;
  // Below 1 only the set-up sequence goes out.
  std::int16_t copies = 1;
  // The copy the first label begins with, for a print that goes on inside a
  // label's copies: the copies before it are not sent again.
  std::int16_t firstCopy = 1;
  // The job's name on a printer that keeps one (a CUPS queue), in UTF-8:
  // the label file's or the merge file's name; empty for the printer's
  // default ("Varnello labels").
  std::string name;
};

}  // namespace varnello
