/*
 * Chooses a message box's buttons and default from its style, and finds the result Esc stands for.
 */
#include "toolkit/forms/message_box.h"

namespace varnello {

MessageBox::MessageBox(std::string text_, int style_, std::string title_)
    : text(std::move(text_)), title(std::move(title_)), style(style_) {
  if (style == msgbox::YesNoCancelDefaultNo) {
    buttons = {{"&Yes", msgbox::Yes}, {"&No", msgbox::No}, {"Cancel", msgbox::Cancel}};
    // An index into the buttons, not a result: 1 is "No".
    focusedButton = 1;
  } else if (style == msgbox::YesNo) {
    buttons = {{"&Yes", msgbox::Yes}, {"&No", msgbox::No}};
    focusedButton = 1;
  } else {
    // Only these sets are used; anything else is shown as the OK box.
    buttons = {{"OK", msgbox::Ok}};
    focusedButton = 0;
  }
}

// A Cancel button decides first; Yes and No alone give 7, and the OK box gives its only button's
// 1.
int MessageBox::cancelResult() const {
  for (const auto& button : buttons) {
    if (button.result == msgbox::Cancel) return msgbox::Cancel;
  }
  if (style == msgbox::YesNo) return msgbox::No;
  return buttons.size() == 1 ? buttons.front().result : msgbox::Cancel;
}

}  // namespace varnello
