/*
 * Runs PdfCheck over a small PDF built in memory, sound and then damaged in one way at a time, and
 * compares the problem it reports with the expected words. SmallPdf assembles the objects and
 * their offsets, text() adds the table and trailer, and checked() feeds the result to the check in
 * blocks of a chosen size. An empty string stands for a sound PDF. Each case runs with four block
 * sizes, since the verdict must not depend on where the blocks are cut.
 */
#include "preview/pdf_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/preview/preview_test_support.h"

namespace varnello {
namespace {

// A small PDF of the shape cairo writes: objects, one with a stream whose
// data holds bytes that look like PDF, the cross-reference table and the
// trailer. Each offset is worked out from the text before it.
struct SmallPdf {
  std::string body;
  std::vector<std::size_t> offsets;  // by object number, from 1

  SmallPdf() {
    body = "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    add("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    add("2 0 obj\n<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>\nendobj\n");
    add("3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>\nendobj\n");
    add("4 0 obj\n<< /Length 5 0 R >>\nstream\n9 0 R 9 0 obj \x01\xff endstrea\nendstream\nendobj\n");
    add("5 0 obj\n   27\nendobj\n");
  }
  void add(const std::string& object) {
    offsets.push_back(body.size());
    body += object;
  }
  // Damage is put in while writing the table and trailer, so the shared body stays sound. Objects
  // count from 1, so the default wrongObject of 0 matches none.
  std::string text(std::size_t wrongObject = 0, const std::string& trailer = "/Root 1 0 R") const {
    std::string out = body;
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      char entry[32];
      // An entry takes exactly 20 bytes, newline included, as the PDF format requires. Adding 7
      // moves the offset just past "3 0 obj", so it points into the object rather than at its
      // number.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[i] + (i + 1 == wrongObject ? 7 : 0));
      out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + "\n   " + trailer +
           "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
  }
};

// An empty PDF never enters the loop, so problem() is asked without a single take(). A block of 0
// would loop for ever.
std::string checked(const std::string& pdf, std::size_t block = 4096) {
  PdfCheck check;
  for (std::size_t at = 0; at < pdf.size(); at += block) {
    const std::string part = pdf.substr(at, block);
    check.take(reinterpret_cast<const unsigned char*>(part.data()), part.size());
  }
  return check.problem();
}

struct DamageCase {
  const char* name;
  std::string pdf;
  std::string problem;
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c) { return out << c.name; }

class PdfDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PdfDamage, IsFoundInAnyBlocks) {
  const DamageCase& c = GetParam();
  // In one block, a byte at a time, and in blocks that cut "endstream".
  for (std::size_t block : {std::size_t{1} << 20, std::size_t{1}, std::size_t{7}, std::size_t{64}})
    EXPECT_EQ(checked(c.pdf, block), c.problem) << c.name << ", blocks of " << block;
}

const SmallPdf Small;
const std::string Sound = Small.text();

// Small and Sound must stay defined above this table, which is built from them at start-up. The
// cut inside the stream ends at "endstr": find() passes over the "endstrea" in the data, and 3
// bytes before the real keyword drops "ea" and the newline.
const DamageCase DamageCases[] = {
    {"a sound PDF", Sound, ""},
    {"an object not where the table says", Small.text(3), "object 3 is not where its cross-reference table says"},
    {"a stream's object where the table points into it", Small.text(4),
     "object 4 is not where its cross-reference table says"},
    {"an object referred to but missing", Small.text(0, "/Root 1 0 R /Info 6 0 R"),
     "object 6 is referred to but missing"},
    {"no root", Small.text(0, "/Info 5 0 R"), "its trailer names no root"},
    {"cut off in a stream", Sound.substr(0, Sound.find("endstream") - 3), "it ends inside a stream"},
    {"cut off before its table", Sound.substr(0, Sound.find("xref")), "it has no cross-reference table"},
    {"no PDF at all", "GIF89a\n", "it does not begin as a PDF"},
    {"nothing", "", "it is empty"},
    {"a startxref that points elsewhere",
     [] {
       std::string pdf = Sound;
       const std::size_t at = pdf.find("startxref\n") + 10;
       pdf.replace(at, pdf.find('\n', at) - at, "12");
       return pdf;
     }(),
     "its startxref does not point at its cross-reference table"},
};

INSTANTIATE_TEST_SUITE_P(InAPdf, PdfDamage, ::testing::ValuesIn(DamageCases), CaseName());

}  // namespace
}  // namespace varnello
