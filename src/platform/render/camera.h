#pragma once
// Camera: a view into the scene from its object's pose (looking along +Z, +Y up).
//
// Scene file: {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3,
//              "farClipPlane": 1000, "clearFlags": "Skybox", "backgroundColor": [r, g, b],
//              "depth": 0, "viewport": [x, y, w, h], "targetTexture": "",
//              "minimumPixelSize": 0}
// Cameras draw in order of depth (lowest first), each into its viewport (fractions of the
// window, origin bottom-left). The aspect ratio follows the viewport's pixels; the renderer
// sets it every frame.
//
// A camera with a targetTexture (a render texture asset, see texture.h) draws into that
// texture instead of the window, before the window's cameras, and only while the quality
// level lets texture cameras run (RenderSettings::textureCameras). A UI image or a material
// naming the same texture shows the picture. Such a camera is never the main camera.
//
// Mirrored and other special cameras: around this camera's drawing the renderer calls the
// onPreCull / onPreRender / onPostRender moments of the enabled behaviours on the camera's
// object, then the callbacks added here; setProjectionOverride / setWorldToCameraOverride
// replace the matrices derived from the settings until reset; setInvertCulling takes the
// other winding as front (a mirrored projection reverses the winding).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/enum_names.h"
#include "platform/math/color.h"
#include "platform/math/mat4.h"
#include "platform/math/rect.h"
#include "platform/scene/behaviour.h"

namespace racer {

class Scene;

enum class CameraClearFlags { Skybox, SolidColor, DepthOnly, Nothing };
RACER_ENUM_NAMES(CameraClearFlags, "Skybox", "SolidColor", "DepthOnly", "Nothing")

class Camera : public Behaviour {
 public:
  using Callback = std::function<void(Camera&)>;

  float fieldOfView = 60.0f;      ///< full vertical field of view (degrees, 1..179)
  float nearClipPlane = 0.3f;     ///< distance of the near plane (m, > 0)
  float farClipPlane = 1000.0f;   ///< distance of the far plane (m, > near)
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  ///< SolidColor clear colour (linear)
  float depth = 0.0f;             ///< drawing order: lower first, higher on top
  Rect viewport{0, 0, 1, 1};      ///< part of the window or texture (fractions 0..1, origin bottom-left)
  std::string targetTexture;      ///< render texture asset drawn into; empty: the window
  /// Meshes whose bounds would span fewer pixels than this on the camera's picture are left
  /// out (px, >= 0; 0 draws everything): a small mirror need not draw distant detail.
  float minimumPixelSize = 0.0f;

  /// Width / height of the viewport in pixels as last drawn (16:9 before the first frame).
  float aspect() const { return aspect_; }
  void setAspect(float aspect) { aspect_ = aspect > 0 ? aspect : aspect_; }

  /// World to view space (+Z forward), from the object's world position and rotation
  /// (scale ignored), unless overridden.
  Mat4 worldToCameraMatrix() const;
  /// View space to clip space from fieldOfView, aspect and clip planes, unless overridden.
  Mat4 projectionMatrix() const;
  /// The projection derived from the settings, ignoring any override.
  Mat4 derivedProjectionMatrix() const;
  Mat4 derivedWorldToCameraMatrix() const;
  void setProjectionOverride(const Mat4& projection) { projectionOverride_ = projection; }
  void resetProjectionMatrix() { projectionOverride_.reset(); }
  void setWorldToCameraOverride(const Mat4& view) { viewOverride_ = view; }
  void resetWorldToCameraMatrix() { viewOverride_.reset(); }

  /// While this camera renders, the other winding counts as front (a mirrored projection
  /// turns every triangle over): back faces are still culled and front faces lit as such.
  void setInvertCulling(bool invert) { invertCulling_ = invert; }
  bool invertCulling() const { return invertCulling_; }

  /// A world point in viewport coordinates: x, y in 0..1 across the viewport (origin
  /// bottom-left), z the distance along the view (m; negative behind the camera).
  Vec3 worldToViewportPoint(const Vec3& world) const;

  // Callbacks around this camera's drawing; each returns an id for removeCallback.
  int addPreCullCallback(Callback cb) { return add(preCull_, std::move(cb)); }
  int addPreRenderCallback(Callback cb) { return add(preRender_, std::move(cb)); }
  int addPostRenderCallback(Callback cb) { return add(postRender_, std::move(cb)); }
  void removeCallback(int id);
  /// Called by the renderer: the moment of every enabled behaviour on this object, then the
  /// callbacks (each call guarded: a failure is logged, not thrown).
  void firePreCull();
  void firePreRender();
  void firePostRender();

  /// The scene's main camera: the first enabled window camera (no targetTexture) on an active
  /// object tagged "MainCamera", else the enabled window camera with the lowest depth; null
  /// when none.
  static Camera* main(Scene& scene);
  static Camera* main();

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("fieldOfView", fieldOfView)("nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane)(
        "clearFlags", clearFlags)("backgroundColor", backgroundColor)("depth", depth)(
        "viewport", viewport)("targetTexture", targetTexture)("minimumPixelSize", minimumPixelSize);
  }
  RACER_REFLECT()

 private:
  struct Entry {
    int id;
    Callback fn;
  };
  int add(std::vector<Entry>& list, Callback cb);
  void fire(std::vector<Entry>& list, void (Behaviour::*moment)(), const char* what);

  float aspect_ = 16.0f / 9.0f;
  std::optional<Mat4> projectionOverride_;
  std::optional<Mat4> viewOverride_;
  bool invertCulling_ = false;
  std::vector<Entry> preCull_, preRender_, postRender_;
  int nextId_ = 1;
};

}  // namespace racer
