#pragma once

#include <string>
#include <vector>

namespace varnello {

// The button sets of the program's message boxes and their results.
namespace msgbox {
inline constexpr int OkOnly = 0;                  // "OK"
inline constexpr int YesNo = 4;                   // "&Yes", "&No" (default)
inline constexpr int YesNoCancelDefaultNo = 259;  // "&Yes", "&No" (default), "Cancel"
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace msgbox

struct MessageBoxButton {
  std::string caption;  // with "&" marking the access key
  int result;
};

// An open message box: what it says and which of its buttons has the focus.
struct MessageBox {
  std::string text;
  std::string title;
  int style = msgbox::OkOnly;
  std::vector<MessageBoxButton> buttons;
  int focusedButton = 0;  // starts on the default button
  int result = 0;         // set when a button is pressed

  MessageBox(std::string text, int style, std::string title);
  // The result of Esc: "Cancel", "OK" in a one-button box, "&No" in a box
  // of Yes and No.
  int cancelResult() const;
};

}  // namespace varnello
