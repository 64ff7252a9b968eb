// The module varnello-pictures.so: PDF and PNG pictures, drawn with cairo in
// the fonts fontconfig finds.

#include "preview/cairo_pictures.h"
#include "preview/picture_service.h"
#include "preview/typeface_fonts.h"

namespace varnello {

namespace {

// Each picture has fonts of its own, released with it.
template <class Pictures>
class FontedPicture final : public DrawnPicture {
 public:
  FontedPicture(const LabelStock& stock, OutputFile& out) : pictures_(stock, fonts_, out) {}
  bool page(const PrintoutPage& page) override { return pictures_.page(page); }
  void finish() override {
    if constexpr (requires { pictures_.finish(); }) pictures_.finish();
  }

 private:
  TypefaceFonts fonts_;
  Pictures pictures_;
};

class CairoPictureService final : public PictureService {
 public:
  std::unique_ptr<DrawnPicture> pdf(const LabelStock& stock, OutputFile& out) override {
    return std::make_unique<FontedPicture<PdfPictures>>(stock, out);
  }
  std::unique_ptr<DrawnPicture> png(const LabelStock& stock, OutputFile& out) override {
    return std::make_unique<FontedPicture<PngPicture>>(stock, out);
  }
};

}  // namespace

}  // namespace varnello

extern "C" varnello::PictureService* varnello_picture_service() {
  static varnello::CairoPictureService service;
  return &service;
}
