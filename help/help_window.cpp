/*
 * Builds the help window from a fixed table of one button and five text labels. The HelpWindow
 * constructor has createHelpForm create the form, set its look and build the controls, then finds
 * each control again by name and keeps a reference to it. A name must therefore be spelled the
 * same in the table and in the constructor.
 */
#include "help/help_window.h"

#include <array>

namespace varnello {

namespace {

using K = ControlKind;
using C = Color;

// Row order decides what is visible where labels overlap: Label3 starts at 7 with height 5 and so
// reaches row 11, where Label4 starts, and Label5 covers Label4 from row 12 on.
const std::array<LayoutRow, 6> kLayout{{
    {K::CommandButton, "Command1", "", 17, 27, 3, 19, 0, "&Ok", C::LightGrey, C::Black},
    {K::Label, "Label1", "", 1, 1, 3, 68, 1,
     "If you have any experience using the Windows environment then using Varnello will be a "
     "snap!",
     C::LightGrey, C::Blue},
    {K::Label, "Label2", "", 4, 1, 3, 68, 2,
     "You can use your mouse or the Tab key to cycle through the options on the screen.",
     C::LightGrey, C::Blue},
    {K::Label, "Label3", "", 7, 1, 5, 65, 3,
     "To Load or Delete a label highlight the label name in the box marked Labels *.LBL, then "
     "click on the Load Label or Delete bullseye, then Click the LOAD or DELETE button on the "
     "bottom of the screen.",
     C::LightGrey, C::Blue},
    {K::Label, "Label4", "", 11, 1, 4, 68, 4, "       ", C::LightGrey, C::Blue},
    {K::Label, "Label5", "", 12, 1, 5, 69, 5,
     "To print standard mailing labels click the Standard Label Bullseye, or for 2 Part labels "
     "click the 2 Part Bullseye and you will see the second label window become active. The "
     "skipping between labels can be adjusted by clicking the Skip Before or skip after buttons.",
     C::LightGrey, C::Blue},
}};

Form& createHelpForm(Desktop& desktop) {
  Form& form = desktop.createForm("vrhelp", HelpWindowRect);
  form.setCaption(HelpWindowCaption);
  form.setBackColor(Color::LightGrey);
  form.setForeColor(Color::Magenta);
  form.setBorderStyle(2);
  buildControls(form, kLayout);
  return form;
}

}  // namespace

// The span points into kLayout, which has static storage, so nothing is copied and callers can
// only read the rows.
std::span<const LayoutRow> helpWindowLayout() { return kLayout; }

// The form member is declared first in the class and so is initialised first; the lookups after it
// depend on that order.
HelpWindow::HelpWindow(Desktop& desktop)
    : form(createHelpForm(desktop)),
      Command1(form.get<CommandButton>("Command1")),
      Label1(form.get<Label>("Label1")),
      Label2(form.get<Label>("Label2")),
      Label3(form.get<Label>("Label3")),
      Label4(form.get<Label>("Label4")),
      Label5(form.get<Label>("Label5")) {}

}  // namespace varnello
