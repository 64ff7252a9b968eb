/*
 * Joins a picture sink of either kind with the fonts it draws in, behind the DrawnPicture
 * interface.
 */
#include "preview/drawn_picture.h"

#include "preview/cairo_pictures.h"
#include "preview/typeface_fonts.h"

namespace varnello {

namespace {

// Each picture has fonts of its own, released with it.
template <class Pictures>
class FontedPicture final : public DrawnPicture {
 public:
  FontedPicture(const LabelStock& stock, OutputFile& out, FontUse use, PrinterModel model)
      : fonts_(use), pictures_(stock, fonts_, out, model) {}
  bool page(const PrintoutPage& page) override { return pictures_.page(page); }
  void finish() override {
    // PngPicture has no finish, as its page already writes the whole image, so for it this
    // compiles to nothing.
    if constexpr (requires { pictures_.finish(); }) pictures_.finish();
  }
  std::vector<std::string> substitutions() const override { return fonts_.substitutions(); }

 private:
  // Must stay declared before pictures_, which keeps a reference to it: members are built in this
  // order and destroyed in reverse.
  TypefaceFonts fonts_;
  Pictures pictures_;
};

}  // namespace

std::unique_ptr<DrawnPicture> drawPdf(const LabelStock& stock, OutputFile& out, PrinterModel model) {
  return std::make_unique<FontedPicture<PdfPictures>>(stock, out, FontUse::Pdf, model);
}

std::unique_ptr<DrawnPicture> drawPng(const LabelStock& stock, OutputFile& out, PrinterModel model) {
  return std::make_unique<FontedPicture<PngPicture>>(stock, out, FontUse::Image, model);
}

}  // namespace varnello
