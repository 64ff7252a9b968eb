#pragma once

#include <string>
#include <vector>

#include "toolkit/forms/control.h"

namespace varnello {

// Lists the files of the current directory that match Pattern, as DOS does:
// case ignored, regular files only, names beginning with "." hidden; sorted.
// Entries are the names as the program holds them (code page 850), decoded
// from the locale's character set.
class FileListBox : public Control {
 public:
  FileListBox(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::FileListBox, std::move(name), container, rect) {}
  bool focusable() const override { return true; }
  // The arrow keys, Page Up, Page Down, Home and End highlight an entry; a
  // click highlights the entry under it. The wheel scrolls, and a press on
  // the scroll bar scrolls at once (by one entry on an arrow, by a page on
  // the track); neither moves the highlight.
  void keyPressed(const KeyEvent& key) override;
  void clicked(int row, int col) override;
  bool pressedAt(int row, int col) override;
  void wheelTurned(bool up) override;

  const std::string& pattern() const { return pattern_; }
  // Reads the directory anew. The highlighted name stays highlighted when it is
  // still listed.
  void setPattern(std::string pattern);
  const std::vector<std::string>& entries() const { return entries_; }

  // The highlighted name, "" when none.
  std::string fileName() const;
  // "" clears the highlight; a listed name highlights it. Raises nothing.
  void setFileName(const std::string& name);
  // -1 when nothing is highlighted.
  int selectedIndex() const { return selected_; }
  // The user's highlight (click, arrow keys): highlights entry `index` and
  // raises Click.
  void choose(int index);
  // First entry shown in the first row of the list.
  int topIndex() const { return top_; }
  // Scrolls by whole entries (the wheel); the highlight does not move.
  void scrollBy(int delta);
  // Rows of entries the box shows.
  int visibleRows() const;

 private:
  void keepSelectionInView();

  std::string pattern_;
  std::vector<std::string> entries_;
  int selected_ = -1;
  int top_ = 0;
};

// The names in `directory` that a DOS pattern ("*.LBL", "?" and "*") matches,
// case ignored, regular files only, no names beginning with "." and none that
// code page 850 cannot hold; sorted, as code page 850 names.
std::vector<std::string> listMatchingFiles(const std::string& directory,
                                           const std::string& pattern);

}  // namespace varnello
