/*
 * Creates the main window from its layout table, then binds every control to a reference member by
 * name and connects the handlers last. The Click and KeyPress code works through these references,
 * the shared PendingCommand and the functions in commands. Those functions start out empty, and
 * calling an empty std::function throws, so they must be assigned before an event needs them.
 */
#include "mainwin/main_window.h"

#include "mainwin/main_window_layout.h"

namespace varnello {

namespace {

// The controls have to exist when this returns, because the constructor looks up the first of them
// right after it.
Form& createMainForm(Desktop& desktop) {
  Form& form = desktop.createForm("Vrfrmed", MainWindowRect);
  form.setCaption(MainWindowCaption);
  form.setBackColor(Color::LightGrey);
  form.setForeColor(Color::Blue);
  form.setBorderStyle(5);
  buildControls(form, mainWindowLayout());
  return form;
}

}  // namespace

// Members are initialised in the order the class declares them: form first, since each lookup uses
// it, and lines_ last, since it takes the addresses of the controls behind Text1 to Text10. Their
// order in lines_ is the line number: labelLine(6) returns the entry at index 5, Text6.
MainWindow::MainWindow(Desktop& desktop)
    : form(createMainForm(desktop)),
      Label3(form.get<Label>("Label3")),
      TxtLblName(form.get<TextBox>("TxtLblName")),
      Label4(form.get<Label>("Label4")),
      File1(form.get<FileListBox>("File1")),
      Label5(form.get<Label>("Label5")),
      PicTypeLabel(form.get<PictureBox>("PicTypeLabel")),
      BtnStdLabel(form.get<OptionButton>("BtnStdLabel")),
      Btn2Part(form.get<OptionButton>("Btn2Part")),
      LabelFrom(form.get<Label>("LabelFrom")),
      Text1(form.get<TextBox>("Text1")),
      Text2(form.get<TextBox>("Text2")),
      Text3(form.get<TextBox>("Text3")),
      Text4(form.get<TextBox>("Text4")),
      Text5(form.get<TextBox>("Text5")),
      PicToInfo(form.get<PictureBox>("PicToInfo")),
      LabelTo(form.get<Label>("LabelTo")),
      Text6(form.get<TextBox>("Text6")),
      Text7(form.get<TextBox>("Text7")),
      Text8(form.get<TextBox>("Text8")),
      Text9(form.get<TextBox>("Text9")),
      Text10(form.get<TextBox>("Text10")),
      BtnLoad(form.get<OptionButton>("BtnLoad")),
      BtnSave(form.get<OptionButton>("BtnSave")),
      BtnClear(form.get<OptionButton>("BtnClear")),
      BtnDelete(form.get<OptionButton>("BtnDelete")),
      BtnFontMenu(form.get<OptionButton>("BtnFontMenu")),
      BtnPrint(form.get<OptionButton>("BtnPrint")),
      BtnHelp(form.get<OptionButton>("BtnHelp")),
      BtnDefault(form.get<OptionButton>("BtnDefault")),
      BtnSkipBefore(form.get<OptionButton>("BtnSkipBefore")),
      BtnSkipAfter(form.get<OptionButton>("BtnSkipAfter")),
      TxtSkipBefore(form.get<TextBox>("TxtSkipBefore")),
      TxtSkipAfter(form.get<TextBox>("TxtSkipAfter")),
      FramePrint(form.get<Frame>("FramePrint")),
      ChkUcase(form.get<CheckBox>("ChkUcase")),
      ChkNoPunc(form.get<CheckBox>("ChkNoPunc")),
      Label6(form.get<Label>("Label6")),
      TxtHowMany(form.get<TextBox>("TxtHowMany")),
      CmdOk(form.get<CommandButton>("CmdOk")),
      CmdExit(form.get<CommandButton>("CmdExit")),
      lines_{&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8, &Text9, &Text10} {
  // The table selects Load and Standard while the controls are being built, before any handler is
  // attached, so creating the window runs none of its Click handlers.
  installHandlers();
}

}  // namespace varnello
