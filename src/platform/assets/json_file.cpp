/*
 * Reads and writes whole JSON documents, reporting file and parse failures as results that begin
 * with the path concerned.
 */
#include "platform/assets/json_file.h"

#include <fstream>
#include <sstream>

namespace racer {

// Most names carry their article so that they fit straight into a sentence such as "expected a
// string, found an integer".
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

Result<nlohmann::json> readJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result<nlohmann::json>::failure(file.string() + ": cannot open the file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's message already names the line and column: "parse error at line 1, column 28: ..."
    std::string what = e.what();
    // The library puts a bracketed exception id before this phrase; cutting there drops the id,
    // and a message without the phrase is kept whole.
    auto pos = what.find("parse error");
    if (pos != std::string::npos) what = what.substr(pos);
    return Result<nlohmann::json>::failure(file.string() + ": " + what);
  }
}

Status writeJsonFile(const std::filesystem::path& file, const nlohmann::json& value) {
  auto tmp = file;
  // The temporary file sits beside the target, so the rename stays within one folder and the old
  // content remains in place until the new text is written.
  tmp += ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename below moves the
    // file.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Status::error(tmp.string() + ": cannot write the file");
    out << value.dump(2) << '\n';
    if (!out) return Status::error(tmp.string() + ": write failed");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) return Status::error(file.string() + ": cannot replace the file: " + ec.message());
  return Status::ok();
}

}  // namespace racer
