#pragma once
// Material: how a surface is drawn (shader, base colour, texture, emission,
// metallic and smoothness), loaded from assets/materials/<name>.json:
//   {"shader": "standard", "color": [r, g, b, a], "texture": "name" or null,
//    "emission": [r, g, b], "metallic": 0.5, "smoothness": 0.5,
//    "textureOffsets": {"_MainTex": [x, y]}}
// Every key is optional. A material is shared by name: every renderer that
// names it, and the garage that paints it, see the same instance, so a colour
// set at run time shows on every car body that uses it.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"
#include "platform/core/result.h"
#include "platform/math/color.h"
#include "platform/math/vec2.h"

namespace racer {

class AssetDatabase;

class Material : public Asset {
 public:
  Material() = default;

  /// The AssetDatabase loader: assets/materials/<name>.json. Errors name the file and the
  /// JSON pointer of the bad value.
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);
  /// Builds a material from a description in memory (same format as the files).
  static Result<std::unique_ptr<Material>> fromJson(const nlohmann::json& description,
                                                    const std::string& fileLabel = "material");

  const std::string& shader() const { return shader_; }
  void setShader(std::string shader) { shader_ = std::move(shader); ++version_; }

  /// Base colour (the "_Color" property), linear RGBA.
  const Color& color() const { return color_; }
  void setColor(const Color& color) { color_ = color; ++version_; }

  /// Name of the base texture under assets/textures/, empty for none.
  const std::string& texture() const { return texture_; }
  void setTexture(std::string texture) { texture_ = std::move(texture); ++version_; }

  /// Emitted colour (alpha unused).
  const Color& emission() const { return emission_; }
  void setEmission(const Color& emission) { emission_ = emission; ++version_; }

  float metallic() const { return metallic_; }
  void setMetallic(float metallic) { metallic_ = mathf::clamp01(metallic); ++version_; }
  float smoothness() const { return smoothness_; }
  void setSmoothness(float smoothness) { smoothness_ = mathf::clamp01(smoothness); ++version_; }

  /// UV offset of the texture property `property` ("_MainTex", "_BumpMap", ...); zero when
  /// never set.
  Vec2 textureOffset(std::string_view property) const;
  void setTextureOffset(std::string_view property, const Vec2& offset);

  /// Grows on every change, so a renderer can tell when to upload the values again.
  uint64_t version() const { return version_; }

 private:
  std::string shader_ = "standard";
  Color color_ = Color::white();
  std::string texture_;
  Color emission_ = Color::black();
  float metallic_ = 0.0f;     ///< 0..1
  float smoothness_ = 0.5f;   ///< 0..1
  std::map<std::string, Vec2, std::less<>> textureOffsets_;
  uint64_t version_ = 1;
};

}  // namespace racer
