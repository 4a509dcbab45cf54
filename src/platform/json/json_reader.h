#pragma once
// JsonReader: fills authored fields from JSON. Components and records declare
//   template <class V> void reflect(V& v) { v("readyTime", readyTime); v("spawnPoints", spawnPoints); }
// and the same function serves reading (JsonReader) and writing (JsonWriter).
//
// Supported field types: bool, integers, float, double, std::string, enums
// (number, or name with RACER_ENUM_NAMES), Vec2/Vec3/Vec4 ([x, y, ...]),
// Quat ([pitch, yaw, roll] degrees, or [x, y, z, w]), Color ([r, g, b] or
// [r, g, b, a]), Rect ([x, y, w, h]), std::vector and std::array of those,
// records with reflect (JSON objects) and nlohmann::json (kept as is).
// Types of the layers above read themselves through JsonField<T>: references
// between objects (platform/scene/ref_fields.h) and asset names
// (platform/assets/asset_fields.h); platform/scene/reflect.h brings in both.
//
// Errors are collected with the file name and the JSON pointer of the value;
// unknown keys are errors too, so a misspelt field never passes silently.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/enum_names.h"
#include "platform/json/json_file.h"
#include "platform/math/color.h"
#include "platform/math/quat.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/math/vec4.h"

namespace racer {

class JsonReader;

/// Where a value sits in the document being read, as a JSON pointer ("/objects/2/name"). It is
/// a chain of (parent, step) living on the stack while the value is read; the text is put
/// together only when an error names the place, so reading a field costs no string.
class JsonPath {
 public:
  /// The document root (written "").
  JsonPath() = default;
  /// A root given as text, e.g. "/object" in a template file. `text` must outlive the path.
  explicit JsonPath(std::string_view text) : step_(text) {}
  /// Member `key` of the value at `parent`. `key` must outlive the path.
  JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), step_(key) {}
  /// Element `index` of the array at `parent`.
  JsonPath(const JsonPath& parent, size_t index)
      : parent_(&parent), index_(index), isIndex_(true) {}

  /// The pointer as text: each step after the root is "/" and the key or index.
  std::string str() const {
    std::string out;
    appendTo(out);
    return out;
  }
  void appendTo(std::string& out) const {
    if (parent_) {
      parent_->appendTo(out);
      out += '/';
    }
    if (isIndex_)
      out += std::to_string(index_);
    else
      out += step_;
  }

 private:
  const JsonPath* parent_ = nullptr;
  std::string_view step_;
  size_t index_ = 0;
  bool isIndex_ = false;
};

/// Shared state of one read of a document: where it came from and the errors found. The layers
/// above extend it with what their fields need (AssetReadContext: the asset database;
/// SceneReadContext: the file's objects by id, for references).
struct ReadContext {
  virtual ~ReadContext() = default;

  std::string file;
  std::vector<std::string> errors;
  /// Set for in-process copies: errors are labelled "copy of '<name>'" instead of `file`
  /// (so a copy never builds a label it does not need).
  const std::string* copyOf = nullptr;

  void error(const std::string& pointer, const std::string& message) {
    errors.push_back(label() + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
  }
  void error(const JsonPath& pointer, const std::string& message) { error(pointer.str(), message); }
  /// An asset this file uses failed to load: reported at its first use only, so a broken
  /// template used a thousand times is one message, not a thousand.
  void assetError(const JsonPath& pointer, const std::string& message) {
    for (const auto& m : failedAssets)
      if (m == message) return;
    failedAssets.push_back(message);
    error(pointer, message);
  }
  std::vector<std::string> failedAssets;  ///< messages already given by assetError
  bool ok() const { return errors.empty(); }
  /// What errors name as the file.
  std::string label() const { return copyOf ? "copy of '" + *copyOf + "'" : file; }
  /// All errors joined by newlines.
  std::string message() const;
};

/// How a field type of another layer is read and written. Specialise with
///   static void read(JsonReader& reader, const nlohmann::json& value, T& out, const JsonPath& at);
///   static nlohmann::json write(JsonWriter& writer, const T& value);
/// in a header that every file using the type includes.
template <class T>
struct JsonField {};

template <class T>
concept ReadsAsJsonField =
    requires(JsonReader& r, const nlohmann::json& v, T& out, const JsonPath& at) {
      JsonField<T>::read(r, v, out, at);
    };

class JsonReader {
 public:
  JsonReader(const nlohmann::json& value, std::string pointer, ReadContext& context)
      : value_(value), base_(std::move(pointer)), root_(base_), path_(root_), ctx_(context) {}
  /// Reads the value at `path` (which must outlive the reader).
  JsonReader(const nlohmann::json& value, const JsonPath& path, ReadContext& context)
      : value_(value), path_(path), ctx_(context) {}
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  const nlohmann::json& json() const { return value_; }
  std::string pointer() const { return path_.str(); }
  const JsonPath& path() const { return path_; }
  ReadContext& context() { return ctx_; }

  /// Reads field `name` if present; an absent key leaves the field as it is. `name` must stay
  /// valid until finish() (fields are named by literals).
  template <class T>
  JsonReader& operator()(const char* name, T& field) {
    visit(name);
    if (!value_.is_object()) return *this;
    auto it = value_.find(name);
    if (it == value_.end()) return *this;
    readAt(*it, field, JsonPath(path_, name));
    return *this;
  }
  /// Keys the caller handles itself (not reported as unknown).
  void ignore(const char* name) { visit(name); }
  /// Reports every key that no field claimed.
  void finish();

  /// Reads `v` (at `ptr`) into `out`. Field types of other modules may specialise it.
  template <class T>
  void read(const nlohmann::json& v, T& out, const std::string& ptr);
  /// The same, with the place kept as a path.
  template <class T>
  void readAt(const nlohmann::json& v, T& out, const JsonPath& ptr);

 private:
  template <class T>
  bool readNumbers(const nlohmann::json& v, const JsonPath& ptr, size_t minCount, size_t maxCount,
                   T* out, size_t& count);
  void visit(std::string_view name) {
    if (visitedCount_ < visited_.size())
      visited_[visitedCount_++] = name;
    else
      moreVisited_.push_back(name);
  }
  bool visited(std::string_view key) const;

  const nlohmann::json& value_;
  std::string base_;  // the root's text when the reader was given one
  JsonPath root_;
  const JsonPath& path_;
  ReadContext& ctx_;
  // Claimed keys: most records have few fields, so they fit without allocating.
  std::array<std::string_view, 24> visited_;
  size_t visitedCount_ = 0;
  std::vector<std::string_view> moreVisited_;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
concept Reflectable = requires(T& t, JsonReader& r) { t.reflect(r); };
/// Field types JsonReader::readAt knows itself; others need a specialisation of read.
template <class T>
concept ReadsNatively = std::is_integral_v<T> || std::is_floating_point_v<T> || std::is_enum_v<T> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
    std::is_same_v<T, Vec4> || std::is_same_v<T, Rect> || std::is_same_v<T, Color> ||
    std::is_same_v<T, Quat> || std::is_same_v<T, nlohmann::json> || IsVector<T>::value ||
    IsStdArray<T>::value || ReadsAsJsonField<T> || Reflectable<T>;
}  // namespace detail

template <class T>
bool JsonReader::readNumbers(const nlohmann::json& v, const JsonPath& ptr, size_t minCount,
                             size_t maxCount, T* out, size_t& count) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
    ctx_.error(ptr, "expected an array of " + std::to_string(minCount) +
                        (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) +
                        " numbers, found " + jsonTypeName(v) +
                        (v.is_array() ? " of " + std::to_string(v.size()) : ""));
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) {
      ctx_.error(JsonPath(ptr, i), "expected a number, found " + jsonTypeName(v[i]));
      return false;
    }
    out[i] = v[i].get<T>();
  }
  count = v.size();
  return true;
}

template <class T>
void JsonReader::read(const nlohmann::json& v, T& out, const std::string& ptr) {
  static_assert(detail::ReadsNatively<T>, "this field type cannot be read from JSON");
  readAt(v, out, JsonPath(ptr));
}

template <class T>
void JsonReader::readAt(const nlohmann::json& v, T& out, const JsonPath& ptr) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) return ctx_.error(ptr, "expected true or false, found " + jsonTypeName(v));
    out = v.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!v.is_number_integer() &&
        !(v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()))
      return ctx_.error(ptr, "expected a whole number, found " + jsonTypeName(v));
    double d = v.get<double>();
    if (d < double(std::numeric_limits<T>::min()) || d > double(std::numeric_limits<T>::max()))
      return ctx_.error(ptr, "the number " + v.dump() + " is out of range");
    out = static_cast<T>(v.get<long long>());
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) return ctx_.error(ptr, "expected a number, found " + jsonTypeName(v));
    out = static_cast<T>(v.get<double>());
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return ctx_.error(ptr, "expected a string, found " + jsonTypeName(v));
    out = v.get_ref<const std::string&>();
  } else if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    if constexpr (NamedEnum<T>) {
      if (v.is_string()) {
        auto names = racerEnumNames(static_cast<T*>(nullptr));
        const std::string& s = v.get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i) {
          if (names[i] == s) {
            out = static_cast<T>(i);
            return;
          }
        }
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        return ctx_.error(ptr, "unknown value \"" + s + "\" (expected one of " + list + ")");
      }
    }
    if (!v.is_number_integer())
      return ctx_.error(ptr, "expected a name or number, found " + jsonTypeName(v));
    out = static_cast<T>(static_cast<U>(v.get<long long>()));
  } else if constexpr (std::is_same_v<T, Vec2>) {
    float f[2];
    size_t n;
    if (readNumbers(v, ptr, 2, 2, f, n)) out = Vec2{f[0], f[1]};
  } else if constexpr (std::is_same_v<T, Vec3>) {
    float f[3];
    size_t n;
    if (readNumbers(v, ptr, 3, 3, f, n)) out = Vec3{f[0], f[1], f[2]};
  } else if constexpr (std::is_same_v<T, Vec4>) {
    float f[4];
    size_t n;
    if (readNumbers(v, ptr, 4, 4, f, n)) out = Vec4{f[0], f[1], f[2], f[3]};
  } else if constexpr (std::is_same_v<T, Rect>) {
    float f[4];
    size_t n;
    if (readNumbers(v, ptr, 4, 4, f, n)) out = Rect{f[0], f[1], f[2], f[3]};
  } else if constexpr (std::is_same_v<T, Color>) {
    float f[4] = {0, 0, 0, 1};
    size_t n;
    if (readNumbers(v, ptr, 3, 4, f, n)) out = Color{f[0], f[1], f[2], f[3]};
  } else if constexpr (std::is_same_v<T, Quat>) {
    float f[4];
    size_t n;
    if (readNumbers(v, ptr, 3, 4, f, n))
      out = n == 3 ? Quat::euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    out = v;
  } else if constexpr (detail::IsVector<T>::value) {
    if (!v.is_array()) return ctx_.error(ptr, "expected an array, found " + jsonTypeName(v));
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) readAt(v[i], out[i], JsonPath(ptr, i));
  } else if constexpr (detail::IsStdArray<T>::value) {
    if (!v.is_array() || v.size() > out.size())
      return ctx_.error(ptr, "expected an array of at most " + std::to_string(out.size()) +
                                 " entries, found " + jsonTypeName(v));
    for (size_t i = 0; i < v.size(); ++i) readAt(v[i], out[i], JsonPath(ptr, i));
  } else if constexpr (ReadsAsJsonField<T>) {
    JsonField<T>::read(*this, v, out, ptr);
  } else if constexpr (detail::Reflectable<T>) {
    if (!v.is_object()) return ctx_.error(ptr, "expected an object, found " + jsonTypeName(v));
    JsonReader nested(v, ptr, ctx_);
    out.reflect(nested);
    nested.finish();
  } else {
    read(v, out, ptr.str());  // a type with its own read (e.g. BoolFlag)
  }
}

}  // namespace racer
