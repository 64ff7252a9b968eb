#include "preview/drawn_picture.h"

#include "preview/cairo_pictures.h"
#include "preview/typeface_fonts.h"

namespace varnello {

namespace {

// Each picture has fonts of its own, released with it.
template <class Pictures>
class FontedPicture final : public DrawnPicture {
 public:
  FontedPicture(const LabelStock& stock, OutputFile& out, FontUse use)
      : fonts_(use), pictures_(stock, fonts_, out) {}
  bool page(const PrintoutPage& page) override { return pictures_.page(page); }
  void finish() override {
    if constexpr (requires { pictures_.finish(); }) pictures_.finish();
  }

 private:
  TypefaceFonts fonts_;
  Pictures pictures_;
};

}  // namespace

std::unique_ptr<DrawnPicture> drawPdf(const LabelStock& stock, OutputFile& out) {
  return std::make_unique<FontedPicture<PdfPictures>>(stock, out, FontUse::Pdf);
}

std::unique_ptr<DrawnPicture> drawPng(const LabelStock& stock, OutputFile& out) {
  return std::make_unique<FontedPicture<PngPicture>>(stock, out, FontUse::Image);
}

}  // namespace varnello
