#include "mainwin/label_commands.h"

#include "mainwin/label_view.h"
#include "mainwin/warning_tone.h"
#include "storage/label_file.h"
#include "storage/label_file_name.h"
#include "toolkit/core/error.h"
#include "toolkit/devices/text_file.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

namespace {

constexpr double TrapToneHz = 200;
constexpr double LoadFailureTicks = 1.0;
constexpr double DeleteQuestionTicks = 1.0;
constexpr double DeleteFailureTicks = 0.3;

constexpr const char* LabelPattern = "*.LBL";
// "LABLES" is the system's own spelling of the list's heading; keep it.
constexpr const char* DeleteHint =
    "Highlight the label you need deleted, under the box marked: LABLES";
constexpr const char* SaveHint = "Highlight the label you need saved, under the box marked: LABLES";

// The messages of a failed Load and a failed Save by error number, one row a
// number; nullptr where that command has no message for it (the failure then
// ends the command with its tone alone, or silently).
struct FileFailureMessage {
  int number;
  const char* load;
  const char* save;
};
constexpr FileFailureMessage FileFailureMessages[] = {
    {err::BadFileNameOrNumber, "Bad file name.", SaveHint},
    {err::BadFileName, "Bad file name.", SaveHint},
    {err::FileNotFound, "File not found.", nullptr},
    {err::BadFileMode, "Bad file mode.", "Bad file mode."},
    {err::DiskFull, nullptr, "Disk full."},
    {err::InputPastEndOfFile, nullptr, "Input past end of file."},
    {err::DiskNotReady, "Disk not ready.", "Disk not ready."},
    {err::PathFileAccessError, "Path error.", "Path error."},
    {err::PathNotFound, "Path not found.", "Path not found."},
};

const FileFailureMessage* fileFailureMessage(int number) {
  for (const FileFailureMessage& row : FileFailureMessages) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

const char* loadFailureMessage(int number) {
  const FileFailureMessage* row = fileFailureMessage(number);
  return row != nullptr ? row->load : nullptr;
}

const char* saveFailureMessage(int number) {
  const FileFailureMessage* row = fileFailureMessage(number);
  return row != nullptr ? row->save : nullptr;
}

}  // namespace

LabelCommands::LabelCommands(MainWindow& main, LabelBuffer& buffer, Speaker& speaker)
    : main_(main), buffer_(buffer), speaker_(speaker) {}

void LabelCommands::warningTone() { speaker_.tone(WarningToneHz, WarningToneTicks); }

int LabelCommands::messageBox(const std::string& text, int style, const std::string& title) {
  return main_.form.desktop().messageBox(text, style, title);
}

void LabelCommands::LoadLabel() {
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) main_.labelLine(n).setText("");
  BlankLabel(buffer_);
  const std::string fileName = main_.File1.fileName();
  if (fileName.empty()) {
    warningTone();
    messageBox("Highlight a file name in the box labeled DIR *.LBL", msgbox::OkOnly, "OOPS!");
    return;
  }
  try {
    // A file can be gigabytes long; a signal to end the program still does.
    ReadLabelFile(buffer_, fileName, [this] { main_.form.desktop().stopIfEndRequested(); });
  } catch (const Error& e) {
    reportLoadFailure(e.number());
    return;
  }
  main_.TxtLblName.setText(fileName);
  ShowLabel(buffer_, main_);
}

void LabelCommands::reportLoadFailure(int number) {
  speaker_.tone(TrapToneHz, LoadFailureTicks);
  if (const char* text = loadFailureMessage(number)) messageBox(text, msgbox::OkOnly, "ERROR");
}

void LabelCommands::SaveLabel() {
  const LabelFileName derived = DeriveLabelFileName(main_.TxtLblName.text());
  switch (derived.outcome) {
    case LabelFileName::Outcome::Unnamed:
      warningTone();
      messageBox("Enter a label name under the box marked Label Name", msgbox::OkOnly,
                 "What happened?");
      return;
    case LabelFileName::Outcome::MissingName:
      warningTone();
      messageBox("Enter a Filename!, under the Box Marked: Label Name", msgbox::OkOnly, "ERROR");
      return;
    case LabelFileName::Outcome::File:
      break;
  }
  // The box keeps the derived name whatever happens next.
  main_.TxtLblName.setText(derived.fileName);
  SaveLabelAs(derived.fileName);
}

void LabelCommands::SaveLabelAs(const std::string& fileName) {
  try {
    CaptureLabel(buffer_, main_);
    bool exists = true;
    try {
      TextInput probe(fileName);
      probe.close();
    } catch (const Error& e) {
      if (e.number() != err::FileNotFound) throw;
      exists = false;
    }
    if (exists) {
      warningTone();
      if (messageBox("File Exists, Over Write?", msgbox::YesNoCancelDefaultNo, "WARNING") !=
          msgbox::Yes) {
        return;
      }
    }
    WriteLabelFile(buffer_, fileName);
    // Reading the directory again shows a new file at once.
    main_.File1.setPattern("");
    main_.File1.setPattern(LabelPattern);
  } catch (const Error& e) {
    reportSaveFailure(e.number());
  }
}

void LabelCommands::reportSaveFailure(int number) {
  // A 53 outside the existence test has no message; it ends Save like any
  // other number without one, rather than trying the write again.
  if (const char* text = saveFailureMessage(number)) {
    warningTone();
    messageBox(text, msgbox::OkOnly, "ERROR");
  }
}

void LabelCommands::ClearLabel() {
  main_.File1.setFileName("");
  main_.TxtLblName.setText(UnnamedLabel);
  // Arms Load through BtnLoad's own Click, as the user's click would.
  main_.BtnLoad.setValue(true);
  for (int n = 1; n <= LabelBuffer::LineCount; ++n) main_.labelLine(n).setText("");
}

void LabelCommands::DeleteLabel(const std::string& name) {
  if (name == UnnamedLabel) {
    warningTone();
    messageBox(DeleteHint, msgbox::OkOnly, "ERROR");
    return;
  }
  speaker_.tone(TrapToneHz, DeleteQuestionTicks);
  if (messageBox("Label Will Be Deleted, Are You Sure?", msgbox::YesNoCancelDefaultNo,
                 "LOOK OUT!!!") != msgbox::Yes) {
    return;
  }
  try {
    // Literally that name: "*" and "?" match no file but their own.
    DeleteFile(name);
    main_.File1.setPattern(" ");
    main_.File1.setPattern(LabelPattern);
    main_.TxtLblName.setText(UnnamedLabel);
  } catch (const Error& e) {
    reportDeleteFailure(e.number());
  }
}

void LabelCommands::reportDeleteFailure(int number) {
  speaker_.tone(TrapToneHz, DeleteFailureTicks);
  messageBox(number == err::FileNotFound ? DeleteHint : "Error in deleting file", msgbox::OkOnly,
             "ERROR");
}

}  // namespace varnello
