/*
 * Turns the words after the program name into a CommandLine without printing or exiting: an error,
 * the help text or a request for the version comes back in a field for the caller to act on.
 * Parser ties the CLI11 options to the fields of one CommandLine, so parsing fills it directly.
 * parseCommandLine then settles print, preview or the screen, in that order, and turns leftover
 * words and CLI11's exceptions into messages. The remaining functions read the printer timeout and
 * make the texts shown with the help and the version.
 */
#include "shell/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "cli/help_format.h"
#include "shell/preview_target.h"
#include "toolkit/devices/printer_address.h"

namespace varnello {

namespace {

constexpr const char* Description = "Prints mailing labels on a dot-matrix printer.";

// The limits 0.1 and 86400 are the ones parsePrinterTimeout checks and main repeats in its
// message, so the three change together.
constexpr const char* Footer = R"(Printer targets (--printer TARGET):
  PATH                  a printer device (/dev/usb/lp0) or a file, appended to
  -                     standard output (varnello print only)
  socket://HOST[:PORT]  a raw network printer (port 9100 when none is given)
  '|COMMAND'            each print piped into COMMAND, such as
                        '|lp -d dotmatrix -o raw'
  preview:PICTURE       no printer: each print redraws PICTURE (.pdf, .png or
                        .txt) with all printed since the start
  cups:QUEUE            a queue of the local CUPS server, or of CUPS_SERVER
  ipp://HOST[:PORT]/printers/QUEUE, ipps://...
                        a queue of a remote CUPS server, or an IPP printer
A CUPS job is sent raw and is done when CUPS says it is completed.
Without it: /dev/usb/lp0, else /dev/lp0, else the CUPS default destination,
else no printer.
ipps:// goes on only to a server whose certificate is valid for HOST and
signed by an authority the system trusts, or is in VARNELLO_TRUSTED_CERTS.

Environment:
  VARNELLO_PRINTER_TIMEOUT  seconds a printer may take nothing before the print
                            fails (fault 24), from 0.1 to 86400; default 30
  VARNELLO_TRUSTED_CERTS    a PEM file of certificates to trust for ipps://
                            (an authority's, or a server's own), besides the
                            authorities the system trusts

Label stocks: 'varnello --list-stocks' lists them with their sizes; a stock
a line in ~/.config/varnello/stocks ($XDG_CONFIG_HOME/varnello/stocks) adds
your own, replaces one by name, and 'default NAME' chooses the stock used
without --stock.

Without a command the screen starts. 'varnello print --help' tells the rest
of printing from the command line, 'varnello preview --help' of drawing a
printer stream.
)";

// A CLI11 validator: an empty string accepts the target, any other is the message. A text that
// parses as a target is still put to previewTargetProblem.
std::string printerError(const std::string& text) {
  const ParsedPrinterTarget parsed = parsePrinterTarget(text);
  return parsed.address ? previewTargetProblem(text) : parsed.error;
}

// The program's command line: the screen's options and the subcommands.
struct Parser {
  // The options keep references into `line` and write there during parse, so `line` has to be made
  // before the Parser and stay in place until parsing is over.
  explicit Parser(CommandLine& line) : app(Description, "varnello") {
    addHelpAndVersion(app);
    app.footer(Footer);
    app.add_option_function<std::string>(
           "--printer", [&line](const std::string& target) { line.printer = target; },
           "where the printer bytes go (below)")
        ->type_name("TARGET")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->check(CLI::Validator(printerError, "TARGET", "printer target"));
    addQueueOption(app, app.get_option("--printer"),
                   [&line](const std::string& target) { line.printer = target; });
    CLI::Option* list =
        app.add_flag("--list-printers", line.listPrinters,
                     "list the printer devices and CUPS queues, with their state, and exit");
    app.add_flag("--names", line.namesOnly,
                 "with --list-printers: the targets alone, one a line, nothing when there are "
                 "none")
        ->needs(list);
    app.add_option("--stock", line.stockName,
                   "the label stock printed on (default: the default of --list-stocks)")
        ->type_name("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--list-stocks", line.listStocks,
                 "list the label stocks, with their sizes, and exit");
    // 0 and negative numbers are refused here; the upper limit depends on the stock, so main
    // compares the number with labelsPerSheet() later.
    app.add_option("--first-cell", line.firstCell,
                   "on a stock of sheets, the first print begins at cell N of its sheet")
        ->type_name("N")
        ->check(CLI::PositiveNumber)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    print = &addPrintCommand(app, line.printOptions);
    preview = &addPreviewCommand(app, line.previewOptions);
    // Words that are no option are said in our own words, below.
    app.allow_extras();
    // Each subcommand needs this itself, as it copies the app's setting only when it is created,
    // which was above. Otherwise CLI11 would throw on an unknown word before leftOver could
    // suggest an option.
    print->allow_extras();
    preview->allow_extras();
  }

  // The subcommand the words name, if any.
  CLI::App* parsedCommand() const {
    // A subcommand counts as parsed from the moment its name is met, before its options are read,
    // so the handlers in parseCommandLine can ask this after an exception.
    if (print->parsed()) return print;
    if (preview->parsed()) return preview;
    return nullptr;
  }

  CLI::App app;
  CLI::App* print = nullptr;
  CLI::App* preview = nullptr;
};

// How many letters to insert, delete, change or swap with the next to make
// `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of making the first i letters of `a` into the first j of `b`. Against an
  // empty text it is the other's length, which fills the edges.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
      // The last two letters are crossed: one swap on top of the cost before both. It puts
      // '--stcok' 1 away from '--stock', where two changes would count 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The option of `app` a mistyped `word` most likely means: the nearest long
// name, if it is near enough to be a slip ("" for none).
std::string nearestOption(const CLI::App& app, std::string_view word) {
  const std::string_view name = word.substr(0, word.find('='));
  std::string best;
  // One more than the largest distance accepted, as the test below is strict. A name under 12
  // characters, dashes included, may be 2 off; one of 12 may be 3 off, since 12 / 4 = 3. On a tie
  // the first option found stays.
  std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 4) + 1;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& longName : option->get_lnames()) {
      const std::string candidate = "--" + longName;
      const std::size_t distance = editDistance(name, candidate);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
  }
  return best;
}

// Why `words` (what the parser left over) are wrong.
std::string leftOver(const std::vector<std::string>& words, const CLI::App& app) {
  const std::string& word = words.front();
  if (word.starts_with("-")) {
    const std::string nearest = nearestOption(app, word);
    return "unknown option '" + word + "'" +
           (nearest.empty() ? std::string() : " (did you mean '" + nearest + "'?)");
  }
  return "unexpected argument '" + word + "'";
}

// CLI11's message of a missing value is "--printer: 1 required TARGET missing";
// "--printer=" comes the same way.
std::string missingValue(const CLI::App& app, const std::string& message,
                         std::span<const char* const> args) {
  const std::string name = message.substr(0, message.find(':'));
  // The words as typed are searched, since the message alone does not tell '--printer=' from a
  // bare '--printer'.
  for (const char* arg : args)
    if (arg == name + "=") return "option '" + name + "' is given an empty value";
  const CLI::Option* option = app.get_option_no_throw(name);
  if (option == nullptr) return message;
  // CLI11 appends the descriptions of the checks to the type name after a colon: --printer gives
  // 'TARGET:TARGET', of which the first part is kept.
  const std::string type = option->get_type_name().substr(0, option->get_type_name().find(':'));
  if (type.empty()) return "option '" + name + "' needs a value";
  if (type == "N") return "option '" + name + "' needs a number";
  // Read aloud, OUT and the like take "an".
  const bool vowel = std::string_view("AEIOU").find(type.front()) != std::string_view::npos;
  return "option '" + name + "' needs " + (vowel ? "an " : "a ") + type;
}

}  // namespace

// The order of the handlers matters: help, version and ArgumentMismatch derive from
// CLI::ParseError, so its handler must come last or it would take them too. On those paths `print`
// and `preview` stay false, and `command` alone tells which subcommand was meant.
CommandLine parseCommandLine(std::span<const char* const> args) {
  CommandLine line;
  Parser parser(line);
  // CLI11 reads the words from the back.
  std::vector<std::string> words(args.rbegin(), args.rend());
  try {
    parser.app.parse(words);
    line.print = parser.print->parsed();
    if (line.print) {
      line.command = "varnello print";
      const std::vector<std::string> rest = parser.print->remaining();
      if (!rest.empty()) {
        line.error = leftOver(rest, *parser.print);
        return line;
      }
      // The screen's --printer given before `print` counts for it too.
      if (!line.printOptions.printer) line.printOptions.printer = line.printer;
      if (!line.printOptions.stockName) line.printOptions.stockName = line.stockName;
      line.error = printOptionsError(line.printOptions);
      return line;
    }
    line.preview = parser.preview->parsed();
    if (line.preview) {
      line.command = "varnello preview";
      // Must come before previewOptionsError, which refuses a stock name together with --label,
      // --pitch or --two-part: a --stock given before 'preview' then clashes with --label just as
      // one given after it does.
      if (!line.previewOptions.stockName) line.previewOptions.stockName = line.stockName;
      const std::vector<std::string> rest = parser.preview->remaining();
      line.error =
          rest.empty() ? previewOptionsError(line.previewOptions) : leftOver(rest, *parser.preview);
      return line;
    }
    const std::vector<std::string> rest = parser.app.remaining();
    if (!rest.empty()) line.error = leftOver(rest, parser.app);
    // The screen is drawn on standard output; only `varnello print` sends
    // the printer bytes there.
    else if (line.printer == "-" && !line.listPrinters)
      line.error = "the screen cannot print to standard output ('--printer -'): it is drawn there";
  } catch (const CLI::CallForHelp&) {
    line.help = true;
    line.helpText = parser.app.help();
    if (const CLI::App* command = parser.parsedCommand())
      line.command = "varnello " + command->get_name();
  } catch (const CLI::CallForVersion&) {
    line.version = true;
  } catch (const CLI::ArgumentMismatch& e) {
    const CLI::App* command = parser.parsedCommand();
    if (command != nullptr) line.command = "varnello " + command->get_name();
    // The option is looked up in the command that has it: the screen's app does not know preview's
    // --pitch.
    line.error = missingValue(command != nullptr ? *command : parser.app, e.what(), args);
  } catch (const CLI::ParseError& e) {
    if (const CLI::App* command = parser.parsedCommand())
      line.command = "varnello " + command->get_name();
    line.error = e.what();
  }
  return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  // No words at all means the screen with its defaults. This also covers argc 0, where argc - 1
  // would become a huge length.
  if (argc <= 1) return {};
  return parseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
}

std::optional<std::chrono::milliseconds> parsePrinterTimeout(std::string_view text) {
  double seconds = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit, so '30s' leaves `at` short of `end`
  // and is refused. It does read 'inf' and 'nan'; isfinite is needed for 'nan', which both range
  // comparisons would let through.
  const auto [at, error] = std::from_chars(text.data(), end, seconds);
  if (text.empty() || error != std::errc() || at != end || !std::isfinite(seconds) ||
      seconds < 0.1 || seconds > 86400)
    return std::nullopt;
  // Rounded to the nearest millisecond: 2.5006 gives 2501. The range above keeps the result
  // between 100 and 86400000.
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::string usageText() {
  CommandLine line;
  // Nothing has been parsed, so this is the help of the program itself, not of a subcommand.
  Parser parser(line);
  return parser.app.help();
}

std::string defaultTargetText(const std::optional<std::string>& target) {
  return "Without --printer here: " + (target ? *target : std::string("no printer")) + "\n";
}

std::string stockText(const Stock& stock) {
  return "Label stock here: " + stock.name + " (" + stock.describe() + ")\n";
}

std::string versionText() { return std::string("varnello ") + VARNELLO_VERSION + "\n"; }

}  // namespace varnello
