/*
 * Reads a directory into a sorted list of matching names and keeps a highlight and a scroll
 * position over it. Both are indexes into the same entry list, so a new listing has to find the
 * highlight again by name and bring the scroll position back into range. Keys and clicks on
 * entries end in choose, which raises Click; the wheel and the scroll bar end in scrollBy, which
 * leaves the highlight alone.
 */
#include "toolkit/forms/file_list_box.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "toolkit/core/file_name_text.h"
#include "toolkit/forms/geometry.h"

namespace varnello {

namespace {

// Entries scrolled by one turn of the wheel.
constexpr int WheelStep = 3;

// DOS wildcards: "*" any run of characters, "?" one character; letters match
// without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // On a mismatch the scan returns to the latest "*" and lets it take one more character. With
  // "*.LBL" and "a.b.lbl" the first dot leads to a mismatch at "b", so the star grows until it
  // covers "a.b" and the rest matches.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || cp850Upper(static_cast<std::uint8_t>(pattern[p])) ==
                                         cp850Upper(static_cast<std::uint8_t>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Leftover stars match nothing, but a leftover "?" still needs a character: "A?" does not match
  // "A".
  return p == pattern.size();
}

}  // namespace

std::vector<std::string> listMatchingFiles(const std::string& directory,
                                           const std::string& pattern) {
  std::vector<std::string> names;
  if (pattern.find_first_not_of(' ') == std::string::npos) return names;
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) return names;
  // A failed increment makes the iterator equal to the end, so the names gathered so far are
  // returned.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string diskName = it->path().filename().string();
    // A name the label name box could not hold is left out, as hidden ones are.
    std::optional<std::string> name = fileNameShown(diskName);
    if (!name || name->empty() || (*name)[0] == '.') continue;
    if (!wildcardMatch(pattern, *name)) continue;
    // stat only looks at the entry; a FIFO or device is never opened.
    struct stat info {};
    // The path needs the name as the disk holds it; the decoded one may differ in its bytes.
    std::string path = directory + "/" + diskName;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    names.push_back(std::move(*name));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return fileNameBefore(a, b); });
  return names;
}

void FileListBox::setPattern(std::string pattern) {
  // Taken before the entries are replaced, because the old index means nothing in the new list.
  std::string highlighted = fileName();
  pattern_ = std::move(pattern);
  entries_ = listMatchingFiles(".", pattern_);
  selected_ = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i] == highlighted && !highlighted.empty()) selected_ = static_cast<int>(i);
  }
  // Scrolling by 0 still clamps the top entry, which may lie past the end of a shorter list.
  scrollBy(0);
  keepSelectionInView();
  changed();
}

std::string FileListBox::fileName() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return "";
  return entries_[static_cast<std::size_t>(selected_)];
}

void FileListBox::setFileName(const std::string& name) {
  int found = -1;
  for (std::size_t i = 0; i < entries_.size() && !name.empty(); ++i) {
    if (entries_[i] == name) found = static_cast<int>(i);
  }
  // Also covers an unlisted name while nothing is highlighted: both are -1.
  if (found == selected_) return;
  selected_ = found;
  keepSelectionInView();
  changed();
}

void FileListBox::choose(int index) {
  if (!usable() || index < 0 || index >= static_cast<int>(entries_.size())) return;
  // Choosing the entry already highlighted raises Click again. The highlight and scroll position
  // are settled before the handler can look at them.
  selected_ = index;
  keepSelectionInView();
  changed();
  raiseClick();
}

void FileListBox::scrollBy(int delta) {
  // The last page stays full: 20 entries in 8 rows scroll no further than entry 12.
  int last = std::max(0, static_cast<int>(entries_.size()) - visibleRows());
  int top = std::clamp(top_ + delta, 0, last);
  if (top == top_) return;
  top_ = top;
  changed();
}

int FileListBox::visibleRows() const { return std::max(1, listArea(*this).height); }

void FileListBox::keepSelectionInView() {
  if (selected_ < 0) return;
  if (selected_ < top_) top_ = selected_;
  // Scrolls just far enough: with 10 rows and entry 12 highlighted, the top becomes 3.
  if (selected_ >= top_ + visibleRows()) top_ = selected_ - visibleRows() + 1;
}

void FileListBox::keyPressed(const KeyEvent& key) {
  int last = static_cast<int>(entries().size()) - 1;
  if (last < 0) return;
  int current = selectedIndex();
  int target = current;
  switch (key.key) {
    case Key::Up:
      target = current < 0 ? 0 : current - 1;
      break;
    case Key::Down:
      target = current + 1;
      break;
    case Key::PageUp:
      target = current < 0 ? 0 : current - visibleRows();
      break;
    case Key::PageDown:
      target = std::max(current, 0) + visibleRows();
      break;
    case Key::Home:
      target = 0;
      break;
    case Key::End:
      target = last;
      break;
    default:
      return;
  }
  // Page Down from entry 3 with 10 rows gives 13, which becomes 7 in a list of 8.
  target = std::clamp(target, 0, last);
  // At either end of the list a key changes nothing and so raises no Click.
  if (target != current) choose(target);
}

bool FileListBox::pressedAt(int row, int col) {
  std::optional<ScrollBar> bar = scrollBarOf(*this);
  if (!bar || col != bar->col || row < bar->upRow || row > bar->downRow) return false;
  int page = listArea(*this).height;
  // The arrows are tested first, so a bar of two rows, whose thumb row is -1, never reaches the
  // thumb comparisons. A press on the thumb itself scrolls nothing but still counts as handled.
  if (row == bar->upRow)
    scrollBy(-1);
  else if (row == bar->downRow)
    scrollBy(1);
  else if (row < bar->thumbRow)
    scrollBy(-page);
  else if (row > bar->thumbRow)
    scrollBy(page);
  return true;
}

void FileListBox::clicked(int row, int col) {
  Rect area = listArea(*this);
  if (!area.contains(row, col)) return;
  int index = topIndex() + row - area.top;
  // Rows below the last entry of a short list leave the highlight as it is.
  if (index < static_cast<int>(entries().size())) choose(index);
}

void FileListBox::wheelTurned(bool up) { scrollBy(up ? -WheelStep : WheelStep); }

}  // namespace varnello
