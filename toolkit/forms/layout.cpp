/*
 * Builds a window's controls from a table, one row at a time. Each row is checked against the
 * controls already on the form, then the control is created and added, and then its properties are
 * set. Names are looked up on the form itself, so a container has to stand in an earlier row than
 * its contents. A bad row throws std::logic_error and leaves the controls of earlier rows in
 * place.
 */
#include "toolkit/forms/layout.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "toolkit/forms/check_box.h"
#include "toolkit/forms/command_button.h"
#include "toolkit/forms/container.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/label.h"
#include "toolkit/forms/option_button.h"
#include "toolkit/forms/text_box.h"

namespace varnello {

namespace {

template <class T>
T& added(Form& form, const std::string& name, Control* container, Rect rect) {
  // The form takes ownership; the reference stays valid when its list grows, because the list
  // holds pointers.
  return form.add(std::make_unique<T>(form, name, container, rect));
}

template <class T>
T& captioned(Form& form, const std::string& name, Control* container, Rect rect,
             const std::string& caption) {
  // The control joins the form before its caption is set.
  T& control = added<T>(form, name, container, rect);
  control.setCaption(caption);
  return control;
}

Control& create(Form& form, const LayoutRow& layoutRow, Control* container) {
  Rect rect{layoutRow.top, layoutRow.left, layoutRow.height, layoutRow.width};
  // The name must not be null, since a std::string cannot be built from a null pointer; a null
  // caption is allowed and becomes empty.
  std::string name = layoutRow.name;
  std::string caption = layoutRow.caption != nullptr ? layoutRow.caption : "";
  switch (layoutRow.kind) {
    case ControlKind::Label:
      return captioned<Label>(form, name, container, rect, caption);
    case ControlKind::TextBox: {
      auto& box = added<TextBox>(form, name, container, rect);
      box.setText(caption);
      return box;
    }
    case ControlKind::OptionButton:
      return captioned<OptionButton>(form, name, container, rect, caption);
    case ControlKind::CheckBox:
      return captioned<CheckBox>(form, name, container, rect, caption);
    case ControlKind::CommandButton:
      return captioned<CommandButton>(form, name, container, rect, caption);
    case ControlKind::Frame:
      return captioned<Frame>(form, name, container, rect, caption);
    case ControlKind::PictureBox:
      return added<PictureBox>(form, name, container, rect);
    case ControlKind::FileListBox:
      // The caption of this row is a pattern, which buildControls applies after the common
      // properties.
      return added<FileListBox>(form, name, container, rect);
  }
  // Reached only by a kind that has no case above.
  throw std::logic_error("unknown control kind for " + name);
}

}  // namespace

void buildControls(Form& form, std::span<const LayoutRow> table) {
  for (const LayoutRow& layoutRow : table) {
    // Checked before creation because find returns the first match, so a second control of the
    // same name could never be looked up.
    if (form.find(layoutRow.name) != nullptr)
      throw std::logic_error(std::string("control twice: ") + layoutRow.name);
    Control* container = nullptr;
    // A null container means the window itself, just as an empty one does.
    if (layoutRow.container != nullptr && layoutRow.container[0] != '\0') {
      container = form.find(layoutRow.container);
      // Only frames and picture boxes may hold controls; a label's name here fails like an unknown
      // one.
      if (container == nullptr || (container->kind() != ControlKind::Frame &&
                                   container->kind() != ControlKind::PictureBox)) {
        throw std::logic_error(std::string("no container ") + layoutRow.container + " for " +
                               layoutRow.name);
      }
    }
    Control& control = create(form, layoutRow, container);
    control.setTabIndex(layoutRow.tabIndex);
    control.setBackColor(layoutRow.back);
    control.setForeColor(layoutRow.fore);
    // A frame counts as bordered whatever its style, so the table's value is not passed on.
    if (layoutRow.kind != ControlKind::Frame) control.setBorderStyle(layoutRow.borderStyle);
    // Set before the values below, which go through setValue and so do not depend on the control
    // being usable. If two options of one group are marked as selected, the later row wins,
    // because selecting an option clears the others.
    control.setEnabled(layoutRow.enabled);
    // No handler is attached yet, so the Click these setters raise reaches nobody.
    if (auto* option = dynamic_cast<OptionButton*>(&control))
      option->setValue(layoutRow.value != 0);
    if (auto* check = dynamic_cast<CheckBox*>(&control)) check->setValue(layoutRow.value);
    // Listing the directory reads no file; the list is current when the window is made.
    if (auto* list = dynamic_cast<FileListBox*>(&control))
      list->setPattern(layoutRow.caption != nullptr ? layoutRow.caption : "");
  }
}

}  // namespace varnello
