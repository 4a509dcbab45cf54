/*
 * Turns a JSON description into a Material and looks up or stores its texture offsets. load finds
 * and parses the file, then hands it to fromJson, which reads the plain fields through a temporary
 * struct, handles the texture keys by hand and gathers problems in one ReadContext. A Material
 * comes out only if that context holds no error, so a half-filled one is never returned.
 */
#include "platform/render/material.h"

#include "platform/assets/asset_database.h"
#include "platform/json/json_file.h"
#include "platform/json/json_reader.h"

namespace racer {

namespace {

// The plain values of a material file, read with the usual field reader.
struct MaterialFields {
  // These defaults override Material's own initialisers, because fromJson copies all five fields
  // even when their keys are absent; keep both sets equal.
  std::string shader = "standard";
  Color color = Color::white();
  Color emission = Color::black();
  float metallic = 0.0f;
  float smoothness = 0.5f;

  template <class V>
  void reflect(V& v) {
    v("shader", shader)("color", color)("emission", emission)("metallic", metallic)(
        "smoothness", smoothness);
  }
};

}  // namespace

Result<std::unique_ptr<Material>> Material::fromJson(const nlohmann::json& description,
                                                     const std::string& fileLabel) {
  using R = Result<std::unique_ptr<Material>>;
  ReadContext ctx;
  ctx.file = fileLabel;
  if (!description.is_object()) {
    ctx.error("", "expected an object, found " + jsonTypeName(description));
    return R::failure(ctx.message());
  }
  MaterialFields fields;
  JsonReader reader(description, "", ctx);
  fields.reflect(reader);
  // The texture keys are read by hand further down; a comment key is accepted and dropped.
  reader.ignore("texture");
  reader.ignore("textureOffsets");
  reader.ignore("comment");
  reader.finish();

  auto material = std::make_unique<Material>();
  // The default lies inside 0..1, so a value outside it was read from the description and the key
  // exists, which operator[] on a const json requires.
  if (fields.metallic < 0.0f || fields.metallic > 1.0f)
    ctx.error("/metallic", "expected a number in 0..1, found " + description["metallic"].dump());
  if (fields.smoothness < 0.0f || fields.smoothness > 1.0f)
    ctx.error("/smoothness",
              "expected a number in 0..1, found " + description["smoothness"].dump());
  if (auto it = description.find("texture"); it != description.end()) {
    if (it->is_string())
      material->texture_ = it->get<std::string>();
    else if (!it->is_null())
      ctx.error("/texture", "expected a texture name or null, found " + jsonTypeName(*it));
  }
  if (auto it = description.find("textureOffsets"); it != description.end()) {
    if (!it->is_object()) {
      ctx.error("/textureOffsets", "expected an object, found " + jsonTypeName(*it));
    } else {
      for (auto e = it->begin(); e != it->end(); ++e) {
        Vec2 offset;
        reader.read(e.value(), offset, "/textureOffsets/" + e.key());
        material->textureOffsets_[e.key()] = offset;
      }
    }
  }
  // Tested once, after every check, so one bad value does not hide the next.
  if (!ctx.ok()) return R::failure(ctx.message());
  // Assigned directly, not through the setters, so a loaded material still has version 1.
  material->shader_ = std::move(fields.shader);
  material->color_ = fields.color;
  material->emission_ = fields.emission;
  material->metallic_ = fields.metallic;
  material->smoothness_ = fields.smoothness;
  return material;
}

Result<std::unique_ptr<Asset>> Material::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  auto path = assets.pathOf("materials", name, ".json");
  if (!path) return R::failure(path.message());
  auto doc = readJsonFile(path.value());
  if (!doc) return R::failure(doc.message());
  auto material = fromJson(doc.value(), path.value().string());
  if (!material) return R::failure(material.message());
  return std::unique_ptr<Asset>(std::move(material.value()));
}

Vec2 Material::textureOffset(std::string_view property) const {
  auto it = textureOffsets_.find(property);
  return it == textureOffsets_.end() ? Vec2::zero() : it->second;
}

// Grows the version even when the offset is unchanged.
void Material::setTextureOffset(std::string_view property, const Vec2& offset) {
  auto it = textureOffsets_.find(property);
  if (it == textureOffsets_.end())
    textureOffsets_.emplace(std::string(property), offset);
  else
    it->second = offset;
  ++version_;
}

}  // namespace racer
