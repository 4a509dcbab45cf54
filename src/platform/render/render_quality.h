#pragma once
// RenderQuality: what the renderer draws at the current graphics quality level.
// It follows the engine's QualitySettings (when that module exists) through its change
// listener; it needs no window, so tests can check it headless.
//
//   level     resolution scale  shadows (map size, edges)  MSAA  reflections  scenery  texture cameras
//   Low       0.75              off                         off   sky only     sparse   off
//   Medium    1                 on (1024, hard)             off   sky only     all      on
//   High      1                 on (2048, soft)             4x    mirrored     dense    on
// Sky reflections (the environment's sky on glossy paint and water) are drawn at every level;
// High adds mirror images in surfaces that carry a PlanarReflection. The scenery detail is read
// by DetailLevel components, which show their objects from a given detail up. Texture cameras
// are the cameras that draw into render textures (a rear-view mirror).
// Levels are matched by name; other names take the preset at the same relative position
// (lowest = Low, highest = High). MSAA changes only when expensive changes are allowed
// (QualitySettings says so per change), the rest at once.
#include <memory>
#include <string_view>

namespace racer {

class Engine;
class SceneContext;
class QualitySettings;

struct RenderSettings {
  float resolutionScale = 1.0f;  ///< 3-D scene pixels per window pixel (0.25..1)
  bool shadows = true;           ///< the sun casts shadows
  int shadowMapSize = 1024;      ///< shadow map side (texels, power of two, 256..4096)
  int msaaSamples = 0;           ///< multisampling of the 3-D scene (0, 2, 4 or 8)
  bool softShadows = false;      ///< wider shadow filter (softer edges, more samples)
  bool planarReflections = false;  ///< mirror images in PlanarReflection surfaces
  int detail = 1;                ///< scenery detail: 0 sparse, 1 all, 2 dense
  bool textureCameras = true;    ///< cameras that draw into render textures (mirrors) run
  bool operator==(const RenderSettings&) const = default;
};

class RenderQuality {
 public:
  RenderQuality();
  ~RenderQuality();
  RenderQuality(const RenderQuality&) = delete;
  RenderQuality& operator=(const RenderQuality&) = delete;

  /// The preset of a named level ("Low", "Medium", "High"); other names: by position.
  static RenderSettings preset(std::string_view name, int index, int levelCount);
  /// What the current quality level draws, also headless (the renderer's settings when it
  /// runs, else the preset of the QualitySettings level; Medium without either). Takes the
  /// engine or a component's context(), which is the engine that runs its scene.
  static RenderSettings current(const SceneContext& program);

  /// The level a first run starts at on a machine whose lit full-window pass takes `passMs`
  /// (Renderer::measureLitPassCost): the highest level whose frame, estimated from its
  /// preset's cost in such passes, fits 60 frames a second; the lowest when none does or the
  /// measurement failed (`passMs` < 0).
  static int firstRunLevel(double passMs, const QualitySettings& quality);
  /// What a frame at `settings` costs, in lit full-window passes (estimate).
  static double framePasses(const RenderSettings& settings);

  /// Subscribes to `quality` and applies its current level (expensive changes included).
  void attach(QualitySettings& quality);
  /// Finds the engine's QualitySettings module and attaches (no-op when it has none or when
  /// already attached). Returns true when attached.
  bool attachTo(Engine& engine);
  /// Unsubscribes (only while the QualitySettings module still exists).
  void detach();
  bool attached() const { return quality_ != nullptr; }

  /// Applies level `index` named `name` of `levelCount`.
  void apply(std::string_view name, int index, int levelCount, bool applyExpensiveChanges);

  const RenderSettings& settings() const { return settings_; }
  /// Grows on every change of settings().
  int version() const { return version_; }

 private:
  std::shared_ptr<RenderQuality*> alive_;  // the listener's way to tell this object is gone
  QualitySettings* quality_ = nullptr;
  int listenerId_ = 0;
  RenderSettings settings_;
  int version_ = 0;
};

}  // namespace racer
