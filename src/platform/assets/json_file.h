#pragma once
// Reading JSON files with messages that name the file and the place in it.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace racer {

/// Parses a whole file. Errors: "<file>: cannot open", "<file>: line L, column C: <what>".
Result<nlohmann::json> readJsonFile(const std::filesystem::path& file);
/// Writes `value` with two-space indentation (atomically: a temporary file then a rename).
Status writeJsonFile(const std::filesystem::path& file, const nlohmann::json& value);

/// "string", "number", "object", ... for messages.
std::string jsonTypeName(const nlohmann::json& value);

}  // namespace racer
