// What a drawn frame costs: whole engine frames (update, shadow map, camera, particles,
// trails, swap) in a 1280x720 window, at each quality level.
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" bench_render --benchmark_counters_tabular=true
//
// (bench_race_scene.cpp does the same with the shipped race scene and cars.)
//
// Scenes:
//   BM_Boxes/N      N lit boxes on a floor in view of the camera (scenery load).
//   BM_Race/12/L/M  12 cars of 14 parts each driving in circles, each with a smoke emitter
//                   and two skid trails, on a road with 400 trees and a chase camera, at quality
//                   level L; with M = 1 a rear-view mirror too: a camera on the lead car looking
//                   back into a 218 x 59 render texture (the race HUD's mirror at 1280 x 720),
//                   mirrored left to right, shown by a HUD image (off on Low, as in the game);
//                   with M = 2 the mirror is on every other frame, and the counters give the
//                   median frame with it (on_ms) and without it (off_ms) and what it adds
//                   (mirror_pct): a measure that machine load moves much less than two runs.
// Counters: median_ms and p95_ms of the frame time, fps = 1000 / median_ms, draws per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_environment.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/render/trail_renderer.h"
#include "platform/services/quality_settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/startup/standard_engine.h"
#include "platform/window/window.h"

namespace racer {
namespace {

// Times whole engine steps in a real window over two built scenes, a grid of boxes and a field of
// circling cars, at a chosen quality level. A benchmark opens a World, calls ground for sun, floor
// and camera, adds its own objects through shape, then hands the World to runFrames. That warms
// the engine up, times every step and gives the list to report, which turns it into counters.
// World::open has to succeed first, because ground and shape use the scene and paints it fills in.
// The level argument, 0 to 2, indexes the names here.
const char* kLevels[] = {"Low", "Medium", "High"};

struct World {
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;
  Scene* scene = nullptr;
  std::vector<Material*> paints;

  bool open(int level) {
    if (!std::getenv("DISPLAY")) return false;
    WindowOptions w;
    w.width = 1280;
    w.height = 720;
    w.vsync = false;
    w.title = "bench_render";
    Window::setLaunchOptions(w);
    Engine::Config c;
    c.headless = false;
    c.inMemoryStore = true;
    engine = std::make_unique<StandardEngine>(c);
    renderer = engine->findModule<Renderer>();
    if (!renderer || !renderer->ready()) return false;
    if (auto* q = engine->findModule<QualitySettings>()) q->setLevel(q->indexOf(kLevels[level]), true);
    scene = &engine->newScene("Bench");
    for (int i = 0; i < 8; ++i) {
      auto m = std::make_unique<Material>();
      m->setColor({0.2f + 0.1f * float(i), 0.8f - 0.08f * float(i), 0.3f + 0.05f * float(i), 1});
      m->setSmoothness(0.6f);
      paints.push_back(engine->assets().add("Bench Paint " + std::to_string(i), std::move(m)));
    }
    return true;
  }

  // The mesh name doubles as the object's name and as the asset key. Position and scale are local,
  // so with a parent they are offsets from it, which lets a car move with its parts.
  GameObject& shape(const char* mesh, const Vec3& pos, const Vec3& scale, Material* m,
                    GameObject* parent = nullptr) {
    GameObject& o = scene->createObject(mesh, parent);
    o.transform().setLocalPosition(pos);
    o.transform().setLocalScale(scale);
    o.addComponent<MeshFilter>().mesh.set(engine->assets().get<Mesh>(mesh));
    o.addComponent<MeshRenderer>().materials = {AssetRef<Material>(m)};
    return o;
  }

  // Returns the camera without placing it; the caller sets its position and direction.
  GameObject& ground() {
    GameObject& sun = scene->createObject("Sun");
    sun.transform().setEulerAngles({35, 50, 0});
    sun.addComponent<Light>().intensity = 1.4f;
    scene->createObject("Environment").addComponent<RenderEnvironment>();
    shape("plane", {0, 0, 0}, {40, 1, 40}, paints[1]);
    GameObject& cam = scene->createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    return cam;
  }
};

// Sorts the caller's list in place, so frame order is lost. With 150 samples the median is element
// 75 and p95 is element 142. Draws and triangles come from the last frame alone, not from an
// average.
void report(benchmark::State& state, std::vector<double>& ms, const Renderer& r) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double p95 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.counters["fps"] = 1000.0 / median;
  state.counters["draws"] = r.lastFrameStats().drawCalls;
  state.counters["tris_k"] = double(r.lastFrameStats().triangles) / 1000.0;
}

// The step functor runs before the clock starts, so median_ms covers engine work alone, while the
// library's own time column includes the functor as well. The warm-up steps do not call it.
template <class Step>
void runFrames(benchmark::State& state, World& w, Step&& perFrame) {
  for (int i = 0; i < 10; ++i) w.engine->step();  // warm up: uploads, shader compiles
  std::vector<double> ms;
  for (auto _ : state) {
    perFrame();
    const auto t0 = std::chrono::steady_clock::now();
    w.engine->step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  report(state, ms, *w.renderer);
}

void BM_Boxes(benchmark::State& state) {
  World w;
  if (!w.open(int(state.range(1)))) return state.SkipWithError("no display (run under xvfb-run)");
  GameObject& cam = w.ground();
  cam.transform().setPosition({0, 18, -45});
  cam.transform().setEulerAngles({22, 0, 0});
  const int n = int(state.range(0));
  // The smallest square grid that holds n: 200 boxes give a side of 15, with x from -21 to 21 and
  // z from 0 to 39.
  const int side = int(std::ceil(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) {
    const float x = float(i % side - side / 2) * 3.0f, z = float(i / side) * 3.0f;
    w.shape(i % 3 ? "cube" : "sphere", {x, 0.6f, z}, {1.2f, 1.2f, 1.2f}, w.paints[size_t(i) % w.paints.size()]);
  }
  runFrames(state, w, [] {});
  state.SetLabel(kLevels[state.range(1)]);
}
// Six runs, two box counts by three levels. The fixed iteration count gives every run the same
// number of samples for its percentiles.
BENCHMARK(BM_Boxes)->ArgsProduct({{200, 1000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_Race(benchmark::State& state) {
  World w;
  if (!w.open(int(state.range(1)))) return state.SkipWithError("no display (run under xvfb-run)");
  GameObject& cam = w.ground();
  Material* asphalt = w.paints[7];
  w.shape("cylinder", {0, -0.95f, 0}, {140, 1, 140}, asphalt);  // a round track
  for (int i = 0; i < 400; ++i) {  // trees round the outside
    const float a = float(i) * 0.0157f * 4.0f, r = 80.0f + float(i % 7) * 6.0f;
    const Vec3 p{std::sin(a) * r, 0, std::cos(a) * r};
    w.shape("cylinder", p + Vec3{0, 1.5f, 0}, {0.5f, 1.5f, 0.5f}, w.paints[6]);
    w.shape("sphere", p + Vec3{0, 4.0f, 0}, {3, 3, 3}, w.paints[1]);
  }
  const int cars = int(state.range(0));
  std::vector<GameObject*> bodies;
  for (int c = 0; c < cars; ++c) {
    GameObject& car = w.scene->createObject("Car");
    Material* paint = w.paints[size_t(c) % w.paints.size()];
    w.shape("cube", {0, 0.6f, 0}, {1.8f, 0.6f, 4.2f}, paint, &car);
    w.shape("cube", {0, 1.1f, -0.3f}, {1.5f, 0.5f, 2.0f}, paint, &car);
    for (int k = 0; k < 4; ++k) {
      const Vec3 at{k % 2 ? 0.9f : -0.9f, 0.35f, k < 2 ? 1.4f : -1.4f};
      GameObject& wheel = w.shape("cylinder", at, {0.7f, 0.15f, 0.7f}, w.paints[7], &car);
      wheel.transform().setLocalEulerAngles({0, 0, 90});
      w.shape("cylinder", at, {0.4f, 0.16f, 0.4f}, w.paints[0], &car).transform().setLocalEulerAngles({0, 0, 90});
      if (k >= 2) {
        GameObject& mark = w.scene->createObject("Skid", &car);
        mark.transform().setLocalPosition(at - Vec3{0, 0.33f, 0});
        auto& t = mark.addComponent<TrailRenderer>();
        t.time = 3.0f;
        t.width = 0.25f;
        t.startColor = {0.05f, 0.05f, 0.05f, 0.7f};
        t.endColor = {0.05f, 0.05f, 0.05f, 0.0f};
      }
    }
    for (float x : {-0.6f, 0.6f}) w.shape("sphere", {x, 0.7f, 2.1f}, {0.3f, 0.2f, 0.1f}, w.paints[4], &car);
    auto& smoke = car.addComponent<ParticleSystem>();
    smoke.startColor = {0.8f, 0.8f, 0.8f, 0.4f};
    smoke.startSize = 0.8f;
    smoke.startLifetime = 1.5f;
    smoke.startSpeed = 1.0f;
    smoke.emissionRate = 20.0f;
    smoke.maxParticles = 40;
    bodies.push_back(&car);
  }
  Camera* mirrorCamera = nullptr;
  if (state.range(2)) {
    w.engine->assets().add("Bench Mirror", Texture::renderTexture(218, 59));
    GameObject& m = w.scene->createObject("Mirror Camera", bodies[0]);
    m.transform().setLocalPosition({0, 1.3f, -1.0f});
    m.transform().setLocalEulerAngles({4, 180, 0});
    auto& mirror = m.addComponent<Camera>();
    mirror.fieldOfView = 22;
    mirror.farClipPlane = 150;
    mirror.minimumPixelSize = 4;
    mirror.targetTexture = "Bench Mirror";
    mirror.addPreCullCallback([](Camera& c) {
      c.resetProjectionMatrix();
      c.setProjectionOverride(c.projectionMatrix() * Mat4::scale({-1, 1, 1}));
    });
    mirror.addPreRenderCallback([](Camera& c) { c.setInvertCulling(true); });
    mirror.addPostRenderCallback([](Camera& c) { c.setInvertCulling(false); });
    mirrorCamera = &mirror;
    GameObject& canvas = w.scene->createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    GameObject& glass = w.scene->createObject("Mirror", &canvas);
    auto& r = glass.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 1.0f};
    r.anchoredPosition = {0, -20};
    r.sizeDelta = {290, 78};
    glass.addComponent<UiImage>().texture = "Bench Mirror";
  }
  float t = 0;
  auto place = [&] {
    t += 0.02f;
    for (size_t c = 0; c < bodies.size(); ++c) {
      const float a = t * 0.35f + float(c) * 0.45f, r = 50.0f + float(c % 3) * 4.0f;
      bodies[c]->transform().setPosition({std::sin(a) * r, 0, std::cos(a) * r});
      bodies[c]->transform().setEulerAngles({0, a * mathf::kRad2Deg + 90.0f, 0});
    }
    // Chase the first car.
    const Transform& lead = bodies[0]->transform();
    cam.transform().setPosition(lead.position() - lead.forward() * 8.0f + Vec3{0, 3.0f, 0});
    cam.transform().lookAt(lead.position() + Vec3{0, 1.0f, 0});
  };
  place();
  if (state.range(2) == 2) {
    // The mirror on every other frame: two medians taken under the same machine load.
    for (int i = 0; i < 10; ++i) w.engine->step();
    std::vector<double> on, off;
    bool mirrorOn = false;
    for (auto _ : state) {
      mirrorOn = !mirrorOn;
      mirrorCamera->setEnabled(mirrorOn);
      place();
      const auto t0 = std::chrono::steady_clock::now();
      w.engine->step();
      (mirrorOn ? on : off).push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    auto median = [](std::vector<double>& v) {
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double onMs = median(on), offMs = median(off);
    state.counters["on_ms"] = onMs;
    state.counters["off_ms"] = offMs;
    state.counters["mirror_pct"] = offMs > 0 ? 100.0 * (onMs - offMs) / offMs : 0.0;
  } else {
    runFrames(state, w, place);
  }
  state.counters["cameras"] = w.renderer->lastFrameStats().cameras;
  static const char* kMirror[] = {"", " mirror", " mirror every other frame"};
  state.SetLabel(std::string(kLevels[state.range(1)]) + kMirror[state.range(2)]);
}
BENCHMARK(BM_Race)->ArgsProduct({{12}, {0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(150);

}  // namespace
}  // namespace racer

BENCHMARK_MAIN();
