#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/forms/check_box.h"
#include "toolkit/forms/command_button.h"
#include "toolkit/forms/container.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/label.h"
#include "toolkit/forms/option_button.h"
#include "toolkit/forms/text_box.h"

namespace varnello {

enum class SkipWhich { Before, After };

// What the main window's commands call in the subsystems that own them. The
// shell connects them; the window itself only knows their names.
struct MainCommands {
  std::function<void()> LoadLabel;
  std::function<void()> SaveLabel;
  std::function<void()> ClearLabel;
  std::function<void(const std::string& name)> DeleteLabel;
  std::function<void(const std::int16_t& copies)> PrintStandardLabels;
  std::function<void(const std::int16_t& copies)> PrintTwoPartLabels;
  std::function<void()> ShowFontWindow;  // SwitchWindow from Vrfrmed to Frmfonts
  std::function<void()> ShowHelpWindow;  // SwitchWindow from Vrfrmed to vrhelp
  // The one-time settings load of BtnLoad's Click: LoadSkipSettings when
  // SettingsLoaded is not 1, then SettingsLoaded = 1.
  std::function<void()> LoadSkipSettingsOnce;
  std::function<void(SkipWhich which)> EnterSkipValue;
  std::function<void()> DefaultSkipSettings;
  // The WarningTone, sounded before the window's own messages.
  std::function<void()> WarningTone;
  // The Click of CmdExit: Cancel, or Exit, which ends the program (the shell's).
  std::function<void()> ExitClick;
};

// The main label window Vrfrmed: its controls, created from the layout table,
// and the state its commands share.
class MainWindow {
 public:
  explicit MainWindow(Desktop& desktop);

  Form& form;

  Label& Label3;
  TextBox& TxtLblName;
  Label& Label4;
  FileListBox& File1;

  Label& Label5;
  PictureBox& PicTypeLabel;
  OptionButton& BtnStdLabel;
  OptionButton& Btn2Part;

  Label& LabelFrom;
  TextBox& Text1;
  TextBox& Text2;
  TextBox& Text3;
  TextBox& Text4;
  TextBox& Text5;

  PictureBox& PicToInfo;
  Label& LabelTo;
  TextBox& Text6;
  TextBox& Text7;
  TextBox& Text8;
  TextBox& Text9;
  TextBox& Text10;

  OptionButton& BtnLoad;
  OptionButton& BtnSave;
  OptionButton& BtnClear;
  OptionButton& BtnDelete;
  OptionButton& BtnFontMenu;
  OptionButton& BtnPrint;
  OptionButton& BtnHelp;
  OptionButton& BtnDefault;
  OptionButton& BtnSkipBefore;
  OptionButton& BtnSkipAfter;

  TextBox& TxtSkipBefore;
  TextBox& TxtSkipAfter;

  Frame& FramePrint;
  CheckBox& ChkUcase;
  CheckBox& ChkNoPunc;
  Label& Label6;
  TextBox& TxtHowMany;

  CommandButton& CmdOk;
  CommandButton& CmdExit;

  // Text1 to Text10: label line n belongs to labelLine(n).
  TextBox& labelLine(int n) const { return *lines_.at(n - 1); }

  // The command that CmdOk arms again after Help, Default or a skip entry.
  enum class Armed { None, Print };
  Armed PendingCommand = Armed::None;
  // The print options, toggled by each Click of their boxes.
  bool UpperCaseFlag = false;
  bool NoPunctuationFlag = false;

  MainCommands commands;

  // Returns the command part of the window to its initial state (Cancel, a
  // refused skip value).
  void ResetMainWindow();

 private:
  // Connects the Click and KeyPress handlers of every control of the window.
  void installHandlers();

  // The command options: each arms its command by giving CmdOk its caption.
  void BtnLoad_Click();
  void BtnSave_Click();
  void BtnClear_Click();
  void BtnDelete_Click();
  void BtnFontMenu_Click();
  void BtnHelp_Click();
  void BtnDefault_Click();
  void BtnPrint_Click();
  void BtnSkipBefore_Click();
  void BtnSkipAfter_Click();
  void skipOptionClick(TextBox& enable, TextBox& disable);

  void BtnStdLabel_Click();
  void Btn2Part_Click();

  void ChkUcase_Click();
  void ChkNoPunc_Click();

  void File1_Click();

  // KeyPress of Text1 to Text10: Enter moves on to the next label line.
  void LabelLine_KeyPress(int line, int& keyAscii);

  void CmdOk_Click();

  std::array<TextBox*, 10> lines_;
};

}  // namespace varnello
