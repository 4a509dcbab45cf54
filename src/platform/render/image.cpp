/*
 * Holds RGBA pixels and converts them to and from files through stb. Both directions use four
 * channels, so the buffer matches width * height * 4 whatever the source file stored. File
 * problems come back as a Status or Result carrying the file name.
 */
#include "platform/render/image.h"

#include <algorithm>
#include <system_error>

#include <stb_image.h>
#include <stb_image_write.h>

namespace racer {

// Negative sizes become 0, giving an empty image. New pixels are all zero, which is transparent
// black.
Image::Image(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(size_t(width_) * size_t(height_) * 4, 0) {}

void Image::flipVertically() {
  const size_t row = size_t(width_) * 4;
  // Swaps rows from the outside in; with height 5, rows 0-4 and 1-3 swap and row 2 stays.
  for (int y = 0; y < height_ / 2; ++y)
    std::swap_ranges(pixels_.begin() + std::ptrdiff_t(size_t(y) * row),
                     pixels_.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                     pixels_.begin() + std::ptrdiff_t(size_t(height_ - 1 - y) * row));
}

Status Image::savePng(const std::filesystem::path& file) const {
  if (empty()) return Status::error(file.string() + ": cannot write an empty image");
  std::error_code ec;
  // The error code is not examined: if the folder cannot be made, the write below fails and
  // reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), width_, height_, 4, pixels_.data(), width_ * 4))
    return Status::error(file.string() + ": cannot write the PNG file");
  return Status::ok();
}

Result<Image> Image::loadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    return Result<Image>::failure(file.string() + ": cannot read the image (" +
                                  (why ? why : "unknown reason") + ")");
  }
  Image image(w, h);
  std::copy(data, data + size_t(w) * size_t(h) * 4, image.pixels_.begin());
  // stb owns this buffer, so it is released once the pixels are copied.
  stbi_image_free(data);
  return image;
}

}  // namespace racer
