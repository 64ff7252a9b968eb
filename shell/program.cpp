#include "shell/program.h"

#include "mainwin/warning_tone.h"

namespace varnello {

// Members are created in declaration order, which is the start-up order: the
// help window, then the font window, both hidden, then the main window.
Program::Program(Backend& backend, PrinterStream& printer, Speaker& speaker, const Stock& stock)
    : desktop(backend),
      help(desktop),
      fonts(desktop, printer, speaker),
      main(desktop),
      labelCommands(main, labelBuffer, speaker),
      skipCommands(main, skipSettings, speaker),
      printCommands(main, labelBuffer, skipSettings, printer, speaker,
                    std::chrono::steady_clock::now, stock),
      printer_(printer),
      speaker_(speaker) {
  connectCommands();
  // A print can take hours on a real printer; a signal to end still ends it.
  printer.setStopCheck([this] { desktop.stopIfEndRequested(); });
}

// The stream outlives the program.
Program::~Program() { printer_.setStopCheck({}); }

void Program::connectCommands() {
  MainCommands& c = main.commands;
  c.LoadLabel = [this] { labelCommands.LoadLabel(); };
  c.SaveLabel = [this] { labelCommands.SaveLabel(); };
  c.ClearLabel = [this] { labelCommands.ClearLabel(); };
  c.DeleteLabel = [this](const std::string& name) { labelCommands.DeleteLabel(name); };
  c.PrintStandardLabels = [this](const std::int16_t& copies) {
    printCommands.PrintStandardLabels(copies);
  };
  c.PrintTwoPartLabels = [this](const std::int16_t& copies) {
    printCommands.PrintTwoPartLabels(copies);
  };
  c.ShowFontWindow = [this] { SwitchWindow(main.form, fonts.form); };
  c.ShowHelpWindow = [this] { SwitchWindow(main.form, help.form); };
  c.LoadSkipSettingsOnce = [this] { skipCommands.LoadSkipSettingsOnce(); };
  c.EnterSkipValue = [this](SkipWhich which) { skipCommands.EnterSkipValue(which); };
  c.DefaultSkipSettings = [this] { skipCommands.DefaultSkipSettings(); };
  c.WarningTone = [this] { speaker_.tone(WarningToneHz, WarningToneTicks); };
  c.ExitClick = [this] { CmdExit_Click(); };

  fonts.CmdExitFont.onClick = [this] { SwitchWindow(fonts.form, main.form); };
  help.Command1.onClick = [this] { SwitchWindow(help.form, main.form); };
}

int Program::run() {
  // Until the first switch the main window is modal; after it every window is
  // shown without modality and events go on until Exit.
  desktop.showModal(main.form);
  if (!desktop.ended()) desktop.run();
  return desktop.exitCode();
}

void Program::SwitchWindow(Form& from, Form& to) {
  // Hiding first ends the main window's modal state, so that showing the
  // other window is allowed.
  from.setVisible(false);
  to.setVisible(true);
}

void Program::CmdExit_Click() {
  if (main.CmdExit.caption() == "&Cancel") {
    main.ResetMainWindow();
    return;
  }
  if (ExitPressCount > 0) {
    main.form.setVisible(false);
    desktop.endProgram(0);
    return;
  }
  ExitPressCount = static_cast<std::int16_t>(ExitPressCount + 1);
}

}  // namespace varnello
