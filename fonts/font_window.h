#pragma once

#include <array>
#include <span>
#include <string_view>

#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/command_button.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/label.h"
#include "toolkit/forms/layout.h"
#include "toolkit/forms/option_button.h"

namespace varnello {

inline constexpr Rect FontWindowRect{3, 6, 21, 68};
inline constexpr const char* FontWindowCaption = "[Printer Fonts]";

// Every control of the font window, one row each.
std::span<const LayoutRow> fontWindowLayout();

// An option of the font window and the bytes it sends after the bell code,
// in the order in which the options are tested.
struct FontSequence {
  const char* option;
  std::string_view bytes;
};
std::span<const FontSequence> fontSequences();

// The printer font window Frmfonts. "Set Font " is connected here; "Exit Font
// Menu" is the shell's, since it switches windows.
class FontWindow {
 public:
  FontWindow(Desktop& desktop, PrinterStream& printer, Speaker& speaker);
  FontWindow(const FontWindow&) = delete;
  FontWindow& operator=(const FontWindow&) = delete;

  // The Click of CmdSetFont: the bell code, then the sequence of the first
  // selected option in test order, with no line end.
  void SetFont();

  Form& form;
  Label& LblFont;
  OptionButton& BtnLtrQual;
  OptionButton& BtnBold;
  OptionButton& BtnDblWide;
  OptionButton& BtnCourier;
  OptionButton& BtnPica;
  OptionButton& BtnEmph;
  OptionButton& BtnSanSerif;
  OptionButton& BtnElite;
  OptionButton& BtnItalic;
  OptionButton& BtnPrest;
  OptionButton& BtnComp;
  OptionButton& BtnDblStrike;
  OptionButton& BtnScript;
  OptionButton& BtnDblHigh;
  OptionButton& BtnIBMChar;
  OptionButton& BtnReset;
  CommandButton& CmdSetFont;
  CommandButton& CmdExitFont;

 private:
  PrinterStream& printer_;
  Speaker& speaker_;
};

}  // namespace varnello
