#pragma once

#include <span>

#include "toolkit/forms/command_button.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/label.h"
#include "toolkit/forms/layout.h"

namespace varnello {

inline constexpr Rect HelpWindowRect{1, 3, 22, 73};
inline constexpr const char* HelpWindowCaption = "[Varnello Help]";

// Every control of the help window, one row each, in control order: later
// rows lie on top of earlier ones.
std::span<const LayoutRow> helpWindowLayout();

// The help window vrhelp: a fixed page of instructions and one button.
class HelpWindow {
 public:
  explicit HelpWindow(Desktop& desktop);

  Form& form;
  CommandButton& Command1;
  Label& Label1;
  Label& Label2;
  Label& Label3;
  Label& Label4;
  Label& Label5;
};

}  // namespace varnello
