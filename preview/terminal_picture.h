#pragma once

#include <string>

#include "preview/label_stock.h"
#include "preview/output_file.h"
#include "preview/printout.h"

namespace varnello {

// How the terminal shows bold, italic and underline: the terminal's own
// sequences, or nothing where it has none (and in a file).
struct AttributeCodes {
  std::string bold;
  std::string italic;
  std::string underline;
  std::string normal;  // ends them all
};

// The labels as text: each label framed, its lines as they print, a cell a
// character, double width as two cells, text that runs off the label beyond
// its frame, and a "!" beside a label in trouble.
class TerminalPicture : public PrintoutPageSink {
 public:
  TerminalPicture(const LabelStock& stock, const AttributeCodes& style, OutputFile& out)
      : stock_(stock), style_(style), out_(out) {}

  bool page(const PrintoutPage& page) override;

 private:
  LabelStock stock_;
  AttributeCodes style_;
  OutputFile& out_;
};

}  // namespace varnello
