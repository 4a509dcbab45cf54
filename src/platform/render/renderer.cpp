/*
 * Draws a scene into the window with OpenGL, frame by frame, and measures what a lit full-screen
 * pass costs. A frame is two calls: render draws the scene and opens the GUI frame, then endFrame
 * paints the UI, takes a pending screenshot and swaps buffers. Within render, drawScene gathers
 * meshes and lights once, draws the shadow map, and runs drawCamera first for cameras with a
 * target texture, then for those of the window. The passes share members such as instances_, lit_,
 * lightViewProj_ and frontFace_, so their order matters. Most GL state is set by the pass that
 * needs it and put back where a later pass relies on it.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/frame_target.h"
#include "platform/render/gl.h"
#include "platform/render/gpu_resources.h"
#include "platform/render/gui_backend.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_primitives.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/planar_reflection.h"
#include "platform/render/render_environment.h"
#include "platform/render/render_world.h"
#include "platform/render/shader_program.h"
#include "platform/render/shader_sources.h"
#include "platform/render/shadow_map.h"
#include "platform/render/stream_geometry.h"
#include "platform/render/texture.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/window/window.h"

namespace racer {

namespace {

// Lit or unlit decides the shading; the Blend kinds are drawn after the solid ones, without
// writing depth and without casting a shadow.
enum class SurfaceKind { Lit, LitBlend, Unlit, UnlitBlend };

// Sorts a material by words in its shader name, ignoring case: "Unlit/Transparent" gives
// UnlitBlend, and a name with none of the words gives Lit.
SurfaceKind kindOf(const Material& m) {
  std::string s = m.shader();
  // Going through unsigned char matters: tolower is undefined for negative values, which bytes
  // above 127 can be as plain char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const bool blend = s.find("transparent") != std::string::npos || s.find("glass") != std::string::npos ||
                     s.find("fade") != std::string::npos;
  const bool unlit = s.find("unlit") != std::string::npos;
  if (unlit) return blend ? SurfaceKind::UnlitBlend : SurfaceKind::Unlit;
  return blend ? SurfaceKind::LitBlend : SurfaceKind::Lit;
}

bool isBlended(SurfaceKind k) { return k == SurfaceKind::LitBlend || k == SurfaceKind::UnlitBlend; }

// Points x with dot(n, x) + d >= 0 are on the inner side; n has unit length, so the sum is a
// distance.
struct Plane {
  Vec3 n;
  float d;
};

// The six planes of a clip-space frustum (-w..w on every axis), pointing inwards.
void frustumPlanes(const Mat4& m, Plane out[6]) {
  // A point is inside when -w <= x <= w, and likewise for y and z. As x is row 0 times the point
  // and w is row 3 times it, the left limit becomes (r3 + r0) * point >= 0, which is already a
  // plane.
  const Vec4 r0 = m.row(0), r1 = m.row(1), r2 = m.row(2), r3 = m.row(3);
  const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    const Vec3 n{p[i].x, p[i].y, p[i].z};
    // Dividing by the normal's length turns the plane value into a distance in world units, so it
    // can be compared with a radius. A zero length is replaced by 1 to avoid dividing by zero.
    const float len = n.length();
    out[i] = {n / (len > 0 ? len : 1.0f), p[i].w / (len > 0 ? len : 1.0f)};
  }
}

// The test errs towards visible: a sphere near a corner of the frustum can lie outside and still
// pass, which costs a draw but never loses a visible mesh.
bool sphereVisible(const Plane planes[6], const Vec3& c, float r) {
  for (int i = 0; i < 6; ++i)
    if (Vec3::dot(planes[i].n, c) + planes[i].d < -r) return false;
  return true;
}

// Passes the channels on unconverted, unlike linear() below, and drops alpha.
Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Display colour to the linear value the shaders light with.
Vec3 linear(const Color& c) {
  // Negative channels are raised to 0 first, since pow of a negative number with a fractional
  // exponent is NaN. A channel of 0.5 becomes about 0.22, while 0 and 1 stay as they are.
  auto f = [](float v) { return std::pow(std::max(0.0f, v), 2.2f); };
  return {f(c.r), f(c.g), f(c.b)};
}

}  // namespace

// One mesh to draw this frame, with its world matrix and bounding sphere. collect fills the list
// once, and the shadow map and the cameras then read it; drawCamera keeps pointers into it while
// drawing, so the list must not change meanwhile.
struct Renderer::Instance {
  MeshRenderer* renderer;
  const Mesh* mesh;
  Mat4 model;
  // Centre and radius are in world space and enclose the mesh's scaled bounding box.
  Vec3 centre;
  float radius;
  float viewDepth = 0;  // per camera, for sorting transparent draws
  bool opaque = false;   // some sub-mesh is drawn in the opaque pass (and casts a shadow)
  bool blended = false;  // some sub-mesh is drawn in the blended pass
};

// The lighting for one frame, the same for each camera. sunDir is the way the light travels, so a
// sun overhead has a negative y.
struct Renderer::FrameEnv {
  Vec3 sunDir;
  Vec3 sunColor;
  float shadowStrength = 0.85f;
  const RenderEnvironment* env = nullptr;
  // The other lights (no shadows): position with w = 1, or travel direction with w = 0.
  static constexpr int kMaxLights = 4;
  // Only the first lightCount entries of the arrays below are filled in; setLightUniforms reads no
  // further.
  int lightCount = 0;
  Vec4 lightPos[kMaxLights];
  Vec3 lightColor[kMaxLights];
  float lightRange[kMaxLights] = {};
};

// Sets up in stages and returns early if there is no open window or a shader fails to compile.
// ready_ becomes true only at the very end, and the public drawing calls test it first.
Renderer::Renderer(Engine& engine) : engine_(engine) {
  window_ = engine.findModule<Window>();
  if (!window_ || !window_->isOpen()) {
    Log::error("render", "no window to draw into; the renderer is off");
    window_ = nullptr;
    return;
  }
  // When the window closes, the GL objects go with it. Clearing window_ tells the destructor that
  // there is nothing left to release and no listener to remove.
  closeListener_ = window_->addCloseListener([this] {
    releaseGl();
    window_ = nullptr;
  });
  // glGetString may return null, hence the "?" in the log line.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::info("render", std::string("OpenGL ") + (version ? version : "?") + " on " + (device ? device : "?"));

  // The programs must exist before the table below, which takes raw pointers to them.
  for (auto& variant : litVariants_) variant = std::make_unique<ShaderProgram>();
  depth_ = std::make_unique<ShaderProgram>();
  sky_ = std::make_unique<ShaderProgram>();
  sprite_ = std::make_unique<ShaderProgram>();
  // A variant's index is the number given to litFragment: 0 has no shadows, 1 has shadows, 2 has
  // soft ones. drawScene picks by the same index, so the two must stay in step.
  for (auto [program, name, vs, fs] :
       {std::tuple{litVariants_[0].get(), "lit", ShaderSources::litVertex(), ShaderSources::litFragment(0)},
        std::tuple{litVariants_[1].get(), "lit (shadows)", ShaderSources::litVertex(), ShaderSources::litFragment(1)},
        std::tuple{litVariants_[2].get(), "lit (soft shadows)", ShaderSources::litVertex(), ShaderSources::litFragment(2)},
        std::tuple{depth_.get(), "depth", ShaderSources::depthVertex(), ShaderSources::depthFragment()},
        std::tuple{sky_.get(), "sky", ShaderSources::skyVertex(), ShaderSources::skyFragment()},
        std::tuple{sprite_.get(), "sprite", ShaderSources::spriteVertex(), ShaderSources::spriteFragment()}}) {
    if (Status s = program->compile(name, vs, fs); !s) {
      Log::error("render", s.message());
      return;
    }
  }
  // Does not own the program; drawScene points it at the variant that suits the frame.
  lit_ = litVariants_[0].get();
  resources_ = std::make_unique<GpuResources>();
  shadowMap_ = std::make_unique<ShadowMap>();
  target_ = std::make_unique<FrameTarget>();
  stream_ = std::make_unique<StreamGeometry>();
  defaultMaterial_ = std::make_unique<Material>();
  // Light grey, for sub-meshes whose renderer gives them no material.
  defaultMaterial_->setColor({0.7f, 0.7f, 0.7f, 1.0f});
  defaultEnvironment_ = std::make_unique<RenderEnvironment>();
  // The sky is drawn without vertex data, yet core OpenGL still wants a vertex array bound for a
  // draw.
  glGenVertexArrays(1, &emptyVao_);
  gui_ = std::make_unique<GuiBackend>(*window_);
  uiPainter_ = std::make_unique<UiPainter>();
  quality_.attachTo(engine);
  ready_ = true;
}

// A null window_ means that no window was open at the start, or that the close listener has
// already released everything.
Renderer::~Renderer() {
  if (window_) {
    window_->removeCloseListener(closeListener_);
    releaseGl();
  }
}

// Can run after a partly finished constructor or a second time: resetting an empty pointer does
// nothing, and emptyVao_ is set to 0 once deleted. The GL context must still exist.
void Renderer::releaseGl() {
  // Cleared first, so that render, endFrame and readPixels do nothing from here on.
  ready_ = false;
  gui_.reset();
  for (auto& variant : litVariants_) variant.reset();
  lit_ = nullptr;
  depth_.reset();
  sky_.reset();
  sprite_.reset();
  resources_.reset();
  shadowMap_.reset();
  target_.reset();
  stream_.reset();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  emptyVao_ = 0;
}

// Only stores the request, and endFrame carries it out. A second request made before that replaces
// the first.
void Renderer::requestScreenshot(std::filesystem::path file, uint64_t frame, bool quitAfter) {
  screenshot_ = ScreenshotRequest{std::move(file), frame, quitAfter};
}

// Reads the window's back buffer, so it has to run before swapBuffers, after which the buffer's
// contents are undefined. Without a ready renderer the result is an empty image.
Image Renderer::readPixels() const {
  if (!ready_) return {};
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  Image image(w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
#if !RACER_GL_ES
  glReadBuffer(GL_BACK);
#endif
  // Rows are written without padding, to match the image's tightly packed pixels.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels().data());
  // OpenGL starts at the bottom row, the image at the top one.
  image.flipVertically();
  // Drawing leaves arbitrary alpha in the buffer, so each fourth byte is set to 255 to keep the
  // saved picture opaque.
  for (size_t i = 3; i < image.pixels().size(); i += 4) image.pixels()[i] = 255;
  return image;
}

namespace {
// Returns once the GPU has done everything asked of it so far. A browser's WebGL finish()
// returns at once, so there a pixel is read back, which waits for the drawing before it.
void waitForGpu() {
  glFinish();
#if RACER_GL_ES
  uint8_t pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#endif
}
}  // namespace

// Returns the mean milliseconds for shading the whole window once with the shadowed lit shader, or
// -1 when it cannot measure. Eight passes taking 12 ms give 1.5. It draws into the off-screen
// target, so nothing of it shows in the window.
double Renderer::measureLitPassCost(int passes) {
  if (!ready_ || window_->minimized()) return -1.0;
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  if (w <= 0 || h <= 0 || passes <= 0) return -1.0;
  if (!probeQuad_) probeQuad_ = MeshPrimitives::quad();
  // The size is the window's own, with no multisampling, so the result does not depend on the
  // current quality settings.
  target_->ensure(w, h, 0);
  target_->bind();
  shadowMap_->ensure(1024);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);  // every pass shades every pixel
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  FrameEnv env;
  env.env = defaultEnvironment_.get();
  env.sunDir = Vec3{0.35f, -0.8f, 0.45f}.normalized();
  env.sunColor = {1.0f, 0.96f, 0.88f};
  ShaderProgram& p = *litVariants_[1];  // a frame with shadows (four taps)
  setCommonUniforms(p, env, Mat4::identity(), {0, 0, -1});
  setLightUniforms(p, env, false, 0.0f);
  // The quad (1 m, facing -Z) stretched over the whole of clip space.
  p.set("uModel", Mat4::scale({2, 2, 1}));
  p.setMat3("uNormalMatrix", Mat4::identity());
  // Takes the quad's corners from 1 to 0.5 in the light's clip space, so the whole quad lies
  // within the range of the shadow map.
  p.set("uLightViewProj", Mat4::scale({0.5f, 0.5f, 0.5f}));
  p.set("uShadows", 1);
  p.set("uShadowStrength", 0.8f);
  p.set("uShadowTexel", 1.0f / float(shadowMap_->size()));
  p.set("uShadowBias", 0.001f);
  p.set("uColor", Color{0.5f, 0.5f, 0.5f, 1.0f});
  p.set("uEmission", Vec3::zero());
  p.set("uMetallic", 0.3f);
  p.set("uSmoothness", 0.7f);
  p.set("uLit", 1);
  p.set("uBlend", 0);
  p.set("uOpacity", 1.0f);
  p.set("uUvOffset", Vec2{0, 0});
  p.set("uTexture", 0);
  p.set("uShadowMap", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_->texture());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, resources_->whiteTexture());
  const GpuMesh& quad = resources_->mesh(*probeQuad_);
  quad.draw(0, uint32_t(probeQuad_->indices.size()));  // warm up (shader variants, upload)
  // Draw calls are only queued, so the warm-up has to finish before the clock starts.
  waitForGpu();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) quad.draw(0, uint32_t(probeQuad_->indices.size()));
  // Without this wait the clock would stop once the passes were queued, not once they were drawn.
  waitForGpu();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  glBindVertexArray(0);
  target_->release();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ms / double(passes);
}

// Draws the scene and then opens the GUI frame, which endFrame closes. A minimised or empty window
// skips the drawing but still opens the GUI frame, so that the pair stays matched.
void Renderer::render(Engine& engine) {
  if (!ready_) return;
  quality_.attachTo(engine);
  stats_ = {};
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  if (w > 0 && h > 0 && !window_->minimized()) {
    // The window's cameras draw inside the UI's view area (a letterboxed portrait window).
    viewArea_ = {0.0f, 0.0f, 1.0f, 1.0f};
    if (const UiSystem* ui = engine.findModule<UiSystem>()) {
      // The area becomes fractions of the window, so it also holds for a scaled-down target: 480
      // of 1920 pixels is 0.25 at either size. It is used only if the UI was laid out for the
      // present window size; otherwise the cameras get the whole window.
      const Rect a = ui->viewArea();
      if (ui->screenSize() == Vec2{float(w), float(h)})
        viewArea_ = {a.x / float(w), a.y / float(h), a.width / float(w), a.height / float(h)};
    }
    const RenderSettings& s = quality_.settings();
    // The scale is held between a quarter and full size, with at least one pixel a side: 1920 x
    // 1080 at 0.75 is drawn at 1440 x 810.
    const int tw = std::max(1, int(std::lround(float(w) * mathf::clamp(s.resolutionScale, 0.25f, 1.0f))));
    const int th = std::max(1, int(std::lround(float(h) * mathf::clamp(s.resolutionScale, 0.25f, 1.0f))));
    // Drawing straight into the window is possible only at full size and without multisampling, as
    // present does the resizing and resolving.
    const bool offscreen = tw != w || th != h || s.msaaSamples > 0;
    if (offscreen) {
      target_->ensure(tw, th, s.msaaSamples);
      target_->bind();
    } else {
      // drawScene asks target_->active() where to return to after the texture cameras, so the
      // target must not stay active here.
      target_->release();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (engine.hasScene()) {
      drawScene(engine.scene(), offscreen ? tw : w, offscreen ? th : h);
    } else {
      // glClear obeys the scissor box, so one left enabled would leave part of the picture
      // uncleared.
      glDisable(GL_SCISSOR_TEST);
      glViewport(0, 0, offscreen ? tw : w, offscreen ? th : h);
      glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // After this the window itself is bound at full size, so the resolution scale does not touch
    // the UI drawn later.
    if (offscreen) target_->present(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
  }
  // The flag keeps an error that recurs each frame down to one log line. The error may come from
  // any GL call since the last check, not only from this frame's drawing.
  if (GLenum err = glGetError(); err != GL_NO_ERROR && !reportedGlError_) {
    reportedGlError_ = true;
    Log::warning("render", "OpenGL reported error " + std::to_string(err) + " while drawing");
  }
  gui_->beginFrame();
}

// Finishes what render began: UI first, then the screenshot, so that the picture contains the UI,
// and the swap last. A widgetOverlay_, if set, takes the place of the normal UI painter. The last
// argument of both turns pixels into window units: a density of 2 gives 0.5.
void Renderer::endFrame(Engine& engine) {
  if (!ready_) return;
  if (gui_->frameOpen() && widgetOverlay_)
    widgetOverlay_(engine, *resources_, 1.0f / std::max(0.01f, window_->pixelDensity()));
  else if (gui_->frameOpen() && engine.hasScene())
    if (const UiSystem* ui = engine.findModule<UiSystem>())
      uiPainter_->paint(engine.scene(), *ui, *resources_, engine.assets(),
                        1.0f / std::max(0.01f, window_->pixelDensity()));
  gui_->endFrame();
  // With >= a request for a frame that has already passed is taken at the next chance.
  if (screenshot_ && Time::frameCount() >= screenshot_->frame) {
    // Copied and cleared before the work starts, so a failed save is not tried again on the next
    // frame.
    ScreenshotRequest request = *screenshot_;
    screenshot_.reset();
    Image image = readPixels();
    Status s = image.savePng(request.file);
    lastScreenshot_ = s;
    if (s) Log::info("render", "screenshot of frame " + std::to_string(Time::frameCount()) +
                                   " written to " + request.file.string());
    else Log::error("render", s.message());
    // A failed screenshot ends the program with code 1, so a script can notice; otherwise the
    // engine's own exit code is kept.
    if (request.quitAfter) engine.quit(s ? engine.exitCode() : 1);
  }
  window_->swapBuffers();
  resources_->endFrame();
}

// Rebuilds instances_ from the scene's active mesh renderers. Visibility is not tested here,
// because the shadow map and each camera cull against different volumes.
void Renderer::collect(Scene& scene) {
  instances_.clear();
  RenderWorld* world = scene.findSystem<RenderWorld>();
  if (!world) return;
  const int detail = quality_.settings().detail;
  for (MeshRenderer* r : world->renderers()) {
    // A renderer with minimumDetail 2 is left out while the detail setting is 1.
    if (!r->isActiveAndEnabled() || r->minimumDetail > detail) continue;
    const MeshFilter* filter = r->getComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->currentMesh() : nullptr;
    if (!mesh || mesh->indexCount() == 0) continue;
    const Transform& t = r->transform();
    Instance in{r, mesh, t.localToWorldMatrix(), {}, 0};
    const Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
    in.centre = in.model.multiplyPoint3x4((lo + hi) * 0.5f);
    const Vec3 s = t.lossyScale();
    // The largest axis scale keeps the sphere around the mesh under uneven scaling: half a
    // diagonal of 1 at scale (1, 3, 1) gives radius 3. The absolute value is for mirrored objects,
    // whose scale is negative.
    const float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    in.radius = (hi - lo).length() * 0.5f * maxScale;
    // A mesh may mix both kinds (a car body's paint and its windows): each pass draws its own
    // sub-meshes of it.
    const size_t ranges = mesh->subMeshes.empty() ? 1 : mesh->subMeshes.size();
    for (size_t i = 0; i < ranges; ++i) {
      // When materials run short, the last one serves the remaining sub-meshes: two materials on
      // three sub-meshes are used as 0, 1, 1. drawShadowMap and drawMeshes choose in the same way
      // and must keep doing so, or these flags would send a mesh to the wrong pass.
      const Material* m = r->materials.empty() ? nullptr : r->sharedMaterial(std::min(i, r->materials.size() - 1));
      (m && isBlended(kindOf(*m)) ? in.blended : in.opaque) = true;
    }
    instances_.push_back(in);
  }
}

// Draws the whole scene into the framebuffer that render has bound, width x height being its size.
// Lights, camera aspects and the shadow map are settled before the first camera draws, since all
// of them are shared or read from there on.
void Renderer::drawScene(Scene& scene, int width, int height) {
  collect(scene);
  RenderWorld* world = scene.findSystem<RenderWorld>();
  FrameEnv env;
  env.env = world && world->environment() ? world->environment() : defaultEnvironment_.get();
  const Light* sun = world ? world->sun() : nullptr;
  if (sun) {
    env.sunDir = sun->direction();
    // Intensity multiplies the linear colour, and a negative one counts as no light.
    env.sunColor = linear(sun->color) * std::max(0.0f, sun->intensity);
    env.shadowStrength = mathf::clamp01(sun->shadowStrength);
  } else {
    env.sunDir = Vec3{0.35f, -0.8f, 0.45f}.normalized();
    env.sunColor = {1.0f, 0.96f, 0.88f};
  }
  // Shading and the shadow fit both need a direction, so a zero one becomes straight down.
  if (env.sunDir == Vec3::zero()) env.sunDir = Vec3::down();
  if (world)
    for (Light* l : world->lights()) {
      // The sun is lit separately and must not count twice. Of the others the first four enabled
      // ones in creation order are used, and further ones are ignored.
      if (l == sun || !l->isActiveAndEnabled() || env.lightCount == FrameEnv::kMaxLights) continue;
      const int i = env.lightCount++;
      if (l->lightType == LightType::Point) {
        const Vec3 p = l->transform().position();
        env.lightPos[i] = {p.x, p.y, p.z, 1.0f};
      } else {
        Vec3 d = l->direction();
        if (d == Vec3::zero()) d = Vec3::down();
        env.lightPos[i] = {d.x, d.y, d.z, 0.0f};
      }
      env.lightColor[i] = linear(l->color) * std::max(0.0f, l->intensity);
      // Kept above zero, so that a range of 0 does not reach the shader.
      env.lightRange[i] = std::max(0.01f, l->range);
    }

  const RenderSettings& s = quality_.settings();
  // Window cameras, and cameras drawing into render textures (with their texture).
  std::vector<Camera*> cameras;
  std::vector<std::pair<Camera*, Texture*>> textureCameras;
  if (world)
    for (Camera* c : world->cameras()) {
      if (!c->isActiveAndEnabled()) continue;
      if (c->targetTexture.empty()) {
        cameras.push_back(c);
      } else if (s.textureCameras && !missingTextures_.count(c->targetTexture)) {
        // A name that turns out unusable goes into missingTextures_, so the lookup and the error
        // are not repeated each frame.
        Texture* t = engine_.assets().get<Texture>(c->targetTexture);
        if (t && t->isRenderTexture()) {
          textureCameras.emplace_back(c, t);
        } else {
          if (t) Log::error("render", "camera '" + c->gameObject().name() + "' draws into '" + c->targetTexture +
                                          "', which is an image, not a render texture");
          missingTextures_.insert(c->targetTexture);
        }
      }
    }
  auto byDepth = [](const Camera* a, const Camera* b) { return a->depth < b->depth; };
  // Lower depths draw first and higher ones over them; the stable sort leaves cameras of equal
  // depth in creation order.
  std::stable_sort(cameras.begin(), cameras.end(), byDepth);
  std::stable_sort(textureCameras.begin(), textureCameras.end(),
                   [&](const auto& a, const auto& b) { return byDepth(a.first, b.first); });

  // Every camera's aspect follows its viewport before anything reads its matrices.
  auto fitAspect = [](Camera& c, float w, float h) {
    const float vw = w * mathf::clamp01(c.viewport.width);
    const float vh = h * mathf::clamp01(c.viewport.height);
    // A viewport under one pixel keeps the camera's old aspect, which also avoids dividing by
    // zero.
    if (vw >= 1 && vh >= 1) c.setAspect(vw / vh);
  };
  for (Camera* c : cameras) fitAspect(*c, float(width) * viewArea_.width, float(height) * viewArea_.height);
  for (auto& [c, t] : textureCameras) fitAspect(*c, float(t->width()), float(t->height()));

  shadowsThisFrame_ = false;
  Camera* main = Camera::main(scene);
  // One shadow map serves all cameras, but it is fitted to the main camera's view, so without a
  // main camera there are no shadows.
  if (s.shadows && sun && sun->shadows && main) {
    const Transform& t = main->transform();
    const Quat q = t.rotation();
    // A shorter range spreads the map's texels over less ground, which gives sharper shadows: a
    // far plane of 1000 with a shadow distance of 80 is fitted to 80.
    const float farZ = std::min(main->farClipPlane, std::max(1.0f, sun->shadowDistance));
    float depthRange = 1.0f;
    lightViewProj_ = ShadowMap::fit(env.sunDir, t.position(), q.forward(), q.right(), q.up(),
                                    main->fieldOfView, main->aspect(), main->nearClipPlane, farZ,
                                    s.shadowMapSize, &depthRange);
    // A depth range of 60 m gives 0.0005, so the bias stays the same real distance however the fit
    // turns out.
    shadowBias_ = 0.03f / depthRange;  // 3 cm along the light, in the map's depth units
    shadowMap_->ensure(std::clamp(s.shadowMapSize, 256, 4096));
    drawShadowMap(env);
    shadowsThisFrame_ = true;
  }
  // Picked before any camera draws, because drawCamera sets its uniforms on whichever program lit_
  // points to.
  lit_ = litVariants_[shadowsThisFrame_ ? (s.softShadows ? 2 : 1) : 0].get();

  // Texture cameras first, so the window's picture (and its UI) shows this frame's textures.
  for (auto& [c, t] : textureCameras) {
    const GpuResources::RenderTarget& rt = resources_->renderTarget(*t);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.framebuffer);
    drawCamera(*c, scene, env, rt.width, rt.height, Rect{0.0f, 0.0f, 1.0f, 1.0f});
  }
  // The texture cameras have bound framebuffers of their own, so the window's destination is bound
  // again here.
  if (target_->active()) target_->bind();
  else glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // With no window camera nothing else would clear the picture, and old contents would show.
  if (cameras.empty()) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  for (Camera* c : cameras) drawCamera(*c, scene, env, width, height, viewArea_);
  // drawCamera leaves the scissor test on, and it would also clip the copy to the window and later
  // clears.
  glDisable(GL_SCISSOR_TEST);
}

// Draws depth as seen from the sun. lightViewProj_, the map's size and instances_ must be set
// beforehand, which drawScene does.
void Renderer::drawShadowMap(const FrameEnv& /*env*/) {
  shadowMap_->begin();
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Back faces into the map: thin walls and the road do not shadow themselves.
  glEnable(GL_CULL_FACE);
  // Clockwise triangles are front faces throughout this renderer, so culling the front leaves the
  // back faces.
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the light, more on steep slopes, against surfaces
  // shadowing themselves.
  glPolygonOffset(1.5f, 2.0f);
  depth_->use();
  depth_->set("uLightViewProj", lightViewProj_);
  Plane planes[6];
  frustumPlanes(lightViewProj_, planes);
  for (const Instance& in : instances_) {
    if (!in.renderer->castShadows || !in.opaque) continue;
    // Tested against the light's volume, not the camera's: an object out of view may still throw
    // its shadow into it.
    if (!sphereVisible(planes, in.centre, in.radius)) continue;
    const GpuMesh& gpu = resources_->mesh(*in.mesh);
    const MeshRenderer& mr = *in.renderer;
    depth_->set("uModel", in.model);
    for (size_t i = 0; i < gpu.ranges().size(); ++i) {
      // Blended surfaces (glass) let the light through.
      const Material* m = mr.materials.empty() ? nullptr : mr.sharedMaterial(std::min(i, mr.materials.size() - 1));
      if (m && isBlended(kindOf(*m))) continue;
      const auto& r = gpu.ranges()[i];
      gpu.draw(r.firstIndex, r.indexCount);
      stats_.triangles += r.indexCount / 3;
    }
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
}

// Makes the program current and sets what the lit, sky and sprite shaders have in common. Uniform
// calls that follow go to this program until another one is put in use.
void Renderer::setCommonUniforms(ShaderProgram& p, const FrameEnv& env, const Mat4& viewProj,
                                 const Vec3& eye) {
  const RenderEnvironment& e = *env.env;
  p.use();
  p.set("uViewProj", viewProj);
  p.set("uCameraPos", eye);
  p.set("uSkyTop", linear(e.skyTopColor));
  p.set("uSkyHorizon", linear(e.skyHorizonColor));
  p.set("uGround", linear(e.groundColor));
  p.set("uFogColor", linear(e.fogColor));
  // Switching fog off is passed on as a density of 0.
  p.set("uFogDensity", e.fog ? std::max(0.0f, e.fogDensity) : 0.0f);
  p.set("uSunDir", env.sunDir);
  p.set("uSunColor", env.sunColor);
  p.set("uAmbient", std::max(0.0f, e.ambientIntensity));
}

// The program must already be in use. drawMirrorImages calls this once for the images and again,
// unmirrored, to put the real lights back.
void Renderer::setLightUniforms(ShaderProgram& p, const FrameEnv& env, bool mirrored, float mirrorY) {
  // A mirror image is lit as what it mirrors: every light turned over the plane with it.
  auto flip = [&](Vec4 v) {
    // w tells a position from a direction. For a plane at height 1, a lamp at height 4 moves to 2
    // * 1 - 4 = -2, whereas a direction only changes the sign of its y.
    if (mirrored) v.y = v.w > 0.5f ? 2.0f * mirrorY - v.y : -v.y;
    return v;
  };
  const Vec3 sun = mirrored ? Vec3{env.sunDir.x, -env.sunDir.y, env.sunDir.z} : env.sunDir;
  p.set("uSunDir", sun);
  p.set("uLightCount", env.lightCount);
  // Ready-made names save building strings per light. Each table has kMaxLights entries, so
  // raising that limit means extending these too.
  static const char* kPos[] = {"uLightPos[0]", "uLightPos[1]", "uLightPos[2]", "uLightPos[3]"};
  static const char* kColor[] = {"uLightColor[0]", "uLightColor[1]", "uLightColor[2]", "uLightColor[3]"};
  static const char* kRange[] = {"uLightRange[0]", "uLightRange[1]", "uLightRange[2]", "uLightRange[3]"};
  for (int i = 0; i < env.lightCount; ++i) {
    const Vec4 v = flip(env.lightPos[i]);
    p.set(kPos[i], Color{v.x, v.y, v.z, v.w});
    p.set(kColor[i], env.lightColor[i]);
    p.set(kRange[i], env.lightRange[i]);
  }
}

// Pairs each mirror with the visible opaque meshes on its own game object. With reflections
// switched off the list is empty and those meshes are drawn like any others.
std::vector<std::pair<const Renderer::Instance*, PlanarReflection*>> Renderer::mirrorSurfaces(
    const std::vector<const Instance*>& opaque, Scene& scene) {
  std::vector<std::pair<const Instance*, PlanarReflection*>> out;
  RenderWorld* world = scene.findSystem<RenderWorld>();
  if (!world || !quality_.settings().planarReflections) return out;
  for (PlanarReflection* mirror : world->mirrors()) {
    if (!mirror->gameObject().activeInHierarchy()) continue;
    for (const Instance* in : opaque)
      if (&in->renderer->gameObject() == &mirror->gameObject()) out.emplace_back(in, mirror);
  }
  return out;
}

// Fakes reflections in horizontal planes by drawing the scene's solid meshes upside down below the
// surface and then blending the surface over them. The solid list holds no mirroring surfaces, so
// mirrors do not appear in one another.
void Renderer::drawMirrorImages(const std::vector<const Instance*>& solid,
                                const std::vector<std::pair<const Instance*, PlanarReflection*>>& mirrors,
                                const FrameEnv& env, const Mat4& viewProj) {
  Plane planes[6];
  frustumPlanes(viewProj, planes);
  for (const auto& [surface, mirror] : mirrors) {
    const Vec3 origin = mirror->transform().position();
    const float h = origin.y + mirror->height, reach = std::max(0.0f, mirror->radius);
    // Moves the plane to 0, negates y and moves it back, so y becomes 2h - y: with h = 0.5, a
    // point at 2 goes to -1.
    const Mat4 flip = Mat4::translate({0, h, 0}) * Mat4::scale({1, -1, 1}) * Mat4::translate({0, -h, 0});
    std::vector<Instance> images;
    for (const Instance* in : solid) {
      // A mesh wholly below the plane has no image in it.
      if (in->centre.y + in->radius <= h) continue;
      const float across = std::hypot(in->centre.x - origin.x, in->centre.z - origin.z);
      // Distance is measured level with the ground, and a mesh that only partly reaches into the
      // circle still counts.
      if (across > reach + in->radius) continue;
      Instance image = *in;
      image.model = flip * in->model;
      image.centre = {in->centre.x, 2.0f * h - in->centre.y, in->centre.z};
      if (!sphereVisible(planes, image.centre, image.radius)) continue;
      images.push_back(image);
    }
    // The images go in after the scene, so what the scene hides of them is never shaded.
    std::vector<const Instance*> drawn;
    // Pointers are taken only once images is complete, since a growing vector moves its elements.
    for (const Instance& i : images) drawn.push_back(&i);
    glFrontFace(frontFace_ == GL_CW ? GL_CCW : GL_CW);  // the flip turns every triangle over
    setLightUniforms(*lit_, env, true, h);
    // The shadow map holds the real scene, so looking it up at flipped positions would give wrong
    // shadows.
    noShadows_ = true;
    drawMeshes(drawn, false, env);
    noShadows_ = false;
    glFrontFace(frontFace_);
    setLightUniforms(*lit_, env, false, 0.0f);
    // The surface over its image, letting the image show through.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A strength of 0.3 draws the surface at opacity 0.7, leaving 0.3 of the image visible.
    lit_->set("uOpacity", 1.0f - mathf::clamp01(mirror->strength));
    drawMeshes({surface}, false, env);
    // lit_ keeps its uniforms between draws, so the opacity has to be reset for the next mirror
    // and the blended pass.
    lit_->set("uOpacity", 1.0f);
    glDisable(GL_BLEND);
  }
}

// Draws one camera into the bound framebuffer: clear, opaque meshes, mirrors, sky, trails, blended
// meshes, particles. area is the part of the target, in fractions, within which the camera's own
// viewport lies.
void Renderer::drawCamera(Camera& camera, Scene& scene, const FrameEnv& env, int width, int height,
                          const Rect& area) {
  // Comes before the matrices are read, so a change made to the camera here still counts this
  // frame.
  camera.firePreCull();
  const Rect& v = camera.viewport;
  // In a target 1000 wide with area.x 0.25 and area.width 0.5, a viewport position of 0.5 falls on
  // pixel 500.
  auto across = [&](float f) { return float(width) * (area.x + area.width * mathf::clamp01(f)); };
  auto up = [&](float f) { return float(height) * (area.y + area.height * mathf::clamp01(f)); };
  // Both edges are rounded, not one edge and the size, so neighbouring viewports meet exactly:
  // split in half, 1001 pixels give 0 to 501 and 501 to 1001.
  const int x0 = int(std::lround(across(v.x)));
  const int y0 = int(std::lround(up(v.y)));
  const int x1 = int(std::lround(across(v.x + v.width)));
  const int y1 = int(std::lround(up(v.y + v.height)));
  if (x1 - x0 < 1 || y1 - y0 < 1) return;
  ++stats_.cameras;
  glViewport(x0, y0, x1 - x0, y1 - y0);
  // glClear ignores the viewport but obeys the scissor box, which keeps one camera from clearing
  // another's part.
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glEnable(GL_SCISSOR_TEST);
  // The depth mask also governs glClear, so depth could not be cleared with it off.
  glDepthMask(GL_TRUE);

  const Mat4 view = camera.worldToCameraMatrix();
  const Mat4 proj = camera.projectionMatrix();
  const Mat4 viewProj = proj * view;
  // Taken from the view matrix, so it agrees with the matrix the meshes are drawn with.
  const Vec3 eye = view.inverse().multiplyPoint3x4(Vec3::zero());

  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
      const Color c = camera.clearFlags == CameraClearFlags::SolidColor
                          ? camera.backgroundColor
                          : env.env->skyHorizonColor;
      glClearColor(c.r, c.g, c.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::DepthOnly:
      // Keeps the colours of earlier cameras, so this one draws on top of their picture.
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  camera.firePreRender();

  // Visible meshes, opaque first, then blended ones far to near.
  Plane planes[6];
  frustumPlanes(viewProj, planes);
  std::vector<const Instance*> opaque, blended;
  // Pixels across per metre of size at one metre's distance, for the camera's small-object cut.
  const float pixelsPerMetre = camera.minimumPixelSize > 0 ? float(y1 - y0) * 0.5f * std::fabs(proj(1, 1)) : 0.0f;
  for (Instance& in : instances_) {
    if (!sphereVisible(planes, in.centre, in.radius)) {
      ++stats_.culled;
      continue;
    }
    in.viewDepth = view.multiplyPoint3x4(in.centre).z;
    // Cuts meshes that would look too small: radius 0.1 at depth 100 with 900 pixels per metre
    // spans 2 * 0.1 * 900 / 100 = 1.8 pixels, which a minimum of 2 drops. Requiring the depth to
    // exceed the radius spares meshes around the camera and rules out a division by zero.
    if (pixelsPerMetre > 0 && in.viewDepth > in.radius &&
        2.0f * in.radius * pixelsPerMetre / in.viewDepth < camera.minimumPixelSize) {
      ++stats_.culled;
      continue;
    }
    // A mesh that mixes both kinds goes into both lists, and drawMeshes picks the matching
    // sub-meshes in each pass.
    if (in.opaque) opaque.push_back(&in);
    if (in.blended) blended.push_back(&in);
  }
  // Blending depends on order. Sorting goes by each mesh's centre, so parts within one mesh are
  // not sorted.
  std::sort(blended.begin(), blended.end(),
            [](const Instance* a, const Instance* b) { return a->viewDepth > b->viewDepth; });
  // Opaque meshes near to far: what a nearer one hides fails the depth test before it is shaded.
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const Instance* a, const Instance* b) { return a->viewDepth < b->viewDepth; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // A camera with inverted culling (a mirrored projection turns every triangle over) takes
  // the other winding as front, so back faces are still culled and front faces still light
  // as front faces.
  frontFace_ = camera.invertCulling() ? GL_CCW : GL_CW;
  glFrontFace(frontFace_);
  glCullFace(GL_BACK);
  setCommonUniforms(*lit_, env, viewProj, eye);
  setLightUniforms(*lit_, env, false, 0.0f);
  lit_->set("uOpacity", 1.0f);
  lit_->set("uLightViewProj", lightViewProj_);
  lit_->set("uShadowStrength", env.shadowStrength);
  // Zero stands for a map that has no size yet, where the division would fail.
  lit_->set("uShadowTexel", shadowMap_->size() > 0 ? 1.0f / float(shadowMap_->size()) : 0.0f);
  lit_->set("uShadowBias", shadowBias_);
  lit_->set("uTexture", 0);
  lit_->set("uShadowMap", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_->texture());
  // Unit 0 must be active again, because drawMeshes binds its textures to whichever unit is
  // active.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_BLEND);
  // Mirroring surfaces (High) wait until the scene and their images are in.
  const auto mirrors = mirrorSurfaces(opaque, scene);
  if (!mirrors.empty())
    std::erase_if(opaque, [&](const Instance* in) {
      return std::any_of(mirrors.begin(), mirrors.end(), [&](const auto& m) { return m.first == in; });
    });
  drawMeshes(opaque, false, env);
  if (!mirrors.empty()) drawMirrorImages(opaque, mirrors, env, viewProj);
  // The sky last of the solid picture, at the far plane behind everything: only the pixels the
  // scene left empty are shaded.
  if (camera.clearFlags == CameraClearFlags::Skybox) {
    // The depth test stays on with GL_LEQUAL, so sky at the far plane still passes where depth was
    // just cleared.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    setCommonUniforms(*sky_, env, viewProj, eye);
    sky_->set("uInvViewProj", viewProj.inverse());
    sky_->set("uSunSize", std::max(0.0f, env.env->sunSize));
    sky_->set("uFogOn", env.env->fog ? 1.0f : 0.0f);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
  }

  // Trails and blended surfaces: depth tested, not written.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // For colours already multiplied by alpha, as the sprite shader writes them; the lit shader's
  // blended surfaces need the other blend function set further down.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  // Serves drawTrails and drawParticles alike: both put sprite_ in use but do not set the camera
  // themselves.
  setCommonUniforms(*sprite_, env, viewProj, eye);
  drawTrails(scene, eye);
  glEnable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (!blended.empty()) {
    // sprite_ is current by now. The uniforms set on lit_ earlier are still there, so putting it
    // back in use is enough.
    lit_->use();
    drawMeshes(blended, true, env);
  }
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  drawParticles(scene, view);
  glDisable(GL_BLEND);
  // Restores the state for the next camera, whose depth clear needs the mask.
  glDepthMask(GL_TRUE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  frontFace_ = GL_CW;
  camera.firePostRender();
}

// Draws those sub-meshes whose material belongs to the asked-for pass. The caller must have put
// lit_ in use and set blending, depth writes and winding.
void Renderer::drawMeshes(const std::vector<const Instance*>& items, bool transparentPass,
                          const FrameEnv& /*env*/) {
  ShaderProgram& p = *lit_;
  for (const Instance* in : items) {
    const GpuMesh& gpu = resources_->mesh(*in->mesh);
    p.set("uModel", in->model);
    // The inverse transpose keeps normals at right angles to their surface when an object is
    // scaled unevenly, which the model matrix alone would not.
    p.setMat3("uNormalMatrix", in->model.inverse().transpose());
    // Three things can turn shadows off: no map this frame, a mirror image being drawn, or the
    // renderer's own setting.
    p.set("uShadows", shadowsThisFrame_ && !noShadows_ && in->renderer->receiveShadows ? 1 : 0);
    const MeshRenderer& r = *in->renderer;
    for (size_t i = 0; i < gpu.ranges().size(); ++i) {
      const Material* m = r.materials.empty() ? nullptr : r.sharedMaterial(std::min(i, r.materials.size() - 1));
      if (!m) m = defaultMaterial_.get();
      const SurfaceKind kind = kindOf(*m);
      if (isBlended(kind) != transparentPass) continue;
      const bool lit = kind == SurfaceKind::Lit || kind == SurfaceKind::LitBlend;
      p.set("uColor", m->color());
      p.set("uEmission", rgb(m->emission()));
      p.set("uMetallic", m->metallic());
      p.set("uSmoothness", m->smoothness());
      p.set("uLit", lit ? 1 : 0);
      p.set("uBlend", isBlended(kind) ? 1 : 0);
      p.set("uUvOffset", m->textureOffset("_MainTex"));
      unsigned tex = resources_->whiteTexture();
      if (!m->texture().empty() && !missingTextures_.count(m->texture())) {
        // A missing texture is reported once by the asset database, then drawn white.
        if (Texture* t = engine_.assets().get<Texture>(m->texture())) tex = resources_->texture(*t);
        else missingTextures_.insert(m->texture());
      }
      glBindTexture(GL_TEXTURE_2D, tex);
      const auto& range = gpu.ranges()[i];
      gpu.draw(range.firstIndex, range.indexCount);
      ++stats_.drawCalls;
      stats_.triangles += range.indexCount / 3;
    }
  }
  glBindVertexArray(0);
}

// Builds one ribbon per trail from its recorded points and draws them all together. The ribbons
// are rebuilt for each camera, because those not lying on a surface turn to face the eye.
void Renderer::drawTrails(Scene& scene, const Vec3& eye) {
  RenderWorld* world = scene.findSystem<RenderWorld>();
  if (!world) return;
  stream_->clear();
  const double now = Time::timeAsDouble();
  for (TrailRenderer* t : world->trails()) {
    if (!t->enabled() || !t->gameObject().activeInHierarchy()) continue;
    const auto& pts = t->points();
    if (pts.size() < 2) continue;
    const float half = std::max(0.0f, t->width) * 0.5f;
    auto sideAt = [&](size_t i) {
      // The direction at a point runs from its previous to its next neighbour, which smooths
      // corners; at the two ends the point itself stands in for the missing neighbour.
      const Vec3 a = pts[i == 0 ? 0 : i - 1].position, b = pts[std::min(i + 1, pts.size() - 1)].position;
      Vec3 tangent = (b - a).normalized();
      // A surface trail lies flat, square to the recorded up vector; any other is widened at right
      // angles to the line of sight.
      Vec3 side = t->alignment == TrailAlignment::Surface
                      ? Vec3::cross(pts[i].up, tangent)
                      : Vec3::cross(tangent, eye - pts[i].position);
      return side.normalized() * half;
    };
    // Surface trails sit a little above what they lie on.
    auto lifted = [&](size_t i) {
      return t->alignment == TrailAlignment::Surface ? pts[i].position + pts[i].up * 0.02f : pts[i].position;
    };
    Vec3 prevSide = sideAt(0);
    Color prevColor = t->colorAt(now - pts[0].time);
    for (size_t i = 1; i < pts.size(); ++i) {
      const Vec3 side = sideAt(i);
      const Color c = t->colorAt(now - pts[i].time);
      const Vec3 p0 = lifted(i - 1), p1 = lifted(i);
      // Premultiplied colours (the sprite shader multiplies by alpha itself).
      stream_->addQuad(p0 - prevSide, p0 + prevSide, p1 + side, p1 - side, prevColor, prevColor, c, c);
      ++stats_.trailSegments;
      // The next quad starts with the side and colour this one ended with, so the ribbon has no
      // cracks or colour steps.
      prevSide = side;
      prevColor = c;
    }
  }
  if (stream_->empty()) return;
  sprite_->use();
  sprite_->set("uSoft", 0);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // A negative offset draws the trails slightly nearer than they are, so that they win the depth
  // test against the surface they lie on.
  glPolygonOffset(-1.0f, -2.0f);
  stream_->draw();
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws particles as squares facing this camera. Each round of the loop gathers, sorts and draws
// one kind.
void Renderer::drawParticles(Scene& scene, const Mat4& view) {
  const std::vector<ParticleSystem*> systems = scene.findComponents<ParticleSystem>();
  if (systems.empty()) return;
  struct Sprite {
    Vec3 position;
    float half;
    Color color;
    float depth;
  };
  // Covering particles (smoke) first, then glowing ones, which add light.
  for (const bool additive : {false, true}) {
  std::vector<Sprite> sprites;
  for (const ParticleSystem* ps : systems) {
    if (ps->additive != additive) continue;
    for (size_t i = 0; i < ps->particleCount(); ++i) {
      const ParticleSystem::Particle p = ps->particle(i);
      // Runs from 0 at birth to 1 at the end. A lifetime of 0 counts as ended, so its alpha
      // becomes 0 and the particle is skipped.
      const float life = p.lifetime > 0 ? mathf::clamp01(p.age / p.lifetime) : 1.0f;
      Color c = p.color;
      // The fade starts slowly: halfway through its life a particle keeps 1 - 0.25 = 0.75 of its
      // alpha.
      c.a *= 1.0f - life * life;  // fade out towards the end of its life
      if (c.a <= 0.003f || p.size <= 0) continue;
      const float depth = view.multiplyPoint3x4(p.position).z;
      // Particles level with or behind the camera are dropped.
      if (depth <= 0) continue;
      // Particles swell to one and a half times their size over their life: size 0.4 at half its
      // life has a half-width of 0.2 * 1.25 = 0.25.
      sprites.push_back({p.position, p.size * 0.5f * (1.0f + 0.5f * life), c, depth});
    }
  }
  // Moves on to the other kind, which may still have something to draw.
  if (sprites.empty()) continue;
  std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
  // The camera's right and up axes in world space (rows of the view matrix).
  const Vec3 right = Vec3{view(0, 0), view(0, 1), view(0, 2)}.normalized();
  const Vec3 up = Vec3{view(1, 0), view(1, 1), view(1, 2)}.normalized();
  // The stream is shared with the trails and the previous round, whose quads would otherwise be
  // drawn again.
  stream_->clear();
  for (const Sprite& s : sprites) {
    const Vec3 r = right * s.half, u = up * s.half;
    stream_->addQuad(s.position - r - u, s.position - r + u, s.position + r + u, s.position + r - u,
                     s.color, s.color, s.color, s.color);
  }
  stats_.particles += int(sprites.size());
  sprite_->use();
  sprite_->set("uSoft", 1);
  // The sprite shader writes premultiplied colour: a glow adds it as it is.
  if (additive) glBlendFunc(GL_ONE, GL_ONE);
  stream_->draw();
  // Puts back the blend function that drawCamera set for sprites.
  if (additive) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

}  // namespace racer
