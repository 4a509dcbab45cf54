#pragma once
// Image: 8-bit RGBA pixels in memory, rows from the top. Reads and writes PNG files
// (textures, screenshots).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/core/result.h"
#include "platform/math/color.h"

namespace racer {

class Image {
 public:
  Image() = default;
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  /// width * height * 4 bytes, row after row from the top.
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  const uint8_t* pixel(int x, int y) const { return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4]; }
  uint8_t* pixel(int x, int y) { return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4]; }

  /// Turns the rows upside down (OpenGL reads rows from the bottom).
  void flipVertically();

  Status savePng(const std::filesystem::path& file) const;
  static Result<Image> loadPng(const std::filesystem::path& file);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace racer
