#pragma once
// The engine's folders stand in layers: a folder includes only folders on lower layers, and no
// engine file includes game code. docs/architecture.md holds the order, as a list of folders
// after the line "<!-- engine layers -->", top layer first:
//   ```
//   startup/                 (description)
//   input/  audio/           folders of one layer do not include each other
//   core/  math/
//   ```
// checkLayers reads every source file under src/platform/ and names each include that breaks
// the order. Game code reaches the engine through its scene (Component::context()), and
// checkGameCode names each place where it reaches for the global engine instead.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace racer::test {

struct LayerOrder {
  /// Folders of each layer, the bottom layer first.
  std::vector<std::vector<std::string>> layers;

  /// The layer of `folder` (0 = bottom), or -1 when the order does not name it.
  int layerOf(std::string_view folder) const;
};

/// Reads the order from the text of docs/architecture.md; on failure returns nothing and says
/// why in `error`.
std::optional<LayerOrder> parseLayerOrder(std::string_view doc, std::string& error);

/// Every break of `order` under `srcRoot`/platform/, one line each ("file:line: what"):
/// - an include of game code: a folder of `srcRoot` other than platform/;
/// - an include of an engine folder on the same layer or above;
/// - an include that leaves its folder by "../";
/// - an engine folder the order does not name, or a named folder that does not exist.
std::vector<std::string> checkLayers(const std::filesystem::path& srcRoot,
                                     const LayerOrder& order);

/// Every call of the global `engine()` or `Engine::instance()` in a game folder under `srcRoot`
/// (every folder but platform/ and app/, which runs the engine), one line each
/// ("file:line: what"). Comments and members of the same name (`x.engine()`) do not count.
std::vector<std::string> checkGameCode(const std::filesystem::path& srcRoot);

}  // namespace racer::test
