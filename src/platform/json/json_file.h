#pragma once
// Reading JSON files with messages that name the file and the place in it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace racer {

/// Arrays and objects may nest this deep. Everything that walks a document (copies, writing,
/// the readers of scenes and templates) recurses once per level, so deeper files are refused
/// before anything walks them. Each level of objects in a scene takes two (the object and its
/// "children"); the shipped assets nest at most 18 levels.
constexpr int kMaxJsonDepth = 256;
/// Asset files larger than this are refused before they are read (bytes).
constexpr uintmax_t kMaxJsonFileBytes = 64u << 20;

/// Parses a whole file. Errors: "<file>: cannot open", "<file>: line L, column C: <what>";
/// a file that is not a regular file, or larger than kMaxJsonFileBytes, is refused unread.
Result<nlohmann::json> readJsonFile(const std::filesystem::path& file);
/// Parses JSON text; `label` starts every error. Refuses nesting deeper than kMaxJsonDepth.
Result<nlohmann::json> parseJsonText(std::string_view text, const std::string& label);
/// Writes `value` with two-space indentation (atomically: a temporary file then a rename).
Status writeJsonFile(const std::filesystem::path& file, const nlohmann::json& value);

/// The text writeJsonFile() puts in a file: two-space indents and a closing newline.
std::string jsonFileText(const nlohmann::json& value);

/// "string", "number", "object", ... for messages.
std::string jsonTypeName(const nlohmann::json& value);

}  // namespace racer
