#include "cli/print_options.h"

#include <CLI/CLI.hpp>

#include "cli/field_selection.h"
#include "cli/help_format.h"
#include "cli/label_characters.h"
#include "preview/render_preview.h"
#include "toolkit/devices/printer_address.h"

namespace varnello {

namespace {

constexpr const char* Footer =
    R"(Each record of a merge is one label: for a standard label its fields are
lines 1 to 5; with --two-part the From part is lines 1-5 of LABEL.LBL and each
record fills the To part. Records are CSV (RFC 4180: quoted fields may hold
commas, doubled quotes and line breaks), UTF-8 with or without a byte-order
mark. Before the first byte goes to the printer every record is checked (at
most five fields, each at most 40 characters of code page 850, no control
character); every problem is listed and nothing is printed.

A printer fault ends the print with the fault's message, how many labels went
out, and the command that resumes it with --start-at. --preview draws the
same bytes on a picture of the stock (as 'varnello preview' does; two-part
labels on 1.5 in pitch) and lists the labels that text runs off.

Exit status: 0 printed; 2 wrong command line; 65 bad data (nothing printed);
66 input not found or not readable; 73 the --preview picture cannot be
written; 74 printer fault (or standard input could not be kept while it was
checked); 128+N ended by signal N.

Examples:
  varnello print HOME.LBL --copies 250
  varnello print --merge addresses.csv --header --fields name,street,city
  varnello print --two-part HOME.LBL --merge customers.tsv --upper-case
  some-query | varnello print --merge - --printer socket://192.0.2.7
  varnello print --merge addresses.csv --preview labels.pdf    # look first
)";

// The footer with the marks that print as their plain forms.
std::string footer() {
  const std::string marks =
      "Text is composed (a letter and a combining accent after it print as one\n"
      "letter), and these marks, which code page 850 lacks, print as plain forms:\n" +
      plainFormsHelp();
  const std::string text = Footer;
  const std::size_t blank = text.find("\n\n");
  return text.substr(0, blank + 2) + marks + text.substr(blank + 1);
}

std::string printerError(const std::string& text) {
  const ParsedPrinterTarget parsed = parsePrinterTarget(text);
  if (!parsed.address) return parsed.error;
  if (parsed.address->kind == PrinterAddress::Kind::Preview)
    return "'" + text + "': print draws with --preview OUT instead";
  return "";
}

std::string pictureError(const std::string& out) {
  return pictureKindFor(out)
             ? std::string()
             : "'" + out + "' must end in .pdf, .png or .txt, or be - for the terminal";
}

bool endsWith(const std::string& name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  std::string tail = name.substr(name.size() - ending.size());
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ending;
}

}  // namespace

CLI::App& addPrintCommand(CLI::App& app, PrintOptions& options) {
  CLI::App& print = *app.add_subcommand(
      "print", "Print a label file, or one label for each record of a merge, without the screen.");
  addHelpAndVersion(print);
  print.footer(footer());
  print
      .add_option("LABEL.LBL", options.label,
                  "the label file (with --two-part --merge: the From part)")
      ->type_name("");
  print
      .add_option("-n,--copies", options.copies,
                  "copies of the label, or of each record's (default 1)")
      ->type_name("N")
      ->check(CLI::Range(1, 9999));
  print.add_flag("--two-part", options.twoPart, "two-part labels: lines 1-5 From, 6-10 To");
  const auto skip = [&print](const char* name, std::optional<std::int16_t>& value,
                             const char* what) {
    print
        .add_option_function<int>(
            name, [&value](const int& n) { value = static_cast<std::int16_t>(n); }, what)
        ->type_name("N")
        ->check(CLI::Range(-32768, 32767));
  };
  skip("--skip-before", options.skipBefore,
       "N + 1 blank lines after From (default: VRNO.INI, else 3)");
  skip("--skip-after", options.skipAfter, "N + 1 blank lines after To (default: VRNO.INI, else 3)");
  print.add_flag("--upper-case", options.upperCase, "print in capitals");
  print.add_flag("--no-punctuation", options.noPunctuation,
                 "blank out \" : ; , . and ' when printing");
  print
      .add_option("--printer", options.printer,
                  "a device or file ('-': standard output), socket://HOST[:PORT], "
                  "'|COMMAND' (as for the screen)")
      ->type_name("TARGET")
      ->check(CLI::Validator(printerError, "TARGET", "printer target"));
  addQueueOption(print, print.get_option("--printer"),
                 [&options](const std::string& target) { options.printer = target; });
  CLI::Option* preview =
      print
          .add_option(
              "--preview", options.preview,
              "draw the labels into OUT instead of printing: OUT.pdf, OUT.png, OUT.txt or -")
          ->type_name("OUT")
          ->check(CLI::Validator(pictureError, "OUT", "picture"));
  print.get_option("--printer")->excludes(preview);
  print.get_option("-d")->excludes(preview);
  CLI::Option* merge = print
                           .add_option("--merge", options.merge,
                                       "one label for each record of FILE ('-': standard input)")
                           ->type_name("FILE");
  print.add_flag("--tsv", options.tsv, "the records are tab-separated (also for FILE.tsv)")
      ->needs(merge);
  print.add_flag("--header", options.header, "the first record names the columns")->needs(merge);
  print
      .add_option("--fields", options.fields,
                  "the columns for lines 1-5: 2,4,5, or with --header name,street,city")
      ->type_name("LIST")
      ->needs(merge);
  print
      .add_flag("--truncate", options.truncate,
                "cut fields over 40 characters, with a warning, instead of refusing them")
      ->needs(merge);
  print
      .add_option("--start-at", options.startAt,
                  "begin with record N of the merge (or copy N of one label)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  print.add_flag("-q,--quiet", options.quiet, "no progress line on a terminal");
  // An option given twice counts as given last, as most commands take it.
  for (CLI::Option* option : print.get_options())
    if (option->get_type_size() != 0) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  return print;
}

void addQueueOption(CLI::App& command, CLI::Option* printer,
                    std::function<void(const std::string&)> setTarget) {
  CLI::Option* queue =
      command
          .add_option_function<std::string>(
              "-d,-P",
              [setTarget = std::move(setTarget)](const std::string& name) {
                setTarget("cups:" + name);
              },
              "the CUPS queue QUEUE, as lp -d and lpr -P take it: --printer cups:QUEUE")
          ->type_name("QUEUE")
          ->check(CLI::Validator(
              [](const std::string& name) {
                const ParsedPrinterTarget parsed = parsePrinterTarget("cups:" + name);
                return parsed.address ? std::string() : parsed.error;
              },
              "QUEUE", "CUPS queue"));
  queue->excludes(printer);
}

bool mergeIsTsv(const PrintOptions& options) {
  return options.tsv || (options.merge && endsWith(*options.merge, ".tsv"));
}

std::string printOptionsError(const PrintOptions& options) {
  if (!options.merge) {
    if (!options.label) return "a label file or --merge FILE is needed";
    if (options.startAt > options.copies)
      return "--start-at " + std::to_string(options.startAt) + " is past the last of " +
             std::to_string(options.copies) + (options.copies == 1 ? " copy" : " copies");
    return "";
  }
  if (options.twoPart && !options.label)
    return "--two-part --merge needs LABEL.LBL, whose lines 1-5 are the From part";
  if (!options.twoPart && options.label)
    return "a standard merge takes every line from the records; LABEL.LBL is only for the From "
           "part of --two-part";
  if (options.fields) {
    try {
      const FieldSelection selection = FieldSelection::parse(*options.fields);
      if (selection.usesNames() && !options.header)
        return "--fields by name needs --header, whose names they are";
    } catch (const std::invalid_argument& wrong) {
      return std::string("--fields: ") + wrong.what();
    }
  }
  return "";
}

}  // namespace varnello
