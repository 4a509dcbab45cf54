/*
 * Asks the asset database for a named PNG's path and decodes that file into a Texture, returning a
 * failure message from whichever step fails.
 */
#include "platform/render/texture.h"

#include <filesystem>

#include "platform/assets/asset_database.h"

namespace racer {

Result<std::unique_ptr<Asset>> Texture::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  auto path = assets.pathOf("textures", name, ".png");
  if (!path) return R::failure("texture " + path.message());
  // Tested before decoding so that a misspelt name reports the path tried.
  if (!std::filesystem::exists(path.value()))
    return R::failure("there is no texture named '" + std::string(name) + "' (" +
                      path.value().string() + ")");
  auto image = Image::loadPng(path.value());
  if (!image) return R::failure(image.message());
  return std::unique_ptr<Asset>(std::make_unique<Texture>(std::move(image.value())));
}

}  // namespace racer
