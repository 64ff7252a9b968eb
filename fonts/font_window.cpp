/*
 * Describes the printer font window in two constant tables, one of controls and one of byte
 * sequences, and builds the window from the first. Constructing a FontWindow creates the form,
 * fills it from the layout table, looks each control up by name to bind the public references, and
 * last connects the set button's click to SetFont. SetFont then walks the sequence table and finds
 * the option buttons by the same names. These names are plain strings in both tables and in the
 * constructor, so the compiler does not notice when one is changed alone.
 */
#include "fonts/font_window.h"

#include <array>

namespace varnello {

namespace {

using K = ControlKind;
using C = Color;
using namespace std::string_view_literals;

// A new option needs a row here, an entry in kSequences and a reference in the class, all with the
// same name. Rows that leave out the last two values, all but BtnReset's, take LayoutRow's
// defaults.
const std::array<LayoutRow, 19> kLayout{{
    {K::Label, "LblFont", "", 1, 14, 1, 34, 12, " Click a font then click Set Font", C::Blue,
     C::White},
    {K::OptionButton, "BtnLtrQual", "", 3, 2, 1, 21, 0, "Letter Quality", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnBold", "", 3, 24, 1, 15, 10, "Bold    ", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnDblWide", "", 3, 42, 1, 18, 9, "Double Wide", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnCourier", "", 5, 2, 1, 15, 1, "Courier", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnPica", "", 5, 24, 1, 16, 5, "Pica   ", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnEmph", "", 5, 42, 1, 17, 13, "Emphasized", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnSanSerif", "", 7, 2, 1, 17, 2, "Sans Serif", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnElite", "", 7, 24, 1, 14, 6, "Elite   ", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnItalic", "", 7, 42, 1, 11, 14, "Italic   ", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnPrest", "", 9, 2, 1, 14, 3, "Prestige", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnComp", "", 9, 24, 1, 16, 7, "Compressed ", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnDblStrike", "", 9, 42, 1, 18, 15, "Double Strike", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnScript", "", 11, 2, 1, 12, 4, "Script   ", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnDblHigh", "", 11, 24, 1, 16, 8, "Double High", C::LightGrey, C::Blue},
    {K::OptionButton, "BtnIBMChar", "", 11, 42, 1, 23, 16, "IBM Character Set", C::LightGrey,
     C::Blue},
    {K::OptionButton, "BtnReset", "", 14, 24, 1, 20, 18, "Reset Printer", C::LightGrey, C::Red,
     true, 1},
    {K::CommandButton, "CmdSetFont", "", 15, 7, 3, 16, 11, "Set Font ", C::Cyan, C::Black},
    {K::CommandButton, "CmdExitFont", "", 15, 42, 3, 17, 17, "Exit Font Menu", C::Cyan, C::Black},
}};

// The order matters: SetFont sends the first entry whose button is selected and stops, so
// BtnLtrQual would win over BtnReset. The sv suffix keeps zero bytes: BtnCourier's sequence is
// three bytes long, while a plain literal turned into a string_view would end before the zero and
// send two.
const std::array<FontSequence, 16> kSequences{{
    {"BtnLtrQual", "\x1B\x78\x01"sv},
    {"BtnCourier", "\x1B\x6B\x00"sv},
    {"BtnSanSerif", "\x1B\x6B\x01"sv},
    {"BtnPrest", "\x1B\x6B\x02"sv},
    {"BtnScript", "\x1B\x6B\x04"sv},
    {"BtnBold", "\x1B\x6B\x06"sv},
    {"BtnPica", "\x1B\x50"sv},
    {"BtnElite", "\x1B\x4D"sv},
    {"BtnComp", "\x1B\x0F"sv},
    {"BtnDblHigh", "\x1B\x77\x01"sv},
    {"BtnDblWide", "\x1B\x0E\x0E"sv},
    {"BtnEmph", "\x1B\x45"sv},
    {"BtnItalic", "\x1B\x34"sv},
    {"BtnDblStrike", "\x1B\x47"sv},
    {"BtnIBMChar", "\x1B\x74\x01"sv},
    {"BtnReset", "\x1B\x40"sv},
}};

Form& createFontForm(Desktop& desktop) {
  Form& form = desktop.createForm("Frmfonts", FontWindowRect);
  form.setCaption(FontWindowCaption);
  form.setBackColor(Color::LightGrey);
  form.setForeColor(Color::Blue);
  buildControls(form, kLayout);
  return form;
}

}  // namespace

std::span<const LayoutRow> fontWindowLayout() { return kLayout; }
std::span<const FontSequence> fontSequences() { return kSequences; }

// The class declares form before the control references, so it is initialised first and the
// controls exist when they are looked up.
FontWindow::FontWindow(Desktop& desktop, PrinterStream& printer, Speaker& speaker)
    : form(createFontForm(desktop)),
      LblFont(form.get<Label>("LblFont")),
      BtnLtrQual(form.get<OptionButton>("BtnLtrQual")),
      BtnBold(form.get<OptionButton>("BtnBold")),
      BtnDblWide(form.get<OptionButton>("BtnDblWide")),
      BtnCourier(form.get<OptionButton>("BtnCourier")),
      BtnPica(form.get<OptionButton>("BtnPica")),
      BtnEmph(form.get<OptionButton>("BtnEmph")),
      BtnSanSerif(form.get<OptionButton>("BtnSanSerif")),
      BtnElite(form.get<OptionButton>("BtnElite")),
      BtnItalic(form.get<OptionButton>("BtnItalic")),
      BtnPrest(form.get<OptionButton>("BtnPrest")),
      BtnComp(form.get<OptionButton>("BtnComp")),
      BtnDblStrike(form.get<OptionButton>("BtnDblStrike")),
      BtnScript(form.get<OptionButton>("BtnScript")),
      BtnDblHigh(form.get<OptionButton>("BtnDblHigh")),
      BtnIBMChar(form.get<OptionButton>("BtnIBMChar")),
      BtnReset(form.get<OptionButton>("BtnReset")),
      CmdSetFont(form.get<CommandButton>("CmdSetFont")),
      CmdExitFont(form.get<CommandButton>("CmdExitFont")),
      printer_(printer),
      speaker_(speaker) {
  // The handler holds this, so the window must live as long as the button can be clicked.
  CmdSetFont.onClick = [this] { SetFont(); };
}

}  // namespace varnello
