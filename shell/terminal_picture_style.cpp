/*
 * Puts together the style for a picture on the terminal from its attribute codes and an encoder
 * for the locale's character set.
 */
#include "shell/terminal_picture_style.h"

#include <clocale>

#include "toolkit/backends/terminal/attribute_codes.h"
#include "toolkit/backends/terminal/terminal_charset.h"
#include "toolkit/backends/terminal/terminal_text.h"

namespace varnello {

AttributeCodes terminalPictureStyle() {
  std::setlocale(LC_CTYPE, "");
  const TerminalAttributeCodes codes = terminalAttributeCodes();
  AttributeCodes style{codes.bold, codes.italic, codes.underline, codes.normal,
                       terminalTextEncoder(TerminalCharset::fromLocale(), codes), {}};
  // Line drawing is enabled just where there is an encoder for the text.
  if (style.text) style.start = codes.lineDrawingEnable;
  return style;
}

}  // namespace varnello
