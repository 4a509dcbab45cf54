/*
 * Loads textures by name and creates render textures. A load looks for a PNG first and turns to a
 * JSON description only when there is none; that description passes through parseRenderTexture and
 * renderTexture to setRenderSize, which fixes the size. Failures travel up as messages in the
 * Result.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <filesystem>

#include "platform/assets/asset_database.h"
#include "platform/json/json_file.h"

namespace racer {

std::unique_ptr<Texture> Texture::renderTexture(int width, int height) {
  auto t = std::make_unique<Texture>();
  // Must be set before setRenderSize, which ignores textures without this flag and would leave the
  // size at 0 x 0.
  t->renderTexture_ = true;
  t->setRenderSize(width, height);
  return t;
}

void Texture::setRenderSize(int width, int height) {
  if (!renderTexture_) return;
  // Clamping before the comparison means a repeated out-of-range request, say 0 x 5000 stored as 1
  // x 4096, counts as unchanged.
  const int w = std::clamp(width, 1, kMaxRenderSize), h = std::clamp(height, 1, kMaxRenderSize);
  if (w == renderWidth_ && h == renderHeight_) return;
  renderWidth_ = w;
  renderHeight_ = h;
  // Moves only on a real change of size, so asking for the same size every frame does not make the
  // texture look new.
  ++version_;
}

Result<std::unique_ptr<Texture>> Texture::parseRenderTexture(const nlohmann::json& document,
                                                             const std::string& label) {
  using R = Result<std::unique_ptr<Texture>>;
  if (!document.is_object()) return R::failure(label + ": expected an object, found " + jsonTypeName(document));
  auto it = document.find("renderTexture");
  if (it == document.end()) return R::failure(label + ": /renderTexture is missing (the only kind of texture file)");
  if (!it->is_object()) return R::failure(label + ": /renderTexture: expected an object, found " + jsonTypeName(*it));
  int size[2] = {0, 0};
  const char* keys[2] = {"width", "height"};
  for (int i = 0; i < 2; ++i) {
    auto v = it->find(keys[i]);
    const std::string pointer = std::string("/renderTexture/") + keys[i];
    if (v == it->end()) return R::failure(label + ": " + pointer + " is missing");
    // Rejects 320.0 as well as "320": the JSON number must be written as an integer.
    if (!v->is_number_integer())
      return R::failure(label + ": " + pointer + ": expected a whole number of pixels, found " + jsonTypeName(*v));
    // Read as 64 bits so that a value such as 5000000000 is reported as out of range rather than
    // cut down to an int first.
    const auto n = v->get<int64_t>();
    if (n < 1 || n > kMaxRenderSize)
      return R::failure(label + ": " + pointer + ": " + std::to_string(n) + " is outside 1.." +
                        std::to_string(kMaxRenderSize));
    size[i] = int(n);
  }
  return renderTexture(size[0], size[1]);
}

Result<std::unique_ptr<Asset>> Texture::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  auto path = assets.pathOf("textures", name, ".png");
  if (!path) return R::failure("texture " + path.message());
  // A PNG wins when both files exist; the JSON is then not read.
  if (!std::filesystem::exists(path.value())) {
    auto described = assets.pathOf("textures", name, ".json");
    if (described && std::filesystem::exists(described.value())) {
      auto doc = readJsonFile(described.value());
      if (!doc) return R::failure(doc.message());
      auto texture = parseRenderTexture(doc.value(), described.value().string());
      if (!texture) return R::failure(texture.message());
      return std::unique_ptr<Asset>(std::move(texture.value()));
    }
    // Also reached when the JSON path itself cannot be formed; the message names the PNG path.
    return R::failure("there is no texture named '" + std::string(name) + "' (" +
                      path.value().string() + ")");
  }
  auto image = Image::loadPng(path.value());
  if (!image) return R::failure(image.message());
  return std::unique_ptr<Asset>(std::make_unique<Texture>(std::move(image.value())));
}

}  // namespace racer
