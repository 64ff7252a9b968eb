#pragma once

#include <string>

namespace varnello {

// The label name that stands for a label not named yet; Save refuses it.
inline constexpr const char* UnnamedLabel = "NONAME.LBL";

// What Save makes of the text of the label name box.
struct LabelFileName {
  enum class Outcome {
    File,         // fileName is the DOS name to save under
    Unnamed,      // exactly "NONAME.LBL", empty, or blanks only
    MissingName,  // the name begins with "." or " "
  };
  Outcome outcome;
  std::string fileName;
};

// The DOS file name of a label name: its characters up to the first "." or
// " " among the first seven, at most six of them, then ".LBL".
LabelFileName DeriveLabelFileName(const std::string& labelName);

}  // namespace varnello
