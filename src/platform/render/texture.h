#pragma once
// Texture: an image asset loaded by name from assets/textures/<name>.png, shared by the
// process (materials name their texture this way). The renderer uploads it on first use.
#include <memory>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/core/result.h"
#include "platform/render/image.h"

namespace racer {

class AssetDatabase;

class Texture : public Asset {
 public:
  Texture() = default;
  explicit Texture(Image image) : image_(std::move(image)) {}

  const Image& image() const { return image_; }
  /// Replaces the pixels (the renderer uploads them again).
  void setImage(Image image) {
    image_ = std::move(image);
    ++version_;
  }
  uint64_t version() const { return version_; }

  /// The AssetDatabase loader.
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);

 private:
  Image image_;
  uint64_t version_ = 1;
};

}  // namespace racer
