#pragma once
// Renderer: draws the active scene into the window every frame (windowed runs only; the
// standard modules add it when the engine is not headless).
//
// Per frame (the engine's render hook, then its end of frame):
//   1. the sun's shadow map, fitted to the main camera's view (quality level permitting);
//   2. every enabled camera in order of depth, into its viewport: onPreCull, clear,
//      onPreRender, opaque meshes (culled to the view, near to far so that hidden pixels are
//      not shaded), the sky behind them, trails, transparent meshes (far to near), particles,
//      onPostRender. The lit shader is compiled per shadow filter (none, four taps, soft),
//      and each frame uses the one its quality level shows;
//   3. the picture is scaled / resolved onto the window (quality level's resolution scale
//      and MSAA), then the GUI pass draws with ImGui on top;
//   4. at the end of the frame: the UI widgets (Canvas trees of Images and Texts) and the
//      ImGui frame are drawn, a requested screenshot is read back, the frame is shown.
// Materials by shader name: "standard" (lit, opaque; alpha ignored), "transparent" or
// "glass" (lit, alpha blended), "unlit" (colour and texture only), "unlit transparent".
// Colours set on a material at run time show on the next frame. Authored colours (materials,
// sky, fog, lights, particles) are display colours, as picked on a colour slider; the shaders
// light with their linear values and map the result back for the screen.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/engine/engine_module.h"
#include "platform/math/mat4.h"
#include "platform/math/rect.h"
#include "platform/render/image.h"
#include "platform/render/render_quality.h"

namespace racer {

class Camera;
class GpuResources;
class GuiBackend;
class FrameTarget;
class Material;
class Mesh;
class MeshRenderer;
class PlanarReflection;
class RenderEnvironment;
class Scene;
class ShaderProgram;
class ShadowMap;
class StreamGeometry;
class UiPainter;
class Window;

class Renderer : public EngineModule {
 public:
  struct Stats {
    int cameras = 0;      ///< cameras drawn
    int drawCalls = 0;    ///< mesh draws (all cameras and the shadow pass)
    int culled = 0;       ///< mesh renderers skipped as outside a view
    size_t triangles = 0; ///< triangles of mesh draws
    int particles = 0;    ///< particle quads drawn
    int trailSegments = 0;
  };

  explicit Renderer(Engine& engine);
  ~Renderer() override;

  /// True when the window exists and the shaders compiled.
  bool ready() const { return ready_; }
  RenderQuality& quality() { return quality_; }
  const RenderSettings& settings() const { return quality_.settings(); }
  const Stats& lastFrameStats() const { return stats_; }

  /// Writes the picture of frame `frame` (Time::frameCount) to `file` as PNG, GUI included;
  /// with quitAfter the engine quits once it is written (exit status 1 if writing failed).
  void requestScreenshot(std::filesystem::path file, uint64_t frame, bool quitAfter);
  /// True while a requested screenshot is still to be written.
  bool screenshotPending() const { return screenshot_.has_value(); }
  /// How the last screenshot went (ok before the first): the message names the file.
  const Status& lastScreenshotStatus() const { return lastScreenshot_; }
  /// The window's current back buffer (rows from the top). Meaningful between the GUI pass
  /// and the end of the frame, or for tests right after render().
  Image readPixels() const;

  /// A quick measurement of this machine's drawing speed: the milliseconds one lit pass over
  /// the whole window (sun, sky light, shadow look-ups) takes, timed over `passes` passes into
  /// an off-screen picture. It shows nothing and leaves the next frame as it would be. Negative
  /// when there is nothing to measure (no window, a minimised one). For picking a first-run
  /// quality level (RenderQuality::firstRunLevel).
  double measureLitPassCost(int passes = 6);

  /// Replaces the built-in widget drawing: called inside the open ImGui frame, just
  /// before it is drawn, with ImGui points per window pixel.
  using WidgetOverlay = std::function<void(Engine&, GpuResources&, float pointsPerPixel)>;
  void setWidgetOverlay(WidgetOverlay overlay) { widgetOverlay_ = std::move(overlay); }

  void render(Engine& engine) override;
  void endFrame(Engine& engine) override;

 private:
  struct Instance;
  struct FrameEnv;
  void drawScene(Scene& scene, int width, int height);
  void collect(Scene& scene);
  void drawShadowMap(const FrameEnv& env);
  /// `area`: the part of the target the camera's viewport fractions refer to (fractions).
  void drawCamera(Camera& camera, Scene& scene, const FrameEnv& env, int width, int height, const Rect& area);
  void drawMeshes(const std::vector<const Instance*>& items, bool transparentPass,
                  const FrameEnv& env);
  /// The PlanarReflection surfaces among the opaque draws in view (none unless the quality
  /// level has planar reflections).
  std::vector<std::pair<const Instance*, PlanarReflection*>> mirrorSurfaces(
      const std::vector<const Instance*>& opaque, Scene& scene);
  /// After the scene (`solid`): the mirror images of what stands near each surface, then the
  /// surfaces over them.
  void drawMirrorImages(const std::vector<const Instance*>& solid,
                        const std::vector<std::pair<const Instance*, PlanarReflection*>>& mirrors,
                        const FrameEnv& env, const Mat4& viewProj);
  void setLightUniforms(ShaderProgram& p, const FrameEnv& env, bool mirrored, float mirrorY);
  void drawTrails(Scene& scene, const Vec3& eye);
  void drawParticles(Scene& scene, const Mat4& view);
  /// Frees every GL object while the context still exists (the window is closing).
  void releaseGl();
  void setCommonUniforms(ShaderProgram& p, const FrameEnv& env, const Mat4& viewProj,
                         const Vec3& eye);

  Engine& engine_;
  Window* window_ = nullptr;
  int closeListener_ = 0;
  bool ready_ = false;
  RenderQuality quality_;
  std::unique_ptr<GuiBackend> gui_;
  std::unique_ptr<UiPainter> uiPainter_;
  WidgetOverlay widgetOverlay_;
  std::unique_ptr<GpuResources> resources_;
  std::unique_ptr<ShadowMap> shadowMap_;
  std::unique_ptr<FrameTarget> target_;
  std::unique_ptr<StreamGeometry> stream_;
  // The lit shader per shadow filter (none, four taps, soft); lit_ is this frame's.
  std::unique_ptr<ShaderProgram> litVariants_[3];
  ShaderProgram* lit_ = nullptr;
  std::unique_ptr<ShaderProgram> depth_, sky_, sprite_;
  std::unique_ptr<Material> defaultMaterial_;
  std::unique_ptr<Mesh> probeQuad_;
  std::unique_ptr<RenderEnvironment> defaultEnvironment_;
  unsigned emptyVao_ = 0;
  std::vector<Instance> instances_;
  Mat4 lightViewProj_ = Mat4::identity();
  bool shadowsThisFrame_ = false;
  Rect viewArea_{0.0f, 0.0f, 1.0f, 1.0f};  // where the window's cameras draw (fractions of the window)
  bool noShadows_ = false;  // drawing mirror images: no shadow look-ups
  unsigned frontFace_ = 0x0900;  // GL_CW; GL_CCW while a camera with inverted culling draws
  float shadowBias_ = 0.0005f;
  Stats stats_;
  bool reportedGlError_ = false;
  std::unordered_set<std::string> missingTextures_;

  struct ScreenshotRequest {
    std::filesystem::path file;
    uint64_t frame = 0;
    bool quitAfter = false;
  };
  std::optional<ScreenshotRequest> screenshot_;
  Status lastScreenshot_ = Status::ok();
};

}  // namespace racer
