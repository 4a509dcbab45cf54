#pragma once
// Turning asset names into file paths. Names come from scene files, the
// command line and automation scripts, so a name can never leave the asset
// folder: no absolute paths, no "..", no empty parts, no backslashes or NULs.
#include <filesystem>
#include <string_view>

#include "platform/core/result.h"

namespace racer {

/// `root/folder/name + extension`, or an error naming what is wrong with `name`. Symbolic links
/// are followed: a name whose file (or nearest existing folder) resolves outside `root/folder`
/// (itself resolved) is refused.
/// Names may contain single forward slashes for sub-folders ("cars/sport").
Result<std::filesystem::path> assetPath(const std::filesystem::path& root, std::string_view folder,
                                        std::string_view name, std::string_view extension);

/// True when `name` is acceptable as an asset name (see assetPath).
bool isSafeAssetName(std::string_view name);

}  // namespace racer
