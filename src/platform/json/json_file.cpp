#include "platform/json/json_file.h"

#include <fstream>
#include <sstream>

namespace racer {

std::string jsonTypeName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

namespace {

// The line and column of byte `offset`, as the parser's messages give them.
std::string placeOf(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the nesting first goes deeper than kMaxJsonDepth, or npos. Brackets inside strings do
// not count; the text need not be valid JSON (the parser reports that).
size_t tooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

Result<nlohmann::json> parseJsonText(std::string_view text, const std::string& label) {
  if (size_t at = tooDeepAt(text); at != std::string_view::npos)
    return Result<nlohmann::json>::failure(label + ": " + placeOf(text, at) +
                                           ": arrays and objects nest deeper than " +
                                           std::to_string(kMaxJsonDepth) + " levels");
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's message already names the line and column: "parse error at line 1, column 28: ..."
    std::string what = e.what();
    auto pos = what.find("parse error");
    if (pos != std::string::npos) what = what.substr(pos);
    return Result<nlohmann::json>::failure(label + ": " + what);
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double ("1e400") is refused with another kind of error.
    std::string what = e.what();
    auto pos = what.find("] ");
    if (pos != std::string::npos) what = what.substr(pos + 2);
    return Result<nlohmann::json>::failure(label + ": " + what);
  }
}

Result<nlohmann::json> readJsonFile(const std::filesystem::path& file) {
  using R = Result<nlohmann::json>;
  // Checked before opening: a FIFO or a device would block the read, a huge file exhaust memory.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return R::failure(file.string() + ": cannot open the file");
  if (!std::filesystem::is_regular_file(status)) return R::failure(file.string() + ": is not a regular file");
  const uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (!ec && bytes > kMaxJsonFileBytes)
    return R::failure(file.string() + ": the file is " + std::to_string(bytes >> 20) +
                      " MB; asset files may be at most " + std::to_string(kMaxJsonFileBytes >> 20) +
                      " MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) return R::failure(file.string() + ": cannot open the file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  return parseJsonText(buffer.str(), file.string());
}

std::string jsonFileText(const nlohmann::json& value) { return value.dump(2) + "\n"; }

Status writeJsonFile(const std::filesystem::path& file, const nlohmann::json& value) {
  auto tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Status::error(tmp.string() + ": cannot write the file");
    out << jsonFileText(value);
    if (!out) return Status::error(tmp.string() + ": write failed");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) return Status::error(file.string() + ": cannot replace the file: " + ec.message());
  return Status::ok();
}

}  // namespace racer
