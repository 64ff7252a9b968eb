#include "storage/label_file_name.h"

#include <algorithm>

namespace varnello {

LabelFileName DeriveLabelFileName(const std::string& labelName) {
  // Case matters: "noname.lbl" is an ordinary name. No name at all would
  // save ".LBL", a hidden file the list never shows.
  if (labelName == UnnamedLabel || labelName.find_first_not_of(' ') == std::string::npos) {
    return {LabelFileName::Outcome::Unnamed, ""};
  }
  std::size_t cut = 6;
  for (std::size_t i = 0; i < 7 && i < labelName.size(); ++i) {
    if (labelName[i] == '.' || labelName[i] == ' ') {
      cut = i;
      break;
    }
  }
  if (cut == 0) return {LabelFileName::Outcome::MissingName, ""};
  return {LabelFileName::Outcome::File,
          labelName.substr(0, std::min(cut, labelName.size())) + ".LBL"};
}

}  // namespace varnello
