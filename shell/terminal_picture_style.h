#pragma once

#include "preview/terminal_picture.h"

namespace varnello {

// How a picture drawn on standard output (`-o -`, `--preview -`) shows on
// the terminal there: its attribute codes, and its characters in the
// locale's character set (LC_CTYPE is taken from the environment).
AttributeCodes terminalPictureStyle();

}  // namespace varnello
