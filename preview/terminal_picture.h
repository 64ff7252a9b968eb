#pragma once

#include <functional>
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
  // What a character is sent as where the terminal is not UTF-8 (its
  // character set, its line-drawing set, "?"); none for UTF-8.
  std::function<std::string(char32_t)> text;
  std::string start;  // sent before the picture: what readies the line-drawing set
};

// The labels as text: each label framed, its lines as they print, a cell a
// character, double width as two cells, text that runs off the label beyond
// its frame, and a "!" beside a label in trouble. A cell is a column of the
// narrowest pitch printed on the page (10 cpi at the widest, 20 at the
// narrowest), so that elite and condensed lines keep their width against the
// frame.
class TerminalPicture : public PrintoutPageSink {
 public:
  TerminalPicture(const LabelStock& stock, const AttributeCodes& style, OutputFile& out)
      : stock_(stock), style_(style), out_(out) {}

  bool page(const PrintoutPage& page) override;

 private:
  void put(std::string& text, char32_t ch) const;
  std::string border(char32_t left, char32_t right, std::size_t width, const std::string& title) const;
  bool pageAcross(const PrintoutPage& page);

  LabelStock stock_;
  AttributeCodes style_;
  OutputFile& out_;
  bool started_ = false;
};

}  // namespace varnello
