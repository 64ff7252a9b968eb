#include <cstdint>
#include <optional>
#include <string>

#include "mainwin/copy_count.h"
#include "mainwin/main_window.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

// Runs the command of the option selected now. Each test reads the selection at
// its own moment: a command may select another option (Clear and a refused skip
// value select Load), but never one that is tested after its own, so a press
// runs one command.
void MainWindow::CmdOk_Click() {
  if (BtnLoad.value()) commands.LoadLabel();
  if (BtnSave.value()) commands.SaveLabel();
  if (BtnClear.value()) commands.ClearLabel();
  if (BtnDelete.value()) {
    // A copy: the name as it is now, whatever the command does to the box.
    const std::string name = TxtLblName.text();
    commands.DeleteLabel(name);
  }
  if (BtnPrint.value()) {
    const std::optional<std::int16_t> count = CopyCountOf(TxtHowMany.text());
    if (!count) {
      // The text stays for the user to correct; nothing later in this press runs.
      commands.WarningTone();
      form.desktop().messageBox("Enter A Number to print Up To 9999.", msgbox::OkOnly, "ERROR");
      return;
    }
    const std::int16_t CopyCount = *count;
    if (BtnStdLabel.value()) {
      commands.PrintStandardLabels(CopyCount);
    } else if (Btn2Part.value()) {
      commands.PrintTwoPartLabels(CopyCount);
    }
  }
  if (BtnFontMenu.value()) commands.ShowFontWindow();
  if (BtnHelp.value()) commands.ShowHelpWindow();
  if (BtnSkipBefore.value()) commands.EnterSkipValue(SkipWhich::Before);
  if (BtnSkipAfter.value()) commands.EnterSkipValue(SkipWhich::After);
  if (BtnDefault.value()) commands.DefaultSkipSettings();
  // A print armed before Help, Default or a skip entry is armed again, also
  // while the window is hidden behind the help window.
  if (PendingCommand == Armed::Print) BtnPrint.setValue(true);
}

}  // namespace varnello
