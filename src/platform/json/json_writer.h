#pragma once
// JsonWriter: the counterpart of JsonReader, driven by the same reflect().
// Used to write scene files back (the checkpoint tool) and to copy objects:
// a copy is written and read back, with references to objects inside the
// copied hierarchy remapped to the new objects and references to anything
// outside kept as they were. Field types of the layers above write themselves
// through JsonField<T>::write (see json_reader.h).
#include <array>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/handle.h"
#include "platform/json/enum_names.h"
#include "platform/json/json_reader.h"
#include "platform/math/color.h"
#include "platform/math/quat.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/math/vec4.h"

namespace racer {

struct WriteContext {
  /// Objects written in this document and their file ids, sorted by handle.
  std::vector<std::pair<Handle, int>> localIds;
  /// In-process copies may keep references to objects outside the document as raw handles;
  /// files on disk may not (such references are written as null).
  bool allowExternalHandles = false;
  /// Copies keep rotations exactly ([x, y, z, w]); files get readable Euler angles.
  bool exactRotations = false;
  /// Copies leave out a position or rotation that a new object has already (same bits).
  bool omitDefaultPose = false;

  /// Gives the object `handle` file id `id` (each object once).
  void addLocal(Handle handle, int id);
  /// The file id of `handle`, or -1 when it is not in the document.
  int localId(Handle handle) const;
};

class JsonWriter;

template <class T>
concept WritesAsJsonField = requires(JsonWriter& w, const T& v) {
  { JsonField<T>::write(w, v) } -> std::convertible_to<nlohmann::json>;
};

class JsonWriter {
 public:
  JsonWriter(nlohmann::json& out, WriteContext& context) : out_(out), ctx_(context) {
    if (!out_.is_object()) out_ = nlohmann::json::object();
  }

  template <class T>
  JsonWriter& operator()(const char* name, const T& field) {
    out_[name] = write(field);
    return *this;
  }
  void ignore(const char*) {}
  WriteContext& context() { return ctx_; }

  template <class T>
  nlohmann::json write(const T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string>) {
      return v;
    } else if constexpr (std::is_floating_point_v<T>) {
      return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(v > 0 ? 3.4028234663852886e38 : -3.4028234663852886e38);
    } else if constexpr (std::is_enum_v<T>) {
      if constexpr (NamedEnum<T>) {
        auto names = racerEnumNames(static_cast<T*>(nullptr));
        auto i = static_cast<size_t>(v);
        if (i < names.size()) return std::string(names[i]);
      }
      return static_cast<long long>(v);
    } else if constexpr (std::is_same_v<T, Vec2>) {
      return {v.x, v.y};
    } else if constexpr (std::is_same_v<T, Vec3>) {
      return {v.x, v.y, v.z};
    } else if constexpr (std::is_same_v<T, Vec4>) {
      return {v.x, v.y, v.z, v.w};
    } else if constexpr (std::is_same_v<T, Rect>) {
      return {v.x, v.y, v.width, v.height};
    } else if constexpr (std::is_same_v<T, Color>) {
      return {v.r, v.g, v.b, v.a};
    } else if constexpr (std::is_same_v<T, Quat>) {
      if (ctx_.exactRotations) return {v.x, v.y, v.z, v.w};
      Vec3 e = v.eulerAngles();
      auto tidy = [](float a) {
        float r = std::round(a * 10000.0f) / 10000.0f;
        return r >= 360.0f ? r - 360.0f : r;
      };
      return {tidy(e.x), tidy(e.y), tidy(e.z)};
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
      return v;
    } else if constexpr (detail::IsVector<T>::value || detail::IsStdArray<T>::value) {
      nlohmann::json a = nlohmann::json::array();
      for (const auto& e : v) a.push_back(write(e));
      return a;
    } else if constexpr (WritesAsJsonField<T>) {
      return JsonField<T>::write(*this, v);
    } else if constexpr (detail::Reflectable<T>) {
      nlohmann::json o = nlohmann::json::object();
      JsonWriter nested(o, ctx_);
      const_cast<T&>(v).reflect(nested);
      return o;
    } else {
      static_assert(sizeof(T) == 0, "this field type cannot be written to JSON");
    }
  }

 private:
  nlohmann::json& out_;
  WriteContext& ctx_;
};

}  // namespace racer
