#pragma once

#include <cstdint>

#include "fonts/font_window.h"
#include "help/help_window.h"
#include "mainwin/label_commands.h"
#include "mainwin/main_window.h"
#include "mainwin/print_commands.h"
#include "mainwin/skip_settings_commands.h"
#include "stock/stock.h"
#include "storage/label_buffer.h"
#include "toolkit/backends/backend.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"

namespace varnello {

// The whole program: its three windows, created once, the state they share,
// and the commands connected to them.
class Program {
 public:
  // The labels are printed on `stock`.
  Program(Backend& backend, PrinterStream& printer, Speaker& speaker, const Stock& stock = Stock{});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up, then events until the program ends; returns the exit code.
  int run();

  // Hides one window, then shows the other.
  void SwitchWindow(Form& from, Form& to);
  void CmdExit_Click();

  Desktop desktop;
  // Created in this order: help, fonts, then the main window.
  HelpWindow help;
  FontWindow fonts;
  MainWindow main;

  LabelBuffer labelBuffer;
  SkipSettings skipSettings;
  LabelCommands labelCommands;
  SkipSettingsCommands skipCommands;
  PrintCommands printCommands;

  // Presses of Exit while it reads "&Exit"; the second one ends the program.
  std::int16_t ExitPressCount = 0;

 private:
  void connectCommands();

  PrinterStream& printer_;
  Speaker& speaker_;
};

}  // namespace varnello
