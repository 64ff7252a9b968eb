#include "mainwin/skip_settings_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "mainwin/warning_tone.h"
#include "storage/skip_settings_file.h"
#include "toolkit/core/error.h"
#include "toolkit/core/text_number.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

namespace {

constexpr std::int16_t DefaultSkip = 3;

// The number of a typed skip value, rounded (halves to even) and held within
// 16 bits. Two characters always give a small number; the clamp only keeps
// the conversion safe.
std::int16_t skipValueOf(const std::string& text) {
  const double number = NumberOfText(text);
  if (std::isnan(number)) return 0;
  const std::optional<std::int64_t> rounded = RoundHalfEven(number);
  if (!rounded) return number < 0 ? INT16_MIN : INT16_MAX;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(*rounded, INT16_MIN, INT16_MAX));
}

// Whether a failed read of the settings file is one after which the defaults
// are written: the file is missing, or it was read and holds no two numbers.
bool replacedByDefaults(int number) {
  switch (number) {
    case err::FileNotFound:
    case err::InputPastEndOfFile:
    case err::Overflow:
    case err::TypeMismatch:
      return true;
    default:
      return false;
  }
}

}  // namespace

SkipSettingsCommands::SkipSettingsCommands(MainWindow& main, SkipSettings& settings,
                                           Speaker& speaker)
    : main_(main), settings_(settings), speaker_(speaker) {}

void SkipSettingsCommands::LoadSkipSettingsOnce() {
  if (settings_.SettingsLoaded != 1) {
    LoadSkipSettings();
    // Whatever the outcome: the file is not read again in this run.
    settings_.SettingsLoaded = 1;
  }
}

void SkipSettingsCommands::LoadSkipSettings() {
  try {
    auto [before, after] = ReadSkipSettingsFile();
    settings_.SkipBefore = before;
    settings_.SkipAfter = after;
  } catch (const Error& e) {
    // The defaults, without a word. They replace a missing file or one whose
    // content is no pair of numbers; a file that exists but cannot be read as
    // one (no permission, a FIFO, a device, an I/O error) is left as it is.
    if (replacedByDefaults(e.number())) {
      DefaultSkipSettings();
    } else {
      useDefaults();
    }
    return;
  }
  main_.TxtSkipBefore.setText(SkipValueText(settings_.SkipBefore));
  main_.TxtSkipAfter.setText(SkipValueText(settings_.SkipAfter));
}

void SkipSettingsCommands::EnterSkipValue(SkipWhich which) {
  const bool before = which == SkipWhich::Before;
  const std::string text = (before ? main_.TxtSkipBefore : main_.TxtSkipAfter).text();
  if (text.empty() || text.size() > 2) {
    speaker_.tone(WarningToneHz, WarningToneTicks);
    main_.form.desktop().messageBox(
        before ? "Enter A Number Up To 99, to skip BEFORE printing To: information."
               : "Enter A Number Up To 99, to skip AFTER printing To: information.",
        msgbox::OkOnly, "ERROR");
    main_.ResetMainWindow();
    return;
  }
  (before ? settings_.SkipBefore : settings_.SkipAfter) = skipValueOf(text);
  try {
    WriteSkipSettings();
  } catch (const Error&) {
    // The new value stays in use although the file does not hold it.
    reportWriteFailure();
  }
}

void SkipSettingsCommands::DefaultSkipSettings() {
  try {
    WriteSkipSettingsFile(DefaultSkip, DefaultSkip);
  } catch (const Error&) {
    // Reported as the entry reports it; the defaults still take effect, so
    // that the program goes on with usable values.
    reportWriteFailure();
  }
  useDefaults();
}

void SkipSettingsCommands::useDefaults() {
  main_.TxtSkipBefore.setText(SkipValueText(DefaultSkip));
  main_.TxtSkipAfter.setText(SkipValueText(DefaultSkip));
  settings_.SkipBefore = DefaultSkip;
  settings_.SkipAfter = DefaultSkip;
}

void SkipSettingsCommands::WriteSkipSettings() {
  WriteSkipSettingsFile(settings_.SkipBefore, settings_.SkipAfter);
}

void SkipSettingsCommands::reportWriteFailure() {
  main_.form.desktop().messageBox("File Access Error", msgbox::OkOnly, "ERROR");
}

}  // namespace varnello
