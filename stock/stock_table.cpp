/*
 * Reads tables of label stocks from text and keeps the stocks by name. read() cuts the text into
 * lines and words, and stockOf() turns a line's words into a Stock: it collects the settings as
 * pairs, converts them to inches, then checks that the labels fit one another and the paper. The
 * stocks found wait in a list of their own and reach the table once the whole text has proved free
 * of problems. A later read() lays its stocks over those of earlier ones, so the order of the
 * calls matters. find(), defaultStock() and listing() work on the merged result.
 */
#include "stock/stock_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <span>

namespace varnello {

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr double Slack = 0.005;        // inches a sum may be over its room: rounding in the datasheets
constexpr double MaxLength = 40;       // inches: no label stock is larger
constexpr double LinesPerInch = 6;     // the printer feeds continuous stock by lines of 1/6 inch

std::string quote(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

bool sameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes no end for b and would read past a
  // shorter one.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<long> wholeNumber(std::string_view text) {
  // Nine digits fit a long even where it has 32 bits, so from_chars cannot overflow and its result
  // needs no check. Signs and blanks are refused here too.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// "3.5", "15/16", "1-7/16": a plain number of the unit.
std::optional<double> unsignedNumber(std::string_view text) {
  // Digits with at most one point, and that between digits: 3.5 passes, while .5, 5., 1e3 and -1
  // do not. from_chars reads a point whatever the locale.
  const auto decimal = [](std::string_view digits) -> std::optional<double> {
    if (digits.empty() || digits.size() > 12 ||
        digits.find_first_not_of("0123456789.") != std::string_view::npos ||
        digits.front() == '.' || digits.back() == '.' ||
        std::count(digits.begin(), digits.end(), '.') > 1)
      return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return decimal(text);
  std::string_view top = text.substr(0, slash);
  double whole = 0;
  // A whole part counts just in front of a fraction: 1-7/16 gives 1, 7 and 16, so 1 + 7/16 =
  // 1.4375. Without a slash the text has gone to decimal(), which refuses the dash.
  if (const std::size_t dash = top.find('-'); dash != std::string_view::npos) {
    const std::optional<long> units = wholeNumber(top.substr(0, dash));
    if (!units) return std::nullopt;
    whole = static_cast<double>(*units);
    top = top.substr(dash + 1);
  }
  const std::optional<long> numerator = wholeNumber(top);
  const std::optional<long> denominator = wholeNumber(text.substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return whole + static_cast<double>(*numerator) / static_cast<double>(*denominator);
}

bool hasUnit(std::string_view text, std::string_view unit) {
  // The text must be longer than the unit, so that a bare "mm" is not taken for a length with no
  // digits.
  return text.size() > unit.size() && text.substr(text.size() - unit.size()) == unit;
}

// A length in the unit the text ends with, or in `metric`'s when it names none.
std::optional<double> lengthIn(std::string_view text, bool metric, bool zero) {
  // A unit of its own overrides the caller's: 2.5mm in a stock given in inches becomes 2.5 / 25.4
  // = 0.0984 in.
  if (hasUnit(text, "mm")) {
    text.remove_suffix(2);
    metric = true;
  } else if (hasUnit(text, "in")) {
    text.remove_suffix(2);
    metric = false;
  }
  std::optional<double> value = unsignedNumber(text);
  if (!value || !std::isfinite(*value) || *value < 0 || (*value == 0 && !zero)) return std::nullopt;
  return metric ? *value / MillimetresPerInch : *value;
}

struct Size {
  double width = 0;
  double height = 0;
  bool metric = false;
};

// "WxH": a unit at the end holds for both.
std::optional<Size> sizeOf(std::string_view text) {
  // The split is at the first x; a second one stays in the height, which is then no number. In
  // 63.5x38.1mm the width names no unit and takes the mm from the end, while a unit after the
  // width holds for the width alone.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const bool metric = hasUnit(text, "mm");
  const std::optional<double> width = lengthIn(text.substr(0, x), metric, false);
  const std::optional<double> height = lengthIn(text.substr(x + 1), metric, false);
  if (!width || !height) return std::nullopt;
  return Size{*width, *height, metric};
}

std::string inches(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g in", value);
  return text;
}

// The words are views into the line and last no longer than the text given to read(). A # ends the
// line even in the middle of a word, and \r counts as a blank, so lines ending in \r\n read the
// same.
std::vector<std::string_view> wordsOf(std::string_view line) {
  if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
    line = line.substr(0, comment);
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

bool isName(std::string_view name) {
  return !name.empty() && name.size() <= StockTable::MaxNameLength &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return c > ' ' && c < 127 && c != '"' && c != '\'' && c != '\\';
         });
}

// One stock line's words after its name: the stock, or why it is none.
std::optional<Stock> stockOf(std::string_view name, std::span<const std::string_view> words,
                             std::string& why) {
  // Begins with Stock's own defaults, which stand for what continuous stock may leave out: one
  // across, no gap, 0.25 in at the left.
  Stock stock;
  stock.name = std::string(name);
  if (words.empty()) {
    why = "stock " + quote(stock.name) + " needs its kind, continuous or sheet";
    return std::nullopt;
  }
  if (words[0] == "continuous") {
    stock.kind = StockKind::Continuous;
  } else if (words[0] == "sheet") {
    stock.kind = StockKind::Sheet;
    stock.leftOffset = 0;
  } else {
    why = quote(words[0]) + " is no kind of stock (continuous or sheet)";
    return std::nullopt;
  }
  const bool sheet = stock.kind == StockKind::Sheet;
  std::map<std::string_view, std::string_view> given;
  // After the kind at index 0 the words come in pairs, a key at each odd index and its value
  // behind it. A last key with nothing after it is caught before words[i + 1] is read.
  for (std::size_t i = 1; i < words.size(); i += 2) {
    const std::string_view key = words[i];
    static constexpr std::string_view Keys[] = {"label", "pitch", "across", "gap",
                                                "left",  "page",  "top",    "rows"};
    if (std::find(std::begin(Keys), std::end(Keys), key) == std::end(Keys)) {
      why = quote(key) + " is no setting of a stock";
      return std::nullopt;
    }
    if (i + 1 == words.size()) {
      why = quote(key) + " needs a value";
      return std::nullopt;
    }
    // emplace() does not replace an entry that is there, so its false result tells of a repeated
    // key.
    if (!given.emplace(key, words[i + 1]).second) {
      why = quote(key) + " is given twice";
      return std::nullopt;
    }
  }
  const auto need = [&](std::string_view key) {
    if (given.count(key) != 0) return true;
    why = std::string(sheet ? "a sheet" : "continuous stock") + " needs " + quote(key);
    return false;
  };
  if (!need("label") || !need("pitch")) return std::nullopt;
  // The || stops at the first setting missing, so `why` names that one.
  if (sheet && (!need("page") || !need("across") || !need("gap") || !need("left") ||
                !need("top") || !need("rows")))
    return std::nullopt;
  if (!sheet) {
    for (std::string_view key : {"page", "top", "rows"})
      if (given.count(key) != 0) {
        why = quote(key) + " is for sheets, not continuous stock";
        return std::nullopt;
      }
  }

  // The label comes before the other lengths because its unit becomes theirs: after label
  // 63.5x38.1mm, pitch 38.1 means millimetres, and after 3.5x15/16, pitch 1 means an inch.
  const std::optional<Size> label = sizeOf(given["label"]);
  if (!label) {
    why = "label " + quote(given["label"]) + " is no size WxH, such as 3.5x15/16 or 63.5x38.1mm";
    return std::nullopt;
  }
  stock.labelWidth = label->width;
  stock.labelHeight = label->height;
  stock.metric = label->metric;
  const auto lengthOf = [&](std::string_view key, double& into, bool zero) {
    // A setting left out keeps its default. The count is asked first since given[key] would add an
    // empty entry, which is no length.
    if (given.count(key) == 0) return true;
    const std::optional<double> value = lengthIn(given[key], stock.metric, zero);
    if (!value) {
      why = std::string(key) + " " + quote(given[key]) + " is no length" +
            (zero ? "" : " above 0") + ", such as 1, 1/8, 1-7/16 or 2.5mm";
      return false;
    }
    into = *value;
    return true;
  };
  const auto countOf = [&](std::string_view key, int& into, int most) {
    if (given.count(key) == 0) return true;
    const std::optional<long> value = wholeNumber(given[key]);
    // With `most` at 10 or 100 in the calls below, the value fits an int.
    if (!value || *value < 1 || *value > most) {
      why = std::string(key) + " " + quote(given[key]) + " is no number from 1 to " +
            std::to_string(most);
      return false;
    }
    into = static_cast<int>(*value);
    return true;
  };
  // A pitch of 0 is refused, since each row must lie below the last; gap, left and top may be 0.
  if (!lengthOf("pitch", stock.pitchDown, false) || !lengthOf("gap", stock.gapAcross, true) ||
      !lengthOf("left", stock.leftOffset, true) || !lengthOf("top", stock.topMargin, true) ||
      !countOf("across", stock.across, 10) || !countOf("rows", stock.rows, 100))
    return std::nullopt;
  if (sheet) {
    const std::string_view page = given["page"];
    if (page == "letter") {
      stock.pageWidth = 8.5;
      stock.pageHeight = 11;
    } else if (page == "a4") {
      stock.pageWidth = 210 / MillimetresPerInch;
      stock.pageHeight = 297 / MillimetresPerInch;
    } else if (const std::optional<Size> size = sizeOf(page)) {
      // A page's unit is taken from its own end, not from the label: 210x297 without mm is read as
      // inches and fails the length check below.
      stock.pageWidth = size->width;
      stock.pageHeight = size->height;
    } else {
      why = "page " + quote(page) + " is no page: letter, a4 or WxH";
      return std::nullopt;
    }
  }

  // Holds for each length by itself, in inches; the sums are checked further down. On continuous
  // stock the page sizes and top margin are still 0 and pass.
  for (double length : {stock.labelWidth, stock.labelHeight, stock.pitchDown, stock.gapAcross,
                        stock.leftOffset, stock.pageWidth, stock.pageHeight, stock.topMargin})
    if (length > MaxLength) {
      why = "a length over " + inches(MaxLength) + " is no label stock";
      return std::nullopt;
    }
  // A smaller pitch would make the labels overlap. The slack lets a rounded 0.935 in pass for a
  // height of 0.9375 in, but not 0.93 in.
  if (stock.pitchDown + Slack < stock.labelHeight) {
    why = "the pitch (" + inches(stock.pitchDown) + ") is less than the label height (" +
          inches(stock.labelHeight) + ")";
    return std::nullopt;
  }
  if (!sheet) {
    // A pitch of 1.5 in is 9 lines and passes; 0.9375 in is 5.625 lines and does not. The 0.01
    // allows for rounding: 0.333 in gives 1.998 lines.
    const double lines = stock.pitchDown * LinesPerInch;
    if (std::fabs(lines - std::round(lines)) > 0.01) {
      why = "the pitch (" + inches(stock.pitchDown) +
            ") is no whole number of the printer's lines of 1/6 in";
      return std::nullopt;
    }
    // Lengths that each pass can add up to too much: ten labels of 5 in across come to 50 in
    // before the strips.
    if (stock.paperWidth() > MaxLength) {
      why = "the stock is " + inches(stock.paperWidth()) + " wide; no printer takes it";
      return std::nullopt;
    }
  } else {
    // There is one gap fewer than there are labels. Three of 63.5 mm with gaps of 2.5 mm and 7.2
    // mm at the left reach 7.2 + 190.5 + 5 = 202.7 mm, which fits the 210 mm of A4.
    const double width = stock.leftOffset + stock.across * stock.labelWidth +
                         (stock.across - 1) * stock.gapAcross;
    if (width > stock.pageWidth + Slack) {
      why = "the labels reach " + inches(width) + " across a page of " + inches(stock.pageWidth);
      return std::nullopt;
    }
    // The last row counts with its height, not its pitch: ten rows of 1 in labels at 1 in, 0.5 in
    // from the top, reach 0.5 + 9 + 1 = 10.5 in.
    const double height = stock.topMargin + (stock.rows - 1) * stock.pitchDown + stock.labelHeight;
    if (height > stock.pageHeight + Slack) {
      why = "the labels reach " + inches(height) + " down a page of " + inches(stock.pageHeight);
      return std::nullopt;
    }
  }
  return stock;
}

}  // namespace

std::optional<double> parseStockLength(std::string_view text, bool zero) {
  return lengthIn(text, false, zero);
}

std::vector<std::string> StockTable::read(std::string_view text, const std::string& origin) {
  std::vector<std::string> problems;
  std::vector<Stock> found;
  std::string defaultName;
  int number = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so that a problem names the line as an
    // editor numbers it.
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // The last line may have no newline; end + 1 would then go past the text, which
    // remove_prefix() does not allow.
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::vector<std::string_view> words = wordsOf(line);
    if (words.empty()) continue;
    const auto problem = [&](const std::string& why) {
      problems.push_back(origin + ":" + std::to_string(number) + ": " + why);
    };
    if (!isName(words[0])) {
      problem(quote(words[0].substr(0, MaxNameLength)) +
              " is no stock name (at most 64 letters, digits and marks, no quotes)");
      continue;
    }
    // The word is taken here before any stock is read, so no stock can have this name in lower
    // case. Of several such lines the last one counts.
    if (words[0] == "default") {
      if (words.size() != 2) {
        problem("'default' takes the name of one stock");
        continue;
      }
      defaultName = std::string(words[1]);
      continue;
    }
    std::string why;
    const std::optional<Stock> stock =
        stockOf(words[0], std::span<const std::string_view>(words).subspan(1), why);
    if (!stock) {
      problem(why);
      continue;
    }
    // Twice in one text is a problem; the same name from an earlier read() is replaced below
    // instead.
    if (std::any_of(found.begin(), found.end(),
                    [&](const Stock& s) { return sameName(s.name, stock->name); })) {
      problem("stock " + quote(stock->name) + " is given twice");
      continue;
    }
    found.push_back(*stock);
  }
  // Waits for the last line so that the default may name a stock further down, or one from an
  // earlier read(). After other problems it is not checked, as the stock it names may be one just
  // refused.
  if (!defaultName.empty() && problems.empty()) {
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const Stock& s) { return sameName(s.name, defaultName); }) ||
                       find(defaultName) != nullptr;
    if (!known) problems.push_back(origin + ": default stock " + quote(defaultName) + " is no stock of the table");
  }
  if (!problems.empty()) return problems;

  for (Stock& stock : found) {
    // A replaced stock keeps its place in the order but takes the new spelling of its name. The
    // place matters where no default is named, since the first stock is then used.
    const auto same = std::find_if(stocks_.begin(), stocks_.end(),
                                   [&](const Stock& s) { return sameName(s.name, stock.name); });
    if (same != stocks_.end())
      *same = std::move(stock);
    else
      stocks_.push_back(std::move(stock));
  }
  // A text without a default line leaves the earlier choice standing.
  if (!defaultName.empty()) defaultName_ = defaultName;
  return problems;
}

// The pointer is into stocks_, so the next read() that adds a stock may leave it dangling.
const Stock* StockTable::find(std::string_view name) const {
  for (const Stock& stock : stocks_)
    if (sameName(stock.name, name)) return &stock;
  return nullptr;
}

const Stock* StockTable::defaultStock() const {
  // Before any default is read the name is empty and matches nothing, as read() lets no stock have
  // an empty name.
  if (const Stock* named = find(defaultName_)) return named;
  return stocks_.empty() ? nullptr : &stocks_.front();
}

std::string StockTable::listing() const {
  std::size_t width = 0;
  for (const Stock& stock : stocks_) width = std::max(width, stock.name.size());
  const Stock* chosen = defaultStock();
  std::string text;
  for (const Stock& stock : stocks_) {
    std::string line = stock.name;
    line.resize(width + 2, ' ');
    line += stock.kind == StockKind::Sheet ? "sheet       " : "continuous  ";
    line += stock.describe();
    // Compared by address, which works because defaultStock() points into the same vector that is
    // walked here.
    if (&stock == chosen) line += "  (default)";
    text += line + "\n";
  }
  return text;
}

}  // namespace varnello
