/*
 * Follows a PDF as its bytes arrive and then judges whether its parts agree. take() cuts the bytes
 * into lines and skips stream data, counting offsets as it goes; line() reads each line by the
 * current phase and notes where objects begin, what the cross-reference table lists and what is
 * referred to. Blocks must come in file order without gaps, since the offsets are compared with
 * those in the file. problem() is for the end, when the tables are complete.
 */
#include "preview/pdf_check.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace varnello {

namespace {

constexpr std::string_view EndStream = "endstream";
// Bounds the memory a line can take; a longer one is handed on in pieces.
constexpr std::size_t LongestLine = 1 << 16;

// The newline is not listed because take() has already split at it.
bool delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\0' || c == '/' || c == '[' ||
         c == ']' || c == '<' || c == '>' || c == '(' || c == ')';
}

// The line's words, names and numbers, without the delimiters between.
std::vector<std::string_view> tokens(std::string_view text) {
  // These are views into `text`, valid as long as it is. "<</Root 12 0 R>>" gives "/Root", "12",
  // "0" and "R".
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (delimiter(text[i])) {
      // A name keeps its slash: "/Root".
      if (text[i] == '/') {
        std::size_t end = i + 1;
        while (end < text.size() && !delimiter(text[end])) ++end;
        out.push_back(text.substr(i, end - i));
        i = end;
        continue;
      }
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !delimiter(text[end])) ++end;
    out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// The whole word must be a number: "0000000015" gives 15, while "12a", "-3", an empty word or one
// too large gives -1.
std::int64_t number(std::string_view text) {
  std::int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
  return value;
}

// Object numbers beyond this are no PDF of ours; they are a fault, not a
// reason to grow the tables without bound.
constexpr std::int64_t MostObjects = 1 << 24;

// `n` must not be negative and should be below MostObjects, which the callers check. Gaps are
// filled with -1, and the size ends up one more than the highest number marked, which problem()
// compares with /Size.
void mark(std::vector<std::int64_t>& table, std::int64_t n, std::int64_t value) {
  if (static_cast<std::size_t>(n) >= table.size()) table.resize(static_cast<std::size_t>(n) + 1, -1);
  table[static_cast<std::size_t>(n)] = value;
}

}  // namespace

void PdfCheck::take(const unsigned char* bytes, std::size_t count) {
  const char* at = reinterpret_cast<const char*>(bytes);
  const char* end = at + count;
  while (at < end) {
    if (phase_ == Phase::Stream) {
      // The end of the data may straddle two blocks: look in the tail of the
      // last one joined to the start of this one, then in this one.
      const std::size_t head = std::min<std::size_t>(static_cast<std::size_t>(end - at), EndStream.size());
      std::string joined = streamTail_ + std::string(at, head);
      const std::size_t inJoined = joined.find(EndStream);
      const char* after = nullptr;
      if (inJoined != std::string::npos) {
        // The kept tail is shorter than the word, so a match always ends in this block. With the
        // tail "xxxendst" and a block starting "ream", the match is at 3 and 3 + 9 - 8 = 4 bytes
        // are consumed.
        after = at + (inJoined + EndStream.size() - streamTail_.size());
      } else {
        const std::string_view rest(at, static_cast<std::size_t>(end - at));
        const std::size_t found = rest.find(EndStream);
        if (found != std::string_view::npos) after = at + found + EndStream.size();
      }
      if (after == nullptr) {
        // Eight bytes are enough, one less than the word. If the block is shorter than that,
        // `joined` holds all of it and supplies the older bytes too.
        const std::size_t keep = std::min<std::size_t>(joined.size(), EndStream.size() - 1);
        const std::string_view rest(at, static_cast<std::size_t>(end - at));
        streamTail_ = rest.size() >= keep ? std::string(rest.substr(rest.size() - keep))
                                          : joined.substr(joined.size() - keep);
        offset_ += static_cast<std::uint64_t>(end - at);
        return;
      }
      offset_ += static_cast<std::uint64_t>(after - at);
      at = after;
      streamTail_.clear();
      phase_ = Phase::Text;
      // The word is put back as the start of its line, so that the rest of that line is read with
      // it and its offset is right.
      line_ = EndStream;
      lineStart_ = offset_ - EndStream.size();
      continue;
    }
    const char c = *at++;
    ++offset_;
    if (c == '\n' || line_.size() >= LongestLine) {
      // This may change the phase, so the loop checks it again before the next byte; stream data
      // thus starts right after the newline.
      line(line_, lineStart_);
      line_.clear();
      lineStart_ = offset_;
      if (c == '\n') continue;
    }
    line_ += c;
  }
}

void PdfCheck::line(const std::string& text, std::uint64_t start) {
  // The first fault stands; later lines could merely add consequences of it.
  if (!fault_.empty()) return;
  if (!header_) {
    if (start != 0 || text.rfind("%PDF-", 0) != 0) {
      fault_ = "it does not begin as a PDF";
      return;
    }
    header_ = true;
    return;
  }
  const std::vector<std::string_view> words = tokens(text);
  if (phase_ == Phase::Xref) {
    if (words.size() == 1 && words[0] == "trailer") {
      phase_ = Phase::Text;
      return;
    }
    if (words.size() == 2) {
      // A subsection opens with its first object number and its count, as in "0 13"; the entries
      // after it are numbered upwards from the first.
      subsection_ = number(words[0]);
      if (subsection_ < 0 || number(words[1]) < 0) fault_ = "its cross-reference table cannot be read";
      return;
    }
    if (words.size() == 3 && (words[2] == "n" || words[2] == "f")) {
      const std::int64_t at = number(words[0]);
      if (at < 0 || subsection_ >= MostObjects) {
        fault_ = "its cross-reference table cannot be read";
        return;
      }
      // A free entry is marked -1 but still lengthens the table, as /Size counts it too.
      mark(listedAt_, subsection_, words[2] == "n" ? at : -1);
      ++subsection_;
      return;
    }
    fault_ = "its cross-reference table cannot be read";
    return;
  }
  if (startxrefNext_) {
    startxrefNext_ = false;
    // Anything but a single number leaves -1, which problem() reports as a missing table.
    startxref_ = words.size() == 1 ? number(words[0]) : -1;
    return;
  }
  if (words.size() == 1 && words[0] == "startxref") {
    startxrefNext_ = true;
    return;
  }
  if (words.size() == 1 && words[0] == "xref") {
    xrefAt_ = static_cast<std::int64_t>(start);
    phase_ = Phase::Xref;
    return;
  }
  if (text.empty() || text[0] == '%') return;
  if (words.size() >= 3 && words[2] == "obj") {
    const std::int64_t n = number(words[0]);
    if (n < 0 || n >= MostObjects || number(words[1]) < 0) {
      fault_ = "an object has no number";
      return;
    }
    // The offset is that of the line, so the object's number has to stand at its very start.
    // Reading goes on below, as references may follow on the same line.
    mark(objectAt_, n, static_cast<std::int64_t>(start));
  }
  // In "/Root 12 0 R" the R is word 3, the object number word 1 and the name word 0. An R without
  // two numbers before it is passed over.
  for (std::size_t i = 2; i < words.size(); ++i) {
    if (words[i] != "R") continue;
    const std::int64_t n = number(words[i - 2]);
    if (n < 0 || number(words[i - 1]) < 0) continue;
    if (n >= MostObjects) {
      fault_ = "it refers to object " + std::to_string(n) + ", which it cannot hold";
      return;
    }
    if (static_cast<std::size_t>(n) >= referred_.size()) referred_.resize(static_cast<std::size_t>(n) + 1, 0);
    referred_[static_cast<std::size_t>(n)] = 1;
    if (i >= 3 && words[i - 3] == "/Root") root_ = n;
  }
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "/Size") size_ = number(words[i + 1]);
  const std::string_view view(text);
  // "endstream" ends in "stream" as well and must not open a new stream.
  const bool endsStream = view.size() >= 6 && view.substr(view.size() - 6) == "stream" &&
                          !(view.size() >= EndStream.size() &&
                            view.substr(view.size() - EndStream.size()) == EndStream);
  if (endsStream) phase_ = Phase::Stream;
}

std::string PdfCheck::problem() const {
  if (!fault_.empty()) return fault_;
  if (!header_) return "it is empty";
  if (phase_ == Phase::Stream) return "it ends inside a stream";
  if (xrefAt_ < 0 || startxref_ < 0) return "it has no cross-reference table";
  if (startxref_ != xrefAt_) return "its startxref does not point at its cross-reference table";
  // The numbers start at 0, so a table that runs to object 12 has 13 entries and wants a /Size of
  // 13.
  if (size_ < 0 || static_cast<std::size_t>(size_) != listedAt_.size())
    return "its trailer's /Size does not match its cross-reference table";
  for (std::size_t n = 0; n < listedAt_.size(); ++n) {
    // Free entries and numbers the table left out have no offset to compare.
    if (listedAt_[n] < 0) continue;
    const std::int64_t at = n < objectAt_.size() ? objectAt_[n] : -1;
    if (at != listedAt_[n])
      return "object " + std::to_string(n) + " is not where its cross-reference table says";
  }
  for (std::size_t n = 0; n < referred_.size(); ++n)
    if (referred_[n] != 0 && (n >= listedAt_.size() || listedAt_[n] < 0))
      return "object " + std::to_string(n) + " is referred to but missing";
  // That the root exists needs no check of its own: line() also marks it as referred to, so the
  // loops above have covered it.
  if (root_ < 0) return "its trailer names no root";
  return {};
}

}  // namespace varnello
