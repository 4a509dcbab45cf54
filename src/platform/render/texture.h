#pragma once
// Texture: an image asset loaded by name, shared by the process (materials and UI images
// name their texture this way). The renderer uploads it on first use.
//
// Two kinds, by the file found under assets/textures/:
//   <name>.png    an image;
//   <name>.json   a render texture: {"renderTexture": {"width": 320, "height": 96}}, a
//                 picture that a camera draws into every frame (Camera::targetTexture) and
//                 that images and materials show like any other texture. Its size is in
//                 pixels (1..4096 each); code may change it (a mirror following its frame).
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"
#include "platform/core/result.h"
#include "platform/render/image.h"

namespace racer {

class AssetDatabase;

class Texture : public Asset {
 public:
  static constexpr int kMaxRenderSize = 4096;

  Texture() = default;
  explicit Texture(Image image) : image_(std::move(image)) {}
  /// A render texture of the given size (clamped to 1..kMaxRenderSize).
  static std::unique_ptr<Texture> renderTexture(int width, int height);

  const Image& image() const { return image_; }
  /// Replaces the pixels (the renderer uploads them again).
  void setImage(Image image) {
    image_ = std::move(image);
    ++version_;
  }
  uint64_t version() const { return version_; }

  bool isRenderTexture() const { return renderTexture_; }
  /// Pixels: the render texture's size, or the image's.
  int width() const { return renderTexture_ ? renderWidth_ : image_.width(); }
  int height() const { return renderTexture_ ? renderHeight_ : image_.height(); }
  /// Resizes a render texture (clamped to 1..kMaxRenderSize); no effect on an image.
  void setRenderSize(int width, int height);

  /// Reads a render texture description; errors name `label` and the JSON pointer.
  static Result<std::unique_ptr<Texture>> parseRenderTexture(const nlohmann::json& document,
                                                             const std::string& label);
  /// The AssetDatabase loader.
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);

 private:
  Image image_;
  uint64_t version_ = 1;
  bool renderTexture_ = false;
  int renderWidth_ = 0, renderHeight_ = 0;
};

}  // namespace racer
