/*
 * Builds the `print` subcommand on CLI11 and judges what was typed before anything is printed.
 * addPrintCommand ties the options to fields of one PrintOptions, so that object has to outlive
 * the parse that fills it. Values are checked one at a time during the parse, by small functions
 * that return an empty string for a good value and a message for a bad one. printOptionsError
 * comes after the parse and tests rules that span several options. mergeIsTsv and mergeIsVcard
 * settle the format of the merge file from the flags first and its name second.
 */
#include "cli/print_options.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "cli/encoding_converter.h"
#include "cli/field_selection.h"
#include "cli/help_format.h"
#include "cli/label_characters.h"
#include "preview/render_preview.h"
#include "toolkit/devices/printer_address.h"

namespace varnello {

namespace {

// footer() splits this text at its first blank line, so the paragraph on records and their checks
// has to stay first and be followed by an empty line. A blank line added earlier would move the
// inserted list of marks up to that place.
constexpr const char* Footer =
    R"(Each record of a merge is one label: for a standard label its fields fill
lines 1 to 5; with --two-part the From part is lines 1-5 of LABEL.LBL and each
record fills the To part. A field of several lines (an address block) fills a
line for each; empty lines close up unless --keep-blank-lines. Records are CSV
(RFC 4180: quoted fields may hold the separator, doubled quotes and line
breaks) separated by commas, semicolons, tabs or | as the first records show
(--delimiter says which); TSV (FILE.tsv, --tsv) has no quoting; FILE.vcf
(--vcard) holds contact cards. Text is UTF-8 (a byte-order mark or none), or
UTF-16 with its mark, unless --encoding names another. Before the first byte
goes to the printer every record is checked (at most five lines, each at most
40 characters of code page 850, no control character); every problem is
listed and nothing is printed.

A printer fault ends the print with the fault's message, how many labels the
printer took, and the command that resumes it with --start-at (and, inside a
record's copies, --start-copy). --preview draws the
same bytes on a picture of the stock (as 'varnello preview' does; two-part
labels on 1.5 in pitch) and lists the labels that text runs off.

Exit status: 0 printed; 2 wrong command line; 65 bad data (nothing printed);
66 input not found or not readable; 73 the --preview picture cannot be
written; 74 printer fault (or standard input could not be kept while it was
checked); 128+N ended by signal N.

On a stock of sheets (--stock avery-l7160, say; 'varnello --list-stocks')
the labels are drawn as the printer would print them into the sheets'
cells, as a PDF: sent to a CUPS queue (--printer cups:QUEUE, ipp://...) as a
PDF job, or written to --printer FILE.pdf. --first-cell N begins on a sheet
whose first N-1 labels are used already.

Examples:
  varnello print HOME.LBL --copies 250
  varnello print --merge addresses.csv --header --fields name,street,city
  varnello print --two-part HOME.LBL --merge customers.tsv --upper-case
  some-query | varnello print --merge - --printer socket://192.0.2.7
  varnello print --merge addresses.csv --preview labels.pdf    # look first
  varnello print --merge kunden.csv --encoding cp1252 --header  # LibreOffice
  varnello print --merge contacts.vcf --fields name,org,address
)";

// The footer with the marks that print as their plain forms.
std::string footer() {
  // The list comes from plainFormsHelp() at run time, which is why the help cannot be one
  // constant.
  const std::string marks =
      "Text is composed (a letter and a combining accent after it print as one\n"
      "letter), and these marks, which code page 850 lacks, print as plain forms:\n" +
      plainFormsHelp();
  const std::string text = Footer;
  // The split relies on a blank line being there: without one find gives npos, and the additions
  // below wrap round to 1 and 0, putting one letter before the marks and the whole text after
  // them.
  const std::size_t blank = text.find("\n\n");
  // The second line break of the pair is used twice, once to end the gap before the marks and once
  // to begin the text after them.
  return text.substr(0, blank + 2) + marks + text.substr(blank + 1);
}

// Validator for --printer: an empty result accepts the text, anything else is the message shown.
// The parsed address is dropped, and the option keeps the text as typed.
std::string printerError(const std::string& text) {
  const ParsedPrinterTarget parsed = parsePrinterTarget(text);
  if (!parsed.address) return parsed.error;
  // A preview target parses well, so it needs its own refusal here; --preview is the option that
  // draws.
  if (parsed.address->kind == PrinterAddress::Kind::Preview)
    return "'" + text + "': print draws with --preview OUT instead";
  return "";
}

// Validator for --preview, which accepts exactly what pictureKindFor can put a kind to.
std::string pictureError(const std::string& out) {
  return pictureKindFor(out)
             ? std::string()
             : "'" + out + "' must end in .pdf, .png or .txt, or be - for the terminal";
}

// A count that begins at 1, as typed: digits only, no sign, no fraction.
long wholeNumberFrom1(const std::string& name, const std::string& text) {
  // Each test stops something different: "1.5" has a character that is no digit, a number too
  // large for long sets error, and "0" reads well but is below 1. Leading zeros pass, so "007"
  // gives 7. The exception is thrown inside an option callback and so leaves through CLI11's parse
  // like its own errors.
  long value = 0;
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!digits || error != std::errc() || end != text.data() + text.size() || value < 1)
    throw CLI::ValidationError(name + " takes a whole number from 1, not '" + text + "'");
  return value;
}

// Compares without regard to case by lowering the name's tail only, so the ending must be given in
// small letters: "LIST.TSV" matches ".tsv", but no name matches ".TSV".
bool endsWith(const std::string& name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  std::string tail = name.substr(name.size() - ending.size());
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of a UTF-8 name can be where char is signed.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ending;
}

// --delimiter: one character that can stand between fields, or "tab".
std::optional<char> delimiterOf(const std::string& text) {
  // A tab may come as the word, as a backslash and a t that the shell left alone, or as the
  // character itself.
  if (text == "tab" || text == "\\t" || text == "\t") return '\t';
  // The size counts bytes, so an empty text and a character of several UTF-8 bytes both end here.
  if (text.size() != 1) return std::nullopt;
  const char c = text.front();
  // A quote or a line break already has a meaning in CSV and could not also part fields. A lone
  // byte from 0x80 up is no whole character in UTF-8.
  if (c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80)
    return std::nullopt;
  return c;
}

// Validator for --encoding; asking the converter itself keeps the accepted names equal to those it
// can open.
std::string encodingError(const std::string& name) {
  return EncodingConverter::knows(name)
             ? std::string()
             : "'" + name + "' is no encoding the C library's iconv knows (iconv -l lists them)";
}

}  // namespace

// The returned reference is to a subcommand that app owns. The order of the calls matters:
// get_option finds only options already added, and needs and excludes take pointers to earlier
// ones.
CLI::App& addPrintCommand(CLI::App& app, PrintOptions& options) {
  CLI::App& print = *app.add_subcommand(
      "print", "Print a label file, or one label for each record of a merge, without the screen.");
  addHelpAndVersion(print);
  print.footer(footer());
  // Not marked as required, because a standard merge has no label file; printOptionsError decides
  // when one is needed.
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
  // The optional stays empty unless the option is given, which keeps "not given" apart from any
  // number, 0 included. The range is that of int16_t and is checked before the callback runs, so
  // the cast loses nothing.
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
  // Writes to the same field as --printer, so the rest of the program sees one target however it
  // was given. It has to follow --printer, whose option it looks up, and come before the exclusion
  // of -d below.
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
  // The options that need this one are refused by the parser when it is absent, so
  // printOptionsError does not test for them again.
  CLI::Option* merge = print
                           .add_option("--merge", options.merge,
                                       "one label for each record of FILE ('-': standard input)")
                           ->type_name("FILE");
  CLI::Option* tsv =
      print
          .add_flag("--tsv", options.tsv,
                    "the records are tab-separated without quoting: every byte up to the tab "
                    "or the line end is the field's (also for FILE.tsv)")
          ->needs(merge);
  CLI::Option* vcard =
      print
          .add_flag("--vcard", options.vcard,
                    "the records are contact cards, vCard 2.1, 3.0 or 4.0 (also for FILE.vcf): "
                    "--fields from name, org, street, locality, region, code, country, "
                    "address (default name,address)")
          ->needs(merge)
          ->excludes(tsv);
  // The callback stores an optional, and an empty one means that the separator is to be found from
  // the records. The check uses the same function and runs first, so a bad separator is reported
  // instead of being taken as none given.
  print
      .add_option_function<std::string>(
          "--delimiter",
          [&options](const std::string& text) { options.delimiter = delimiterOf(text); },
          "the character between fields (, ; | or tab, quoting as in CSV); else it is "
          "found from the first records")
      ->type_name("C")
      ->needs(merge)
      ->excludes(tsv)
      ->excludes(vcard)
      ->check(CLI::Validator(
          [](const std::string& text) {
            return delimiterOf(text) ? std::string()
                                     : "'" + text + "' is no separator: one character, or tab";
          },
          "C", "separator"));
  print
      .add_option("--encoding", options.encoding,
                  "the file's character set: cp1252, latin1, utf-16 or any that iconv knows "
                  "(default UTF-8; UTF-16 with its byte-order mark is read as it is)")
      ->type_name("NAME")
      ->needs(merge)
      ->check(CLI::Validator(encodingError, "NAME", "encoding"));
  print
      .add_flag("--keep-blank-lines", options.keepBlankLines,
                "an empty field leaves its line blank (by default the lines below move up)")
      ->needs(merge);
  print.add_flag("--verbose", options.verbose, "say how the merge file is read")->needs(merge);
  // Contact cards have fixed field names and no first record of names, hence the exclusion.
  print.add_flag("--header", options.header, "the first record names the columns")
      ->needs(merge)
      ->excludes(vcard);
  print
      .add_option("--fields", options.fields,
                  "the columns for lines 1-5: 2,4,5, or with --header name,street,city")
      ->type_name("LIST")
      ->needs(merge);
  print
      .add_flag("--truncate", options.truncate,
                "cut fields over 40 characters, with a warning, instead of refusing them")
      ->needs(merge);
  // Does not need --merge, since without one it counts copies of the single label.
  print
      .add_option_function<std::string>(
          "--start-at",
          [&options](const std::string& n) { options.startAt = wholeNumberFrom1("--start-at", n); },
          "begin with record N of the merge (or copy N of one label)")
      ->type_name("N");
  // Works together with --start-at: with --copies 3, --start-at 5 --start-copy 2 begins at the
  // second copy of record 5.
  print
      .add_option_function<std::string>(
          "--start-copy",
          [&options](const std::string& n) {
            options.startCopy = wholeNumberFrom1("--start-copy", n);
          },
          "of a merge: begin the first record with its copy N (the line a stopped print gives)")
      ->type_name("N")
      ->needs(merge);
  print
      .add_option("--stock", options.stockName,
                  "the label stock, a name of 'varnello --list-stocks' (default: its default)")
      ->type_name("NAME");
  // Only the lower bound is tested here; how many cells a sheet has depends on the stock.
  print
      .add_option("--first-cell", options.firstCell,
                  "on a stock of sheets, begin at cell N of the first sheet (1: its top left)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  // Add new options above the loop that follows, as it sets its policy only on those present by
  // then. With it, --copies 2 --copies 5 gives 5.
  print.add_flag("-q,--quiet", options.quiet, "no progress line on a terminal");
  // An option given twice counts as given last, as most commands take it.
  for (CLI::Option* option : print.get_options())
    if (option->get_type_size() != 0) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  return print;
}

// setTarget is moved into the option's callback and called during the parse, after this function
// has returned, so whatever it captures by reference must still be alive then.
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
                // Parses the same "cups:" text that the callback hands on, so a queue name passes
                // here exactly when the full target would parse.
                const ParsedPrinterTarget parsed = parsePrinterTarget("cups:" + name);
                return parsed.address ? std::string() : parsed.error;
              },
              "QUEUE", "CUPS queue"));
  queue->excludes(printer);
}

// The flag wins over the name. With --delimiter ";" a file called list.tsv is read as delimited
// text with quoting, and standard input, whose name is "-", is TSV only by the flag.
bool mergeIsTsv(const PrintOptions& options) {
  return options.tsv || (!options.vcard && !options.delimiter && options.merge &&
                         endsWith(*options.merge, ".tsv"));
}

// --header also turns off the guess by name, so contacts.vcf with --header is read as delimited
// records; only --vcard makes cards certain. This and mergeIsTsv cannot both hold after a parse,
// because the two flags exclude each other.
bool mergeIsVcard(const PrintOptions& options) {
  return options.vcard ||
         (!options.tsv && !options.delimiter && !options.header && options.merge &&
          (endsWith(*options.merge, ".vcf") || endsWith(*options.merge, ".vcard")));
}

// Returns the first problem found, or an empty string. It needs the finished options, since each
// rule weighs one against another and they may be typed in any order.
std::string printOptionsError(const PrintOptions& options) {
  if (!options.merge) {
    if (!options.label) return "a label file or --merge FILE is needed";
    // Without a merge the start counts copies: with --copies 5, --start-at 5 prints the last one
    // and 6 is refused. For a merge --start-at counts records, whose number is not known yet, so
    // it is not tested here.
    if (options.startAt > options.copies)
      return "--start-at " + std::to_string(options.startAt) + " is past the last of " +
             std::to_string(options.copies) + (options.copies == 1 ? " copy" : " copies");
    return "";
  }
  // Copies are counted anew for each record, so the limit is --copies itself and not the total of
  // labels.
  if (options.startCopy > options.copies)
    return "--start-copy " + std::to_string(options.startCopy) + " is past the last of " +
           std::to_string(options.copies) + (options.copies == 1 ? " copy" : " copies");
  if (options.twoPart && !options.label)
    return "--two-part --merge needs LABEL.LBL, whose lines 1-5 are the From part";
  if (!options.twoPart && options.label)
    return "a standard merge takes every line from the records; LABEL.LBL is only for the From "
           "part of --two-part";
  // Parsed here only to find mistakes before the merge file is opened; the selection is then
  // dropped. Column numbers work with any format, while names need a source for them: the header
  // record or the fixed names of contact cards.
  if (options.fields) {
    try {
      const FieldSelection selection = FieldSelection::parse(*options.fields);
      if (selection.usesNames() && !options.header && !mergeIsVcard(options))
        return "--fields by name needs --header, whose names they are";
    } catch (const std::invalid_argument& wrong) {
      return std::string("--fields: ") + wrong.what();
    }
  }
  return "";
}

}  // namespace varnello
