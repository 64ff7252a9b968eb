/*
 * Renders printer byte streams with renderPreview and reads the pictures back as a user would meet
 * them: PDFs through pdftotext and qpdf, PNGs pixel by pixel through cairo, and text pictures as
 * strings. PictureTest carries the common path, from a stream written to job.prn, through the
 * renderer, to a summary and an output file in the scratch directory. The parameterised suites
 * build on it to repeat one check for many typefaces, sequences or reference pictures. Expected
 * positions follow from the label stock and character pitch, so a change to either shows up in
 * several tests at once. pdftotext and qpdf must be on the path.
 */
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include "preview/output_file.h"
#include "preview/page_painter.h"
#include "preview/pdf_check.h"
#include "preview/render_preview.h"
#include "tests/devices/scratch_dir.h"
#include "tests/preview/preview_test_support.h"

namespace varnello {
namespace {

class PictureTest : public ScratchDirTest {
 protected:
  // Each call overwrites job.prn, so a test may render several times. The checks here are EXPECTs
  // because googletest's ASSERTs return without a value and cannot stand in a function that
  // returns one.
  PreviewSummary render(const std::string& stream, const std::string& out,
                        PreviewOptions options = {}) {
    put("job.prn", stream);
    const int fd = ::open("job.prn", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    PreviewSummary summary;
    try {
      summary = renderPreview(fd, out, options);
    } catch (...) {
      ::close(fd);
      // Passed on after closing the descriptor, so that tests of failing output can catch the
      // renderer's own exception.
      throw;
    }
    ::close(fd);
    return summary;
  }

  // The PDF's text laid out as pdftotext lays it out, a string a line.
  static std::vector<std::string> pdfLines(const std::string& pdf) {
    // The name goes through a shell inside single quotes, so it must not hold a quote itself.
    const std::string command = "pdftotext -layout '" + pdf + "' -";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string text;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Splits at newlines alone. A form feed stays in its line: it leads the first line of the next
    // page, or stands as a line of its own after the last page. Counting lines with "\f" therefore
    // counts pages.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  struct Found {
    std::size_t line;
    std::size_t column;
  };
  // Reports the first hit in a line and no further ones, so the size of the result is a count of
  // lines, not of occurrences. Columns are byte offsets: they compare as character columns as long
  // as the text before the hit is ASCII.
  static std::vector<Found> find(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<Found> found;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (const std::size_t at = lines[i].find(text); at != std::string::npos) found.push_back({i, at});
    return found;
  }
};

TEST_F(PictureTest, ThePdfHasEveryLabelsTextAtItsLinesAndColumns) {
  std::string label;
  // Five label lines and the Crlf added below make the six lines of one label. The empty ones
  // matter: without them the next label would start too early.
  for (const char* line : {"12 OAK ST", "Flat 3", "M\x81NCHEN", "", ""}) label += labelLine(line);
  std::string stream = SetUpSequence;
  for (int i = 0; i < 3; ++i) stream += label + Crlf;
  const PreviewSummary summary = render(stream, "out.pdf");
  EXPECT_EQ(summary.labels, 3);
  EXPECT_EQ(summary.troubleCount, 0u);

  const std::vector<std::string> lines = pdfLines("out.pdf");
  const std::vector<Found> first = find(lines, "12 OAK ST");
  const std::vector<Found> second = find(lines, "Flat 3");
  const std::vector<Found> third = find(lines, "M\u00fcNCHEN");  // code page 850's 0x81
  // These must stop the test, since the loop below indexes three entries of each vector.
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  ASSERT_EQ(third.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Six lines a label, the three lines of each one under the other.
    EXPECT_EQ(first[i].line, first[0].line + 6 * i) << i;
    EXPECT_EQ(second[i].line, first[i].line + 1) << i;
    EXPECT_EQ(third[i].line, first[i].line + 2) << i;
    EXPECT_EQ(first[i].column, first[0].column) << i;
    EXPECT_EQ(second[i].column, first[0].column) << i;
    EXPECT_EQ(third[i].column, first[0].column) << i;
  }
  EXPECT_EQ(find(lines, "\f").size(), 0u + 1u) << "one page";  // pdftotext ends each page with FF
}

TEST_F(PictureTest, EliteAndCompressedPullTheMarginIn) {
  // Returns the column where the address starts after a given font sequence. With no hit it
  // returns 0, which keeps the index in range after the failed expectation.
  auto column = [&](const std::string& press) {
    render(press + workedStandardLabel(), "out.pdf");
    const std::vector<Found> found = find(pdfLines("out.pdf"), "12 OAK ST");
    EXPECT_EQ(found.size(), 1u) << shownBytes(press);
    return found.empty() ? 0 : found[0].column;
  };
  // The margin moves with the character width in force when it is set, so the press has to come
  // before the label's own set-up. The test compares the order of the columns and leaves their
  // exact values open.
  const std::size_t pica = column(FontPresses[6].bytes);
  const std::size_t elite = column(FontPresses[7].bytes);
  const std::size_t compressed = column(FontPresses[8].bytes);
  EXPECT_LT(elite, pica);
  EXPECT_LT(compressed, elite);
}

TEST_F(PictureTest, TheTwoPartLabelPrintsItsPartsNineLinesApart) {
  PreviewOptions options;
  // The stock must match the stream: at six lines an inch, 1.5 inches is the nine lines between
  // one part and the next. Two worked labels of two parts each give the four labels expected.
  options.stock.pitch = 1.5;
  const PreviewSummary summary = render(workedTwoPartLabel(2), "out.pdf", options);
  EXPECT_EQ(summary.labels, 4);
  EXPECT_EQ(summary.troubleCount, 0u);
  const std::vector<std::string> lines = pdfLines("out.pdf");
  const std::vector<Found> from = find(lines, "Ann Smith");
  const std::vector<Found> to = find(lines, "Bob Jones");
  ASSERT_EQ(from.size(), 2u);
  ASSERT_EQ(to.size(), 2u);
  EXPECT_EQ(to[0].line, from[0].line + 9);
  EXPECT_EQ(from[1].line, to[0].line + 9);
  EXPECT_EQ(to[0].column, from[0].column);
  const std::vector<Found> last = find(lines, "YO21 1BX");
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].line, to[0].line + 4);
}

TEST_F(PictureTest, TwelveLabelsTakeTwoPagesOfEleven) {
  render(workedStandardLabel(12), "out.pdf");
  const std::vector<std::string> lines = pdfLines("out.pdf");
  EXPECT_EQ(find(lines, "12 OAK ST").size(), 12u);
  // Twelve labels at eleven a page leave one for the second page, and each page ends with one form
  // feed. The captions looked for next follow the same split, 1-11 and 12.
  EXPECT_EQ(find(lines, "\f").size(), 2u);
  EXPECT_EQ(find(lines, "Labels 1-11,").size(), 1u);
  EXPECT_EQ(find(lines, "Label 12,").size(), 1u);
}

TEST_F(PictureTest, DoubleWideBeforeAStandardLabelIsMarkedAsRunningOffTheLabel) {
  const PreviewSummary summary = render(FontPresses[10].bytes + workedStandardLabel(3), "out.pdf");
  EXPECT_EQ(troubleReport(summary), "label 1: line 1 runs past the right edge of the label\n");
  const std::vector<std::string> lines = pdfLines("out.pdf");
  EXPECT_EQ(find(lines, "label 1: line 1 runs past the right edge of the label").size(), 1u);
  // The widened first line wraps: the later labels print a line low, and
  // the three take four labels. The widened line reads as typed too.
  EXPECT_EQ(find(lines, "12 OAK ST").size(), 3u);
  // Three labels of six lines and the one extra line from the wrap make 19 lines. Three labels
  // hold 18, so the last line falls on a fourth.
  EXPECT_EQ(summary.labels, 4);
}

// The legend names the font that stands for each face printed.
struct FaceCase {
  const char* name;
  std::string press;
  const char* legend;
};

std::ostream& operator<<(std::ostream& out, const FaceCase& c) { return out << c.name; }

// PictureTest already derives from googletest's Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base. The other parameterised suites
// here do the same.
class FaceLegend : public PictureTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FaceLegend, NamesTheFontOfTheTypeface) {
  const FaceCase& c = GetParam();
  render(c.press + workedStandardLabel(), "out.pdf");
  const std::vector<std::string> lines = pdfLines("out.pdf");
  ASSERT_FALSE(lines.empty());
  // The legend's second line names the fonts; the first the stock and the
  // printer model.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("as a 24-pin ESC/P 2 printer prints them"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(c.legend), std::string::npos) << c.name << ": " << lines[1];
  // Whatever gaps a face of varied widths leaves in the cells of fixed
  // pitch, the line reads as typed.
  std::size_t found = 0;
  for (const std::string& line : lines)
    if (line.find("12 OAK ST") != std::string::npos) ++found;
  EXPECT_EQ(found, 1u) << c.name;
}

// pdftotext as a user runs it, without -layout: each line of a label as
// typed, one after the other, in the proportional faces and Script too.
TEST_F(PictureTest, TheLinesOfARomanASansSerifAndAScriptLabelReadAsTyped) {
  for (const int face : {0, 1, 4}) {
    // ESC x 1 chooses letter quality and ESC k the typeface. Both are needed, because in draft the
    // printer keeps its draft face whatever typeface is chosen.
    std::string stream = bytes({27, 'x', 1, 27, 'k', face}) + SetUpSequence;
    for (const std::string& line : FromLines) stream += labelLine(line);
    render(stream + Crlf, "out.pdf");
    FILE* pipe = ::popen("pdftotext out.pdf -", "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, got);
    EXPECT_EQ(::pclose(pipe), 0);
    std::string typed;
    for (const std::string& line : FromLines) typed += line + "\n";
    // The label's lines are looked for as one unbroken string, so a line out of order, a split
    // word or a stray gap fails the test.
    EXPECT_NE(text.find(typed), std::string::npos) << "ESC k " << face << ":\n" << text;
  }
}

const std::string Lq = FontPresses[0].bytes;
// The legend is expected to name what the printer makes of the bytes, not what the font window
// calls the choice: "Bold" ends up as OCR-A. Lq goes first wherever the typeface should take
// effect, and the last case leaves it out to show that draft wins.
const FaceCase FaceCases[] = {
    {"draft", "", "Draft: DejaVu Sans Mono"},
    {"Courier in letter quality is Roman", Lq + FontPresses[1].bytes, "Roman: Liberation Serif"},
    {"Sans Serif", Lq + FontPresses[2].bytes, "Sans serif: Liberation Sans"},
    {"Prestige is Courier", Lq + FontPresses[3].bytes, "Courier: FreeMono"},
    {"Bold is OCR A", Lq + FontPresses[5].bytes, "OCR-A: OCRA"},
    {"a typeface in draft prints draft", FontPresses[2].bytes, "Draft: DejaVu Sans Mono"},
};

INSTANTIATE_TEST_SUITE_P(EachFace, FaceLegend, ::testing::ValuesIn(FaceCases), CaseName());

// What qpdf makes of a PDF: "" when it finds nothing wrong, else its words.
std::string qpdfCheck(const std::string& pdf) {
  // Standard error is joined to the output so that qpdf's warnings reach the text searched below.
  const std::string command = "qpdf --check '" + pdf + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run qpdf";
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, got);
  const int status = ::pclose(pipe);
  // All three conditions count: a zero exit status, the sentence qpdf ends a clean check with, and
  // no warning anywhere in its output.
  if (status == 0 && text.find("No syntax or stream encoding errors found") != std::string::npos &&
      text.find("WARNING") == std::string::npos)
    return {};
  // Never empty, because callers read "" as a sound PDF. A silent failure is reported by its
  // status instead.
  return text.empty() ? "qpdf exited with " + std::to_string(status) : text;
}

// Each sequence the font window sends, and each typeface the printer has in
// draft and in letter quality, before a label: every PDF is sound whatever
// fonts stand for them (OCR-B's own font file is one cairo cannot embed
// whole), and its text reads as typed.
struct SoundCase {
  std::string name;
  std::string press;
};

std::ostream& operator<<(std::ostream& out, const SoundCase& c) { return out << c.name; }

// Adds fourteen cases to the font window's own: faces 0 to 6, each in draft and in letter quality.
// The names become test names, so they have to differ from one another.
std::vector<SoundCase> soundCases() {
  std::vector<SoundCase> cases;
  for (const FontPress& press : FontPresses) cases.push_back({press.option, press.bytes});
  for (int face = 0; face <= 6; ++face)
    for (const bool letterQuality : {false, true})
      cases.push_back({"ESC k " + std::to_string(face) + (letterQuality ? " in letter quality" : " in draft"),
                       bytes({27, 'x', letterQuality ? 1 : 0, 27, 'k', face})});
  return cases;
}

class SoundPdf : public PictureTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundPdf, PassesQpdfsCheckAndReadsAsTyped) {
  const SoundCase& c = GetParam();
  render(c.press + workedTwoPartLabel(), "out.pdf", [] {
    PreviewOptions options;
    options.stock.pitch = 1.5;
    return options;
  }());
  EXPECT_EQ(qpdfCheck("out.pdf"), "") << c.name;
  std::size_t found = 0;
  for (const std::string& line : pdfLines("out.pdf"))
    if (line.find("Bob Jones") != std::string::npos) ++found;
  EXPECT_EQ(found, 1u) << c.name;
}

// SoundCase holds its name as a std::string, since some are put together at run time, so the test
// name is made here from its characters.
INSTANTIATE_TEST_SUITE_P(EachSequenceAndFace, SoundPdf, ::testing::ValuesIn(soundCases()),
                         [](const auto& param) { return testName(param.param.name.c_str()); });

// The preview's own check of a PDF says what qpdf says, also of one that
// cairo damages: OCR-B's font file embedded as it is.
TEST_F(PictureTest, ThePdfCheckAgreesWithQpdfOnCairosOwnPdfOfOcrB) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("OCR B"));
  // Fontconfig needs both substitutions before a match: the first applies the configured rules,
  // the second fills in what is still unset. FcFontMatch gives the nearest font it has, so another
  // face may come back where OCR B is not installed; the comparison at the end holds for that one
  // too.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  ASSERT_NE(match, nullptr);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);

  // One callback fills both members, so the check sees the same bytes as qpdf, cut into blocks as
  // cairo happens to write them. The lambda captures nothing, as cairo takes a plain function
  // pointer, and reaches this object through the closure argument. It must therefore outlive the
  // surface.
  struct Written {
    std::string bytes;
    PdfCheck check;
  } written;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* to = static_cast<Written*>(closure);
        to->bytes.append(reinterpret_cast<const char*>(data), length);
        to->check.take(data, length);
        return CAIRO_STATUS_SUCCESS;
      },
      &written, 200, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 20);
  cairo_move_to(cr, 10, 50);
  cairo_show_text(cr, "12 OAK ST");
  cairo_destroy(cr);
  // Finishing makes cairo write the rest of the file, with the fonts, table and trailer. Before
  // this neither the bytes nor the check's verdict is complete.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(face);
  put("cairo.pdf", written.bytes);

  const std::string qpdf = qpdfCheck("cairo.pdf");
  // Compares whether each finds a fault, not their wording. The test thus holds both with a cairo
  // that damages the font and with one that does not.
  EXPECT_EQ(written.check.problem().empty(), qpdf.empty()) << "qpdf: " << qpdf << "\nthe check: "
                                                           << written.check.problem();
}

// Script's face is read as text by neither pdftotext nor the eye alike; it is
// named all the same.
TEST_F(PictureTest, ScriptIsNamedInTheLegend) {
  render(Lq + FontPresses[4].bytes + workedStandardLabel(), "out.pdf");
  const std::vector<std::string> lines = pdfLines("out.pdf");
  ASSERT_FALSE(lines.empty());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[1].find("Script: Z003"), std::string::npos) << lines[1];
}

// Font rasterisers differ a little from one release to the next: a pixel
// counts as different when a channel is off by more than a quarter, and one
// pixel in a hundred may be.
void expectLooksLike(const std::string& png, const std::string& reference) {
  cairo_surface_t* got = cairo_image_surface_create_from_png(png.c_str());
  cairo_surface_t* want = cairo_image_surface_create_from_png(reference.c_str());
  ASSERT_EQ(cairo_surface_status(got), CAIRO_STATUS_SUCCESS) << png;
  ASSERT_EQ(cairo_surface_status(want), CAIRO_STATUS_SUCCESS) << reference;
  const int width = cairo_image_surface_get_width(got);
  const int height = cairo_image_surface_get_height(got);
  ASSERT_EQ(width, cairo_image_surface_get_width(want)) << reference;
  ASSERT_EQ(height, cairo_image_surface_get_height(want)) << reference;
  cairo_surface_flush(got);
  cairo_surface_flush(want);
  const unsigned char* a = cairo_image_surface_get_data(got);
  const unsigned char* b = cairo_image_surface_get_data(want);
  // Rows may be padded, and each image has its own stride, so the two are stepped through
  // separately.
  const int strideA = cairo_image_surface_get_stride(got);
  const int strideB = cairo_image_surface_get_stride(want);
  long different = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int channel = 0; channel < 3; ++channel) {
        const int p = a[y * strideA + 4 * x + channel];
        const int q = b[y * strideB + 4 * x + channel];
        if (std::abs(p - q) > 64) {
          ++different;
          // One channel is enough to make the pixel different. Going on could count it up to three
          // times and use up the allowance too soon.
          break;
        }
      }
  // The cast comes before the multiplication so that the product is worked out as a long. A
  // picture of 500 by 300 pixels may differ in 1500 of them.
  EXPECT_LE(different, static_cast<long>(width) * height / 100) << reference;
  cairo_surface_destroy(got);
  cairo_surface_destroy(want);
}

// The reference pictures are the program's own: after a change that means
// to change them, make them anew with `build/shell/varnello preview -o
// tests/preview/NAME.png tests/preview/NAME.prn --labels 1`.
struct ReferenceCase {
  const char* name;  // of the fixture
  std::string stream;
};

std::ostream& operator<<(std::ostream& out, const ReferenceCase& c) { return out << c.name; }

class ReferencePicture : public PictureTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferencePicture, LooksLikeTheReference) {
  const ReferenceCase& c = GetParam();
  const std::string fixture = std::string(VARNELLO_SOURCE_DIR) + "/tests/preview/" + c.name;
  // The reference PNG is made from the stored .prn, so the stream built in code must match that
  // file byte for byte. Otherwise the picture compared would belong to another stream.
  ASSERT_EQ(get(fixture + ".prn"), c.stream);
  PreviewOptions options;
  // Matches the --labels 1 the references are made with; another count would change the height.
  options.labels = 1;
  render(c.stream, "out.png", options);
  expectLooksLike("out.png", fixture + ".png");
}

const ReferenceCase ReferenceCases[] = {
    {"worked_standard_label", workedStandardLabel()},
    // "HOVE" doubled from its baseline up, into the empty line above.
    {"double_high_line", SetUpSequence + labelLine("Ann Smith") + labelLine("") + bytes({27, 'w', 1}) +
                             labelLine("HOVE") + bytes({27, 'w', 0}) + labelLine("BN3 1AA") + labelLine("") +
                             Crlf},
};

INSTANTIATE_TEST_SUITE_P(EachFixture, ReferencePicture, ::testing::ValuesIn(ReferenceCases), CaseName());

// A character the face's font lacks is drawn from another font, never left
// out, and said: the font window's "Bold" is OCR-A, whose font has no
// accented letters.
TEST_F(PictureTest, EveryCharacterOcrALacksIsDrawnInAnotherFontAndListed) {
  // The high bytes are code page 850: 0x90 is É, and 0x85, 0x87, 0x8a and 0xa4 are à, ç, è and ñ.
  // With "COLE " between them they make the ten characters counted below.
  const std::string stream = FontPresses[0].bytes + FontPresses[5].bytes + SetUpSequence +
                             bytes({0x90}) + "COLE " + bytes({0x85, 0x87, 0x8a, 0xa4}) + Crlf;
  const PreviewSummary summary = render(stream, "out.png");
  ASSERT_EQ(summary.substitutions.size(), 1u);
  // rfind from position 0 that returns 0 means "starts with". The name of the substitute font
  // comes after this prefix and is left open.
  EXPECT_EQ(summary.substitutions[0].rfind("OCR-A lacks \u00c9 \u00e0 \u00e7 \u00e8 \u00f1: drawn in ", 0), 0u)
      << summary.substitutions[0];
  EXPECT_NE(troubleReport(summary).find(summary.substitutions[0] + "\n"), std::string::npos);

  RecordedLines printed;
  // Reads the stream a second time to learn where each character's cell lies, so the pixels can be
  // checked one cell at a time.
  StreamReader reader(printed);
  reader.read(asBytes(stream));
  reader.finish();
  ASSERT_EQ(printed.characters.size(), 10u);
  cairo_surface_t* image = cairo_image_surface_create_from_png("out.png");
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const double scale = 150.0 / UnitsPerInch;
  // Turns a height on the paper into one in the picture: the legend comes first, and the first
  // label's own top is taken off. Across, no shift is needed, since c.x is only scaled.
  const double top = LegendHeight - LabelStock{}.labelTop(0);
  for (const PrintedCharacter& c : printed.characters) {
    int ink = 0;
    // The cell is drawn in by about a pixel on each side, so that ink from a neighbour or a
    // rounded edge is not counted as this character's.
    const int from = static_cast<int>((top + static_cast<double>(c.top())) * scale) + 1;
    const int to = static_cast<int>((top + static_cast<double>(c.bottom())) * scale) - 1;
    for (int y = from; y < to; ++y)
      for (int x = static_cast<int>(c.x * scale) + 1; x < static_cast<int>((c.x + c.width) * scale) - 1; ++x) {
        const unsigned char* pixel = data + y * stride + 4 * x;
        // Dark in all three colours, so that pale or brightly coloured marks do not pass for
        // print.
        if (pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128) ++ink;
      }
    if (c.glyph == U' ') {
      EXPECT_EQ(ink, 0) << "the blank's cell";
    } else {
      EXPECT_GT(ink, 5) << "no ink in the cell of U+" << std::hex << static_cast<unsigned>(c.glyph);
    }
  }
  cairo_surface_destroy(image);

  render(stream, "out.pdf");
  EXPECT_EQ(qpdfCheck("out.pdf"), "");
  const std::vector<std::string> lines = pdfLines("out.pdf");
  EXPECT_EQ(find(lines, "\u00c9COLE \u00e0\u00e7\u00e8\u00f1").size(), 1u);
  EXPECT_EQ(find(lines, summary.substitutions[0]).size(), 1u) << "the legend says it";
}

TEST_F(PictureTest, APngShowsTheFirstLabelsOrAsManyAsAsked) {
  // Gives the number of labels the summary reports and the picture's height. The stream has ten
  // labels, more than any count asked for, so the limit decides and not the end of the job.
  auto size = [&](std::optional<std::int64_t> labels) {
    PreviewOptions options;
    options.labels = labels;
    const PreviewSummary summary = render(workedStandardLabel(10), "out.png", options);
    cairo_surface_t* image = cairo_image_surface_create_from_png("out.png");
    const int height = cairo_image_surface_get_height(image);
    cairo_surface_destroy(image);
    return std::pair(summary.labels, height);
  };
  const auto [defaultLabels, defaultHeight] = size(std::nullopt);
  const auto [oneLabel, oneHeight] = size(1);
  const auto [sixLabels, sixHeight] = size(6);
  EXPECT_EQ(defaultLabels, PreviewOptions::DefaultPngLabels);
  EXPECT_EQ(oneLabel, 1);
  EXPECT_EQ(sixLabels, 6);
  // A label is an inch at 150 dots an inch.
  EXPECT_EQ(sixHeight - oneHeight, 5 * 150);
  EXPECT_EQ(defaultHeight - oneHeight, 2 * 150);
}

// Double-wide characters are 0.2 inch, so nine of them from 2 inches end at 3.8. The margin lies
// 17.5 pica cells into the label, which puts the label's edges at 0.25 and 3.75 inches: the line
// runs over, and the frame's "!" says so. Its wrap costs one line, hence the blank row under it
// and the blank row that opens label 2.
TEST_F(PictureTest, TheTerminalPictureFramesEachLabel) {
  std::string stream = SetUpSequence + labelLine("12 OAK ST") + labelLine("Flat 3") + labelLine("") +
                       labelLine("") + labelLine("") + Crlf;
  render(FontPresses[10].bytes + stream + stream, "out.txt");
  auto line = [](const std::string& middle) { return "\u2502" + middle + "\u2502\n"; };
  // Pads by bytes, which equals cells because the texts passed in are ASCII. The frame's
  // characters take three bytes each in UTF-8 and are added outside it.
  auto pad = [](std::string text, std::size_t to) {
    text.resize(to, ' ');
    return text;
  };
  std::string top1 = "\u250c\u2500 1 ";
  std::string top2 = "\u250c\u2500 2 ";
  std::string bottom = "\u2514";
  // The rule and the number "─ 1 " already fill 4 of the label's 35 cells, so 31 more close the
  // top. The bottom has no number and takes all 35.
  for (int i = 0; i < 31; ++i) top1 += "\u2500";
  for (int i = 0; i < 31; ++i) top2 += "\u2500";
  for (int i = 0; i < 35; ++i) bottom += "\u2500";
  const std::string blank = line(std::string(35, ' '));
  // Double wide from the margin at 2 inches: 17.5 cells in, a character
  // two cells.
  const std::string expected =
      top1 + "\u2510 !\n" + line(pad(std::string(18, ' ') + "1 2   O A K   S T", 35)) + blank +
      line(pad(std::string(18, ' ') + "Flat 3", 35)) + blank + blank + blank + bottom + "\u2518\n" +
      top2 + "\u2510\n" + blank + line(pad(std::string(8, ' ') + "12 OAK ST", 35)) +
      line(pad(std::string(8, ' ') + "Flat 3", 35)) + blank + blank + blank + bottom + "\u2518\n";
  EXPECT_EQ(get("out.txt").substr(0, expected.size()), expected);
}

// Elite's 12 characters an inch: each a cell of 1/12 inch, so that a line
// that fits the label on paper fits the frame too.
TEST_F(PictureTest, TheTerminalPictureDrawsEliteNarrowerThanPica) {
  render(FontPresses[7].bytes + SetUpSequence + std::string(30, 'W') + Crlf, "out.txt");
  std::string top = "\u250c\u2500 1 ";
  // At 12 characters an inch the 3.5-inch label is 42 cells wide: 4 for the rule and number and 38
  // more here. The row below adds up to the same, 7 + 30 + 5.
  for (int i = 0; i < 38; ++i) top += "\u2500";
  const std::string row = "\u2502" + std::string(7, ' ') + std::string(30, 'W') + std::string(5, ' ') + "\u2502\n";
  // The 4 is the corner's three UTF-8 bytes and the newline.
  EXPECT_EQ(get("out.txt").substr(0, top.size() + 4 + row.size()), top + "\u2510\n" + row);
}

TEST_F(PictureTest, TheTerminalShowsBoldItalicAndUnderlineWithItsOwnCodes) {
  PreviewOptions options;
  // The first four are the codes for bold, italic, underline and the end of a style. Visible marks
  // stand in for real terminal codes, so their places can be searched for.
  options.style = {"<b>", "<i>", "<u>", "</>", {}, {}};
  // ESC E and F switch bold, ESC 4 and 5 italic, ESC - 1 and 0 underline. ESC G is double strike,
  // which the terminal is expected to show as bold.
  const std::string stream = SetUpSequence + bytes({27, 'E'}) + "Bold" + bytes({27, 'F'}) + " " +
                             bytes({27, '4'}) + "Ital" + bytes({27, '5'}) + " " + bytes({27, '-', 1}) +
                             "Under" + bytes({27, '-', 0}) + Crlf + bytes({27, 'G'}) + "Twice" + Crlf;
  render(stream, "out.txt", options);
  // A file gets plain text; the codes are for the terminal ("-").
  EXPECT_EQ(get("out.txt").find('<'), std::string::npos);
  ::testing::internal::CaptureStdout();
  render(stream, "-", options);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(shown.find("<b>Bold</> <i>Ital</> <u>Under</>"), std::string::npos) << shown;
  EXPECT_NE(shown.find("<b>Twice</>"), std::string::npos) << shown;
}

TEST_F(PictureTest, AFailedPictureLeavesNoFileBehind) {
  EXPECT_THROW(render(workedStandardLabel(), "missing/out.pdf"), PreviewWriteError);
  // Repeated to look inside the exception. If nothing were thrown here the catch would be skipped
  // in silence, so the EXPECT_THROW above is what proves the failure.
  try {
    render(workedStandardLabel(), "missing/out.pdf");
  } catch (const PreviewWriteError& failure) {
    EXPECT_EQ(failure.error(), ENOENT);
    EXPECT_NE(std::string(failure.what()).find("missing/out.pdf"), std::string::npos);
  }
  EXPECT_THROW(render(workedStandardLabel(), "out.jpeg"), PreviewWriteError);
  render(workedStandardLabel(), "out.pdf");
  // The good render adds out.pdf, and nothing else may be there: no out.jpeg and no half-written
  // file from the failed attempts.
  EXPECT_EQ(entries(), (std::vector<std::string>{"job.prn", "out.pdf"}));
}

TEST_F(PictureTest, ANewPictureReplacesTheOldOneWhole) {
  put("out.pdf", "old");
  render(workedStandardLabel(), "out.pdf");
  EXPECT_EQ(get("out.pdf").substr(0, 5), "%PDF-");
}

// The ending decides, in either case of letters, and "-" alone means the terminal. A name that is
// nothing but ".pdf" has no ending to go by and gives no kind, as does an ending that is not
// supported.
TEST(PictureKind, ComesFromTheName) {
  EXPECT_EQ(pictureKindFor("a.pdf"), PictureKind::Pdf);
  EXPECT_EQ(pictureKindFor("A.PDF"), PictureKind::Pdf);
  EXPECT_EQ(pictureKindFor("a.png"), PictureKind::Png);
  EXPECT_EQ(pictureKindFor("-"), PictureKind::Terminal);
  EXPECT_EQ(pictureKindFor("a.txt"), PictureKind::Text);
  EXPECT_EQ(pictureKindFor(".pdf"), std::nullopt);
  EXPECT_EQ(pictureKindFor("a.ps"), std::nullopt);
}

}  // namespace
}  // namespace varnello
