#include "platform/assets/asset_path.h"

#include <string>

namespace racer {

bool isSafeAssetName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  if (name.front() == '/' || name.back() == '/') return false;
  size_t start = 0;
  // For "cars/sport" the parts span 0 to 4 and 5 to 10; start then becomes 11, past the size of
  // 10, which ends the loop.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (part.front() == '.') return false;  // no hidden files, no "..."
    start = end + 1;
  }
  for (char c : name) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
    // characters without this cast.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '\\' || c == ':' || u == 0x7f) return false;
  }
  return true;
}

Result<std::filesystem::path> assetPath(const std::filesystem::path& root, std::string_view folder,
                                        std::string_view name, std::string_view extension) {
  if (!isSafeAssetName(name)) {
    return Result<std::filesystem::path>::failure(
        "'" + std::string(name) + "' is not a valid asset name (names are relative, without "
        "'..', leading dots, backslashes or control characters)");
  }
  std::filesystem::path p = root / std::string(folder) / (std::string(name) + std::string(extension));
  // Belt and braces: the normalised path must still lie under root/folder.
  auto base = (root / std::string(folder)).lexically_normal();
  auto norm = p.lexically_normal();
  auto rel = norm.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") {
    return Result<std::filesystem::path>::failure("'" + std::string(name) + "' leaves the asset folder");
  }
  // A symbolic link below the folder may still point elsewhere: what the name finally resolves
  // to must lie inside the folder as resolved itself (the root or a kind's folder may be a link,
  // as test roots that borrow the game's folders are).
  std::error_code ec;
  const auto realRoot = std::filesystem::weakly_canonical(base, ec);
  const auto real = ec ? std::filesystem::path() : std::filesystem::weakly_canonical(norm, ec);
  if (!ec) {
    const auto inside = real.lexically_relative(realRoot);
    if (inside.empty() || *inside.begin() == "..")
      return Result<std::filesystem::path>::failure(
          "'" + std::string(name) + "' leads outside the asset folder (a link to " +
          real.string() + ")");
  }
  return norm;
}

}  // namespace racer
