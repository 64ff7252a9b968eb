/*
 * Draws a single control, or a push button, from its current properties and the ControlState the
 * caller passes in. paintControl finds the control's screen rectangle and picks a painter by kind;
 * these fill the rectangle first, then add border, text and finally attributes, because text drawn
 * later would reset the attributes of its cells. Containers draw just themselves, so their
 * contents need calls of their own. Geometry such as the text area, list area and scroll bar comes
 * from shared functions rather than being worked out here.
 */
#include "toolkit/paint/paint_controls.h"

#include <algorithm>
#include <optional>
#include <string>

#include "toolkit/core/word_wrap.h"
#include "toolkit/forms/check_box.h"
#include "toolkit/forms/command_button.h"
#include "toolkit/forms/container.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/geometry.h"
#include "toolkit/forms/label.h"
#include "toolkit/forms/option_button.h"
#include "toolkit/forms/text_box.h"

namespace varnello {

namespace {

constexpr std::uint8_t kDot = 0x07;
constexpr std::uint8_t kArrowUp = 0x1E;
constexpr std::uint8_t kArrowDown = 0x1F;
constexpr std::uint8_t kTrack = 0xB0;
constexpr std::uint8_t kThumb = 0xDB;

int width(const std::string& s) { return static_cast<int>(s.size()); }

// The control's own colours, dimmed when it cannot be used.
Pen penOf(const Control& control, const ControlState& state) {
  Pen pen{control.foreColor(), control.backColor(), AttrNone};
  if (!state.usable) pen.fg = dimmed(pen.bg);
  return pen;
}

// A focused control with a border shows it doubled and bright, and a button
// its caption bright too, which stays visible without colours.
Pen borderPen(Pen pen, const ControlState& state) {
  // The pen is a copy, so the caller's own pen stays plain for the text inside the border.
  if (state.focused) {
    pen.fg = Color::White;
    pen.attrs |= AttrBold;
  }
  return pen;
}

// The caption with its access key underlined (and, where asked, coloured).
void caption(Canvas& canvas, int row, int col, const Caption& text, const Pen& pen, bool markKey,
             std::optional<Color> keyColor = std::nullopt) {
  canvas.text(row, col, text.text, pen);
  // A negative accessOffset means the caption has no access key. The underline goes on after the
  // text, which has just reset the attributes of these cells.
  if (markKey && text.accessOffset >= 0) {
    canvas.addAttrs(row, col + text.accessOffset, 1, AttrUnderline);
    if (keyColor) canvas.setFg(row, col + text.accessOffset, *keyColor);
  }
}

void paintLabel(Canvas& canvas, const Label& label, const Rect& r, const ControlState& state) {
  Pen pen = penOf(label, state);
  canvas.fill(r, pen);
  // Lines that do not fit the height are dropped; rows without a line keep the blank fill.
  auto lines = wordWrap(label.caption(), r.width);
  for (int i = 0; i < r.height && i < static_cast<int>(lines.size()); ++i) {
    canvas.text(r.top + i, r.left, lines[static_cast<std::size_t>(i)], pen);
  }
}

// A control directly on the form has no container, so the form's colour is what surrounds it.
Color surroundingBackColor(const Control& control) {
  return control.container() != nullptr ? control.container()->backColor()
                                        : control.form().backColor();
}

void paintTextBox(Canvas& canvas, const TextBox& box, const Rect& r, const ControlState& state) {
  Pen pen = penOf(box, state);
  canvas.fill(r, pen);
  Rect field = textArea(box);
  // A field equal to the whole rectangle at one row high means the box has no border; any other
  // field leaves room for one.
  if (field != Rect{r.top, r.left, 1, r.width}) {
    canvas.box(r, state.focused ? Line::Double : Line::Single, borderPen(pen, state));
  } else if (box.backColor() == surroundingBackColor(box)) {
    // A one-row box in the colour around it would be invisible while empty:
    // underline its field so the user sees where to type.
    canvas.addAttrs(field.top, field.left, field.width, AttrUnderline);
  }
  const std::string& text = box.text();
  // substr throws when its start lies beyond the end of the text, so the scroll offset is held
  // within 0 and the text's size.
  auto scroll = static_cast<std::size_t>(std::clamp(box.scroll(), 0, width(text)));
  auto shown =
      std::string_view(text).substr(scroll, static_cast<std::size_t>(std::max(0, field.width)));
  canvas.within(field).text(field.top, field.left, shown, pen);
  canvas.addAttrs(field.top, field.left, field.width, AttrField);
  // The selection mark covers just the bytes on show, not the blank rest of the field, and goes
  // away while the box lacks the focus.
  if (box.selected() && state.focused) {
    canvas.within(field).addAttrs(field.top, field.left, static_cast<int>(shown.size()),
                                  AttrReverse);
  }
  if (state.cursor && field.width > 0) {
    // With the cursor at byte 20 and scroll 11, the cursor stands 9 cells into the field. The
    // clamp keeps it in the field even when the offsets do not fit the width.
    int col = field.left + std::clamp(box.cursor() - box.scroll(), 0, field.width - 1);
    canvas.within(field).setCursor(field.top, col);
  }
}

// "(•) Caption" and "[X] Caption": the mark, then the caption, reversed when
// the control has the focus.
void paintChoice(Canvas& canvas, const Control& control, const std::string& captionText,
                 std::string_view mark, const Rect& r, const ControlState& state) {
  Pen pen = penOf(control, state);
  canvas.fill(r, pen);
  canvas.text(r.top, r.left, mark, pen);
  Caption text = parseCaption(captionText);
  // One blank separates mark and caption: a three-byte mark puts the caption at the fifth cell.
  int col = r.left + static_cast<int>(mark.size()) + 1;
  caption(canvas, r.top, col, text, pen, state.usable);
  if (state.focused) {
    // With no caption to reverse, the focus is shown on the mark instead; otherwise nothing would
    // reveal it.
    if (text.text.empty()) {
      canvas.addAttrs(r.top, r.left, static_cast<int>(mark.size()), AttrReverse | AttrBold);
    } else {
      canvas.addAttrs(r.top, col, width(text.text), AttrReverse | AttrBold);
    }
  }
}

void paintFileList(Canvas& canvas, const FileListBox& list, const Rect& r,
                   const ControlState& state) {
  Pen pen = penOf(list, state);
  canvas.fill(r, pen);
  canvas.box(r, state.focused ? Line::Double : Line::Single, borderPen(pen, state));
  Rect area = listArea(list);
  Canvas inside = canvas.within(area);
  const auto& entries = list.entries();
  int count = static_cast<int>(entries.size());
  for (int i = 0; i < area.height; ++i) {
    // With topIndex 5, the third row shows entry 7. Rows outside the entries are skipped and stay
    // blank from the fill.
    int index = list.topIndex() + i;
    if (index < 0 || index >= count) continue;
    inside.text(area.top + i, area.left, entries[static_cast<std::size_t>(index)], pen);
    if (index == list.selectedIndex()) {
      // The selected entry stays reversed without the focus; bold is what the focus adds.
      std::uint8_t attrs = state.focused ? AttrReverse | AttrBold : AttrReverse;
      inside.addAttrs(area.top + i, area.left, area.width, attrs);
    }
  }
  // A scroll bar in the right border when the list is longer than the box.
  if (std::optional<ScrollBar> bar = scrollBarOf(list)) {
    // The bar lies outside the list area, so it is drawn on canvas rather than on inside. The
    // track goes first because the thumb replaces one of its cells, and a negative thumbRow means
    // that no thumb is drawn.
    Pen barPen = borderPen(pen, state);
    for (int row = bar->upRow + 1; row < bar->downRow; ++row)
      canvas.put(row, bar->col, kTrack, barPen);
    if (bar->thumbRow >= 0) canvas.put(bar->thumbRow, bar->col, kThumb, barPen);
    canvas.put(bar->upRow, bar->col, kArrowUp, barPen);
    canvas.put(bar->downRow, bar->col, kArrowDown, barPen);
  }
}

void paintContainer(Canvas& canvas, const Control& control, const std::string& captionText,
                    const Rect& r, bool border, const ControlState& state) {
  Pen pen = penOf(control, state);
  canvas.fill(r, pen);
  // The caption sits in the top edge, so a container without a border shows none.
  if (!border) return;
  canvas.box(r, Line::Single, pen);
  canvas.title(r, parseCaption(captionText).text, false, pen);
}

}  // namespace

Color dimmed(Color bg) { return bg == Color::DarkGrey ? Color::Black : Color::DarkGrey; }

void paintButton(Canvas& canvas, const Rect& r, const std::string& captionText, Pen pen,
                 const ControlState& state) {
  if (!state.usable) pen.fg = dimmed(pen.bg);
  canvas.fill(r, pen);
  Caption text = parseCaption(captionText);
  // The access key in yellow, unless the button is yellow itself.
  std::optional<Color> keyColor;
  if (pen.bg != Color::Yellow && pen.bg != Color::Brown) keyColor = Color::Yellow;

  if (r.height >= 3) {
    canvas.box(r, state.focused ? Line::Double : Line::Single, borderPen(pen, state));
    // The middle row is rounded upwards on the screen: heights 3 and 4 both use the second row,
    // height 5 the third.
    int row = r.top + (r.height - 1) / 2;
    int inner = r.width - 2;
    // A 4-byte caption in a button 12 wide has 10 inner cells and starts 3 into them, at left + 4.
    // One that is too long starts at the first inner cell, and the clip below cuts off its end
    // before the border.
    int col = r.left + 1 + std::max(0, (inner - width(text.text)) / 2);
    Canvas inside = canvas.within(Rect{row, r.left + 1, 1, inner});
    caption(inside, row, col, text, borderPen(pen, state), state.usable, keyColor);
    return;
  }
  // The added "< " moves the access key two cells to the right, so offset 0 becomes 2, while -1
  // must stay negative to mean no key.
  Caption shown{"< " + text.text + " >", text.accessOffset >= 0 ? text.accessOffset + 2 : -1};
  int col = r.left + std::max(0, (r.width - width(shown.text)) / 2);
  // While focused, the key keeps the caption's colour and is marked by its underline; reverse and
  // bold then cover the whole text, angle brackets included.
  caption(canvas, r.top, col, shown, pen, state.usable, state.focused ? std::nullopt : keyColor);
  if (state.focused) canvas.addAttrs(r.top, col, width(shown.text), AttrReverse | AttrBold);
}

void paintControl(Canvas& canvas, const Control& control, const ControlState& state) {
  Rect r = screenRect(control);
  // The casts below are unchecked: the kind a control hands to the Control constructor must match
  // its class. A new kind needs its own case, since without one nothing is drawn.
  switch (control.kind()) {
    case ControlKind::Label:
      paintLabel(canvas, static_cast<const Label&>(control), r, state);
      return;
    case ControlKind::TextBox:
      paintTextBox(canvas, static_cast<const TextBox&>(control), r, state);
      return;
    case ControlKind::OptionButton: {
      const auto& option = static_cast<const OptionButton&>(control);
      // The closing 0 is needed because the array reaches paintChoice as a string_view, which
      // finds its length by that terminator: three bytes here.
      const char mark[] = {'(', option.value() ? static_cast<char>(kDot) : ' ', ')', 0};
      paintChoice(canvas, control, option.caption(), mark, r, state);
      return;
    }
    case ControlKind::CheckBox: {
      const auto& check = static_cast<const CheckBox&>(control);
      paintChoice(canvas, control, check.caption(), check.value() != 0 ? "[X]" : "[ ]", r, state);
      return;
    }
    case ControlKind::CommandButton: {
      const auto& button = static_cast<const CommandButton&>(control);
      paintButton(canvas, r, button.caption(),
                  Pen{control.foreColor(), control.backColor(), AttrNone}, state);
      return;
    }
    case ControlKind::Frame: {
      const auto& frame = static_cast<const Frame&>(control);
      paintContainer(canvas, control, frame.caption(), r, true, state);
      return;
    }
    case ControlKind::PictureBox:
      // The empty caption makes title return at once, which leaves the top edge unbroken.
      paintContainer(canvas, control, "", r, control.borderStyle() != 0, state);
      return;
    case ControlKind::FileListBox:
      paintFileList(canvas, static_cast<const FileListBox&>(control), r, state);
      return;
  }
}

}  // namespace varnello
