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

Control& create(Form& form, const ControlSpec& spec, Control* container) {
  Rect rect{spec.top, spec.left, spec.height, spec.width};
  std::string name = spec.name;
  std::string caption = spec.caption != nullptr ? spec.caption : "";
  switch (spec.kind) {
    case ControlKind::Label: {
      auto& c = form.add(std::make_unique<Label>(form, name, container, rect));
      c.setCaption(caption);
      return c;
    }
    case ControlKind::TextBox: {
      auto& c = form.add(std::make_unique<TextBox>(form, name, container, rect));
      c.setText(caption);
      return c;
    }
    case ControlKind::OptionButton: {
      auto& c = form.add(std::make_unique<OptionButton>(form, name, container, rect));
      c.setCaption(caption);
      return c;
    }
    case ControlKind::CheckBox: {
      auto& c = form.add(std::make_unique<CheckBox>(form, name, container, rect));
      c.setCaption(caption);
      return c;
    }
    case ControlKind::CommandButton: {
      auto& c = form.add(std::make_unique<CommandButton>(form, name, container, rect));
      c.setCaption(caption);
      return c;
    }
    case ControlKind::Frame: {
      auto& c = form.add(std::make_unique<Frame>(form, name, container, rect));
      c.setCaption(caption);
      return c;
    }
    case ControlKind::PictureBox:
      return form.add(std::make_unique<PictureBox>(form, name, container, rect));
    case ControlKind::FileListBox:
      return form.add(std::make_unique<FileListBox>(form, name, container, rect));
  }
  throw std::logic_error("unknown control kind for " + name);
}

}  // namespace

void buildControls(Form& form, std::span<const ControlSpec> table) {
  for (const ControlSpec& spec : table) {
    if (form.find(spec.name) != nullptr)
      throw std::logic_error(std::string("control twice: ") + spec.name);
    Control* container = nullptr;
    if (spec.container != nullptr && spec.container[0] != '\0') {
      container = form.find(spec.container);
      if (container == nullptr || (container->kind() != ControlKind::Frame &&
                                   container->kind() != ControlKind::PictureBox)) {
        throw std::logic_error(std::string("no container ") + spec.container + " for " + spec.name);
      }
    }
    Control& control = create(form, spec, container);
    control.setTabIndex(spec.tabIndex);
    control.setBackColor(spec.back);
    control.setForeColor(spec.fore);
    if (spec.kind != ControlKind::Frame) control.setBorderStyle(spec.borderStyle);
    control.setEnabled(spec.enabled);
    // No handler is attached yet, so the Click these setters raise reaches nobody.
    if (auto* option = dynamic_cast<OptionButton*>(&control)) option->setValue(spec.value != 0);
    if (auto* check = dynamic_cast<CheckBox*>(&control)) check->setValue(spec.value);
    // Listing the directory reads no file; the list is current when the window is made.
    if (auto* list = dynamic_cast<FileListBox*>(&control))
      list->setPattern(spec.caption != nullptr ? spec.caption : "");
  }
}

}  // namespace varnello
