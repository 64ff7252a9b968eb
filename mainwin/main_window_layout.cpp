/*
 * Describes the main window as data: forty rows giving each control's place, colours and starting
 * state. A row that names a container belongs to that control, which is listed before its
 * contents, and its position counts from there: Text6 is at 1, 0 inside PicToInfo, which itself is
 * at 10, 33. Standard and Load both start selected, which works because they sit in different
 * containers and so in different option groups. PicToInfo and FramePrint start disabled, until
 * Btn2Part_Click and BtnPrint_Click enable them. Tab indexes run from 0 to 39 without a repeat and
 * do not follow row order.
 */
#include "mainwin/main_window_layout.h"

#include <array>

namespace varnello {

namespace {

using K = ControlKind;
using C = Color;

// kind, name, container, top, left, height, width, tab index, caption or text,
// back, fore, enabled, value, border style
const std::array<LayoutRow, 40> kLayout{{
    // Label name and file list.
    {K::Label, "Label3", "", 0, 0, 1, 12, 5, " Label Name", C::LightGrey, C::Red},
    {K::TextBox, "TxtLblName", "", 1, 0, 3, 12, 1, "NONAME.LBL", C::Cyan, C::Yellow, true, 0, 1},
    {K::Label, "Label4", "", 5, 1, 1, 12, 6, " DIR *.LBL", C::LightGrey, C::Red},
    {K::FileListBox, "File1", "", 6, 0, 13, 14, 0, "*.LBL", C::Cyan, C::Yellow},

    // Label type.
    {K::Label, "Label5", "", 0, 15, 1, 16, 10, " Type Of Labels", C::LightGrey, C::Red},
    {K::PictureBox, "PicTypeLabel", "", 1, 16, 5, 14, 7, "", C::LightGrey, C::Blue, true, 0, 1},
    {K::OptionButton, "BtnStdLabel", "PicTypeLabel", 0, 0, 1, 14, 8, "Standard", C::LightGrey,
     C::Yellow, true, 1},
    {K::OptionButton, "Btn2Part", "PicTypeLabel", 2, 0, 1, 13, 9, "2 Part", C::LightGrey,
     C::Yellow},

    // Label lines, From part.
    {K::Label, "LabelFrom", "", 0, 46, 1, 17, 2, " Standard Label ", C::LightGrey, C::Red},
    {K::TextBox, "Text1", "", 1, 34, 1, 42, 21, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text2", "", 2, 34, 1, 42, 22, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text3", "", 3, 34, 1, 42, 23, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text4", "", 4, 34, 1, 42, 24, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text5", "", 5, 34, 1, 42, 25, " ", C::Blue, C::White, true, 0, 1},

    // Label lines, To part.
    {K::PictureBox, "PicToInfo", "", 10, 33, 8, 44, 26, "", C::LightGrey, C::Blue, false, 0, 1},
    {K::Label, "LabelTo", "PicToInfo", 0, 15, 1, 12, 32, " Not Active   ", C::LightGrey, C::Red},
    {K::TextBox, "Text6", "PicToInfo", 1, 0, 1, 42, 27, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text7", "PicToInfo", 2, 0, 1, 42, 28, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text8", "PicToInfo", 3, 0, 1, 42, 29, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text9", "PicToInfo", 4, 0, 1, 42, 30, " ", C::Blue, C::White, true, 0, 1},
    {K::TextBox, "Text10", "PicToInfo", 5, 0, 1, 42, 31, " ", C::Blue, C::White, true, 0, 1},

    // Command options: one group on the window.
    {K::OptionButton, "BtnLoad", "", 7, 17, 1, 10, 11, "Load", C::LightGrey, C::Black, true, 1},
    {K::OptionButton, "BtnSave", "", 9, 17, 1, 10, 12, "Save", C::LightGrey, C::Black},
    {K::OptionButton, "BtnClear", "", 11, 17, 1, 11, 13, "Clear", C::LightGrey, C::Black},
    {K::OptionButton, "BtnDelete", "", 13, 17, 1, 12, 14, "Delete", C::LightGrey, C::Black},
    {K::OptionButton, "BtnFontMenu", "", 15, 17, 1, 15, 33, "Font Menu ", C::LightGrey, C::Black},
    {K::OptionButton, "BtnPrint", "", 17, 17, 1, 13, 15, "Print", C::LightGrey, C::Black},
    {K::OptionButton, "BtnHelp", "", 21, 56, 1, 9, 39, "HELP", C::LightGrey, C::Yellow},
    {K::OptionButton, "BtnDefault", "", 7, 34, 1, 44, 38, "Default Line Skipping for 2 Part Label.",
     C::LightGrey, C::Yellow},
    {K::OptionButton, "BtnSkipBefore", "", 9, 43, 1, 17, 34, "Skip Before:", C::Cyan, C::Blue,
     false},
    {K::OptionButton, "BtnSkipAfter", "", 18, 44, 1, 16, 35, "Skip After:", C::Cyan, C::Blue,
     false},

    // Skip values.
    {K::TextBox, "TxtSkipBefore", "", 9, 60, 1, 6, 36, "", C::Cyan, C::Blue, false, 0, 1},
    {K::TextBox, "TxtSkipAfter", "", 18, 60, 1, 6, 37, "", C::Cyan, C::Blue, false, 0, 1},

    // Print options.
    {K::Frame, "FramePrint", "", 19, 0, 4, 40, 16, "", C::LightGrey, C::Blue, false},
    {K::CheckBox, "ChkUcase", "FramePrint", 0, 0, 1, 16, 17, "Upper Case", C::LightGrey, C::Yellow},
    // "Punctutaion" is the system's own spelling of the caption; keep it.
    {K::CheckBox, "ChkNoPunc", "FramePrint", 1, 0, 1, 19, 18, "No Punctutaion", C::LightGrey,
     C::Yellow},
    {K::Label, "Label6", "FramePrint", 1, 20, 1, 11, 20, " How Many:", C::LightGrey, C::Black},
    {K::TextBox, "TxtHowMany", "FramePrint", 1, 31, 1, 6, 19, "", C::LightGrey, C::Black, true, 0,
     1},

    // Command buttons.
    {K::CommandButton, "CmdOk", "", 20, 43, 3, 11, 3, "&OK", C::Cyan, C::Black},
    {K::CommandButton, "CmdExit", "", 20, 66, 3, 11, 4, "&Exit", C::Cyan, C::Black},
}};

}  // namespace

// createMainForm hands these rows to buildControls, and the MainWindow constructor then fetches
// the controls by name and type, so renaming a row or changing its kind means changing the
// constructor too. A row that ends early leaves its last fields at their defaults; one that needs
// a border style must also spell out enabled and value, as TxtLblName does with true, 0, 1. The
// array size has to grow with a new row, or the code does not compile; if a row is removed and the
// size is kept, an empty row is left at the end. The span refers to static storage and copies
// nothing.
std::span<const LayoutRow> mainWindowLayout() { return kLayout; }

}  // namespace varnello
