/*
 * Turns the folder list of an architecture document into numbered layers and reports the source
 * lines that break them. parseLayerOrder builds the LayerOrder, and checkLayers asks its layerOf
 * for the folders on both sides of an include. checkGameCode needs no order and can be called
 * alone. Both checks gather the files first, sort them and then search them line by line with a
 * regular expression. Findings come back as text, so an empty result means that nothing was found.
 */
#include "layer_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace racer::test {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kMarker = "<!-- engine layers -->";

// Accepts lower-case letters, digits and underscores followed by one slash: "input/" passes, while
// "/", "Input/" and "a/b/" do not. The size test comes first because back() needs a token that is
// not empty.
bool isFolderToken(std::string_view token) {
  if (token.size() < 2 || token.back() != '/') return false;
  return std::all_of(token.begin(), token.end() - 1,
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool isSource(const fs::path& p) {
  const auto ext = p.extension();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}
}  // namespace

// Higher numbers stand higher, so callers can compare two results directly. A parsed order names a
// folder at most once, so the first match is the only one.
int LayerOrder::layerOf(std::string_view folder) const {
  for (size_t i = 0; i < layers.size(); ++i)
    for (const auto& f : layers[i])
      if (f == folder) return int(i);
  return -1;
}

// Goes through the lines once with a single index: to the marker, to the opening fence, then
// through the block. `error` is written only on failure and otherwise keeps what it held.
std::optional<LayerOrder> parseLayerOrder(std::string_view doc, std::string& error) {
  const auto all = lines(doc);
  size_t i = 0;
  while (i < all.size() && all[i].find(kMarker) == std::string::npos) ++i;
  if (i == all.size()) {
    error = "there is no line \"" + std::string(kMarker) + "\"";
    return std::nullopt;
  }
  // Text between the marker and the block is skipped. rfind with position 0 tests only the start
  // of the line, so a fence followed by a language name also opens the block.
  ++i;
  while (i < all.size() && all[i].rfind("```", 0) != 0) ++i;
  if (i == all.size()) {
    error = "no list of folders (a ``` block) follows \"" + std::string(kMarker) + "\"";
    return std::nullopt;
  }
  std::vector<std::vector<std::string>> topFirst;
  // Shared by all layers, so a folder can stand neither twice in one layer nor in two different
  // ones.
  std::set<std::string> seen;
  for (++i; i < all.size() && all[i].rfind("```", 0) != 0; ++i) {
    // A layer's line starts with its folders ("name/"); other lines describe.
    std::istringstream words(all[i]);
    // An indented line is a description even when its first word looks like a folder.
    if (all[i].empty() || all[i][0] == ' ') continue;
    std::vector<std::string> layer;
    // Stops at the first word that is not a folder: "input/  audio/  one layer" gives two names,
    // and a folder mentioned later in the description is not taken.
    for (std::string w; words >> w && isFolderToken(w);) {
      std::string name = w.substr(0, w.size() - 1);
      if (!seen.insert(name).second) {
        error = "folder " + w + " is named twice";
        return std::nullopt;
      }
      layer.push_back(std::move(name));
    }
    if (!layer.empty()) topFirst.push_back(std::move(layer));
  }
  if (topFirst.empty()) {
    error = "the list after \"" + std::string(kMarker) + "\" names no folders";
    return std::nullopt;
  }
  LayerOrder order;
  // The document lists the top layer first, while index 0 must be the bottom, hence the reverse
  // copy. With render/, input/ and core/ on three lines, core becomes 0 and render 2.
  order.layers.assign(topFirst.rbegin(), topFirst.rend());
  return order;
}

// Compares the folders on disk with the order in both directions, then checks the includes. The
// directory iterators throw when `srcRoot` or its platform/ folder does not exist.
std::vector<std::string> checkLayers(const fs::path& srcRoot, const LayerOrder& order) {
  std::vector<std::string> out;
  const fs::path engineRoot = srcRoot / "platform";
  std::set<std::string> gameFolders;
  for (const auto& e : fs::directory_iterator(srcRoot))
    if (e.is_directory() && e.path().filename() != "platform")
      gameFolders.insert(e.path().filename().string());

  std::set<std::string> engineFolders;
  for (const auto& e : fs::directory_iterator(engineRoot))
    if (e.is_directory()) engineFolders.insert(e.path().filename().string());
  for (const auto& f : engineFolders)
    if (order.layerOf(f) < 0)
      out.push_back("src/platform/" + f + "/: not in the layer order of docs/architecture.md");
  for (const auto& layer : order.layers)
    for (const auto& f : layer)
      if (!engineFolders.count(f))
        out.push_back("src/platform/" + f + "/: in the layer order but there is no such folder");

  // Allows spaces around the '#' and takes the path from quotes or angle brackets. The anchor at
  // the start passes over an include behind "//".
  const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(engineRoot))
    if (e.is_regular_file() && isSource(e.path())) files.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());

  for (const auto& file : files) {
    const fs::path rel = fs::relative(file, engineRoot);
    if (std::next(rel.begin()) == rel.end()) continue;  // a file beside the folders
    // Only the first part of the path decides the layer, so files in deeper folders belong to the
    // folder at the top.
    const std::string folder = rel.begin()->string();
    const int own = order.layerOf(folder);
    const std::string name = "src/platform/" + rel.generic_string();
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1].str();
      const std::string where = name + ":" + std::to_string(number) + ": ";
      // Must come before the folder tests: the first part of such a path is "..", which matches no
      // folder name below.
      if (target.find("../") != std::string::npos) {
        out.push_back(where + "\"" + target + "\" leaves its folder (include \"platform/...\")");
        continue;
      }
      const auto slash = target.find('/');
      if (slash == std::string::npos) continue;  // a file of its own folder, or a library's
      const std::string first = target.substr(0, slash);
      if (gameFolders.count(first)) {
        out.push_back(where + "includes game code \"" + target + "\"");
        continue;
      }
      if (first != "platform") continue;  // a library's header
      const auto second = target.find('/', slash + 1);
      if (second == std::string::npos) continue;
      // For "platform/core/log.h" the slashes are at 8 and 13, so this takes 4 characters from 9:
      // "core".
      const std::string to = target.substr(slash + 1, second - slash - 1);
      // A folder may include itself. One without a layer was reported once above, so its includes
      // are not compared.
      if (to == folder || own < 0) continue;
      const int theirs = order.layerOf(to);
      if (theirs < 0) continue;  // reported above as a folder the order does not name
      if (theirs == own)
        out.push_back(where + folder + "/ includes " + to + "/, of its own layer");
      else if (theirs > own)
        out.push_back(where + folder + "/ includes " + to + "/, which stands above it");
    }
  }
  return out;
}

std::vector<std::string> checkGameCode(const fs::path& srcRoot) {
  std::vector<std::string> out;
  // The character before the call must not be part of a name, a '.', a '>' or a ':', which leaves
  // out `x.engine()` and `p->engine()`. Group 2 holds the call without that character.
  const std::regex global(R"((^|[^\w.>:])(engine\(\)|Engine::instance\(\)))");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(srcRoot)) {
    const std::string folder = e.path().filename().string();
    if (!e.is_directory() || folder == "platform" || folder == "app") continue;
    for (const auto& f : fs::recursive_directory_iterator(e.path()))
      if (f.is_regular_file() && isSource(f.path())) files.push_back(f.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string name = "src/" + fs::relative(file, srcRoot).generic_string();
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      // Cuts the line at the first "//", so a call in the comment does not count while code before
      // it is still searched.
      if (const auto comment = line.find("//"); comment != std::string::npos) line.resize(comment);
      std::smatch m;
      if (std::regex_search(line, m, global))
        out.push_back(name + ":" + std::to_string(number) + ": calls the global " + m[2].str() +
                      " (use context() or scene().assets())");
    }
  }
  return out;
}

}  // namespace racer::test
