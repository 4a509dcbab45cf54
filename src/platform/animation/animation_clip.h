#pragma once
// AnimationClip: keyframed local poses of the objects below an animated object, with
// events at set times. Loaded from assets/animations/<name>.json (docs/animation.md):
//   {"length": 1.2, "wrap": "once",
//    "curves": [{"path": "Hinge", "property": "rotation", "interpolation": "smooth",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [0, 95, 0]}]}],
//    "events": [{"time": 1.2, "function": "OnOpened"}]}
// A curve animates one property (local position, rotation or scale) of the object at `path`
// below the animated object ("" is that object itself, "a/b" names children by name).
// Each key says how the value goes on to the next key: held (constant), straight (linear)
// or eased through its neighbours (smooth: a cubic whose slope at a key follows the keys on
// either side, level at the first and last key). Rotations are written as Euler angles
// [pitch, yaw, roll] in degrees or as quaternions [x, y, z, w].
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"
#include "platform/core/result.h"
#include "platform/json/enum_names.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/math/vec4.h"
#include "platform/scene/type_registry.h"

namespace racer {

class AssetDatabase;

enum class Interpolation : int32_t { Constant = 0, Linear = 1, Smooth = 2 };
RACER_ENUM_NAMES(Interpolation, "constant", "linear", "smooth")

enum class ClipWrap : int32_t { Once = 0, Loop = 1 };
RACER_ENUM_NAMES(ClipWrap, "once", "loop")

enum class ClipProperty : int32_t { Position = 0, Rotation = 1, Scale = 2 };
RACER_ENUM_NAMES(ClipProperty, "position", "rotation", "scale")

struct ClipKey {
  float time = 0.0f;  ///< seconds from the clip's start (0..length)
  /// Position or scale in x, y, z; a rotation as a unit quaternion (x, y, z, w), each key on
  /// the same side of the sphere as the one before, so interpolation goes the short way.
  Vec4 value;
  Interpolation interpolation = Interpolation::Linear;  ///< from this key to the next
};

struct ClipCurve {
  std::string path;  ///< the animated object below the clip's owner ("" = the owner)
  ClipProperty property = ClipProperty::Position;
  std::vector<ClipKey> keys;  ///< at least one, times strictly rising

  /// The value at `time` (before the first key: the first; after the last: the last).
  Vec3 sampleVector(float time) const;
  Quat sampleRotation(float time) const;
};

struct ClipEvent {
  float time = 0.0f;     ///< seconds from the clip's start (0..length)
  std::string function;  ///< operation called on the behaviours of the clip's owner
  MethodArg argument;    ///< none, or the number or flag it is called with
};

class AnimationClip : public Asset {
 public:
  float length = 1.0f;  ///< seconds (> 0)
  ClipWrap wrap = ClipWrap::Once;
  std::vector<ClipCurve> curves;
  std::vector<ClipEvent> events;  ///< sorted by time

  /// The AssetDatabase loader: assets/animations/<name>.json.
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);
  /// Reads the format above; errors name `fileLabel` and the JSON pointer of the bad value.
  static Result<std::unique_ptr<AnimationClip>> fromJson(const nlohmann::json& document,
                                                         const std::string& fileLabel);
};

}  // namespace racer
