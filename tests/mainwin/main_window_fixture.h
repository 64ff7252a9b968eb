#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mainwin/main_window.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/testing/headless_backend.h"

namespace varnello {

// The headless back end, with each message box written into the same log as
// the commands, so that a test sees tones and boxes in the order they came.
class LoggingBackend : public HeadlessBackend {
 public:
  explicit LoggingBackend(std::vector<std::string>& log) : log_(log) {}
  std::optional<int> scriptedAnswer(const MessageBox& box) override {
    log_.push_back("MessageBox:" + box.title + ":" + box.text);
    return HeadlessBackend::scriptedAnswer(box);
  }

 private:
  std::vector<std::string>& log_;
};

// The main window on a headless desktop, its commands recorded instead of run.
// The help and font windows are empty stand-ins, switched to as the shell
// does; BtnSkipBefore, BtnSkipAfter and CmdExit get the plain stand-ins of
// their owners' handlers.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    MainCommands& c = w.commands;
    c.LoadLabel = [this] { log.push_back("LoadLabel"); };
    c.SaveLabel = [this] { log.push_back("SaveLabel"); };
    c.ClearLabel = [this] {
      log.push_back("ClearLabel");
      // Clear arms Load again, as the real command does.
      w.BtnLoad.setValue(true);
    };
    c.DeleteLabel = [this](const std::string& name) { log.push_back("DeleteLabel:" + name); };
    c.PrintStandardLabels = [this](const std::int16_t& copies) {
      log.push_back("PrintStandardLabels:" + std::to_string(copies));
    };
    c.PrintTwoPartLabels = [this](const std::int16_t& copies) {
      log.push_back("PrintTwoPartLabels:" + std::to_string(copies));
    };
    c.ShowFontWindow = [this] {
      log.push_back("ShowFontWindow");
      switchWindow(w.form, fonts);
    };
    c.ShowHelpWindow = [this] {
      log.push_back("ShowHelpWindow");
      switchWindow(w.form, help);
    };
    c.LoadSkipSettingsOnce = [this] { log.push_back("LoadSkipSettingsOnce"); };
    c.EnterSkipValue = [this](SkipWhich which) {
      log.push_back(which == SkipWhich::Before ? "EnterSkipValue:before" : "EnterSkipValue:after");
      if (refuseSkipValue) w.ResetMainWindow();
    };
    c.DefaultSkipSettings = [this] { log.push_back("DefaultSkipSettings"); };
    c.WarningTone = [this] { log.push_back("WarningTone"); };

    w.BtnSkipBefore.onClick = [this] { w.CmdOk.setCaption("&Ok"); };
    w.BtnSkipAfter.onClick = [this] { w.CmdOk.setCaption("&Ok"); };
    w.CmdExit.onClick = [this] {
      if (w.CmdExit.caption() == "&Cancel") w.ResetMainWindow();
    };

    w.form.setVisible(true);
  }

  ~MainWindowTest() override {
    EXPECT_TRUE(backend.allBoxesShown()) << "a message box the test expected did not appear";
  }

  void switchWindow(Form& from, Form& to) {
    from.setVisible(false);
    to.setVisible(true);
  }
  void backFromHelp() { switchWindow(help, w.form); }
  void backFromFonts() { switchWindow(fonts, w.form); }

  // Input as the user gives it, delivered at once.
  void click(const Control& control) {
    backend.click(control);
    desktop.run();
  }
  void pressOk() { click(w.CmdOk); }
  void typeInto(TextBox& box, const std::string& text) {
    click(box);
    backend.type(text);
    desktop.run();
  }
  void enterIn(TextBox& box) {
    w.form.setFocus(box);
    backend.key(Key::Enter);
    desktop.run();
  }
  void expectRefusedCount() { backend.expectBox("ERROR", msgbox::Ok); }

  // The Print state: Load, Save, Clear and Delete disabled, the print frame
  // open and Exit turned into Cancel.
  bool inPrintState() const {
    return !w.BtnLoad.enabled() && !w.BtnSave.enabled() && !w.BtnClear.enabled() &&
           !w.BtnDelete.enabled() && w.FramePrint.enabled() && w.CmdExit.caption() == "&Cancel";
  }
  bool inCommandsState() const {
    return w.BtnLoad.enabled() && w.BtnSave.enabled() && w.BtnClear.enabled() &&
           w.BtnDelete.enabled() && !w.FramePrint.enabled() && w.CmdExit.caption() == "&Exit";
  }

  std::vector<std::string> log;
  LoggingBackend backend{log};
  Desktop desktop{backend};
  Form& help = desktop.createForm("vrhelp", Rect{0, 0, 25, 80});
  Form& fonts = desktop.createForm("Frmfonts", Rect{0, 0, 25, 80});
  MainWindow w{desktop};
  bool refuseSkipValue = false;
};

using Log = std::vector<std::string>;

}  // namespace varnello
