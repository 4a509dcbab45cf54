// What a drawn race frame costs with the game's own cars: race 0 ("Oval Speedway") with 12
// cars from the shipped templates, the computer driving every car, in a 1280x720 window.
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" bench_race_scene --benchmark_counters_tabular=true
//
// BM_RaceScene/parts/view/level:
//   parts  1: the cars as shipped; 0: their fitted parts taken off when they spawn (drivers,
//          cockpit, steering wheel, nitro, suspension and mudguards), so the pair shows what
//          the parts cost
//   view   0: chase camera, 1: helmet camera (the cockpit drawn)
//   level  0: Low, 1: Medium
// Counters: median_ms and p95_ms of the frame time, fps = 1000 / median_ms, draws per frame.
//
// BM_RaceSceneParts/view/level: the cars as shipped, their fitted parts switched off on every
// other frame; the counters give the median frame with them (on_ms) and without them (off_ms)
// and what they add (parts_pct): a measure that machine load moves much less than two runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/race_start.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/services/quality_settings.h"
#include "platform/startup/standard_engine.h"
#include "platform/window/window.h"
#include "presentation/race_camera.h"
#include "race/race_autopilot.h"

namespace racer {
namespace {

const char* kLevels[] = {"Low", "Medium"};
const char* kParts[] = {"Driver Seat", "Steering Column", "Cockpit", "Exhaust Mount", "Suspension FL",
                        "Suspension FR", "Suspension RL", "Suspension RR", "Mudguard FL", "Mudguard FR"};

/// The fitted parts of every car that has them.
std::vector<GameObject*> fittedParts(Scene& scene) {
  std::vector<GameObject*> found;
  for (GameObject* root : scene.roots())
    for (const char* name : kParts)
      if (Transform* part = root->transform().find(name)) found.push_back(&part->gameObject());
  return found;
}

/// Takes the fitted parts off every car that has them (once each).
void stripParts(Scene& scene) {
  for (GameObject* root : scene.roots())
    for (const char* name : kParts)
      if (Transform* part = root->transform().find(name)) scene.destroy(part->gameObject());
}

/// The engine of a run, in a 1280x720 window without vsync.
std::unique_ptr<StandardEngine> openEngine() {
  WindowOptions w;
  w.width = 1280;
  w.height = 720;
  w.vsync = false;
  w.title = "bench_race_scene";
  Window::setLaunchOptions(w);
  Engine::Config c;
  c.headless = false;
  c.inMemoryStore = true;
  registerGameTypes();
  return std::make_unique<StandardEngine>(c);
}

/// Race 0 with 12 cars at quality `level`, the computer driving; an empty text when it runs.
std::string startRace(StandardEngine& engine, int level) {
  auto* renderer = engine.findModule<Renderer>();
  if (!renderer || !renderer->ready()) return "no renderer";
  if (auto* q = engine.findModule<QualitySettings>()) q->setLevel(q->indexOf(kLevels[level]), true);
  engine.addModule(std::make_unique<RaceAutopilot>()).setEnabled(true);
  RaceData* data = engine.assets().get<RaceData>("RaceData");
  if (!data) return "no RaceData";
  handOverRaceStart(engine.store(), *data, 0, 3, 12, 0);
  if (!engine.loadSceneNow("0Oval Speedway")) return "the race scene did not load";
  return {};
}

void BM_RaceScene(benchmark::State& state) {
  const bool parts = state.range(0) != 0;
  const bool helmet = state.range(1) != 0;
  const int level = int(state.range(2));
  if (!std::getenv("DISPLAY")) return state.SkipWithError("no display (run under xvfb-run)");
  std::unique_ptr<StandardEngine> run = openEngine();
  StandardEngine& engine = *run;
  if (const std::string error = startRace(engine, level); !error.empty()) return state.SkipWithError(error.c_str());
  Renderer* renderer = engine.findModule<Renderer>();

  // The countdown, and a few seconds of racing so the field spreads out.
  for (int i = 0; i < 400; ++i) {
    engine.step();
    if (!parts) stripParts(engine.scene());
    if (i == 30 && helmet)
      if (GameObject* rig = engine.scene().find("Race Camera"))
        if (auto* cam = rig->getComponent<RaceCamera>()) cam->cycleCamera();
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
  state.counters["fps"] = 1000.0 / median;
  state.counters["draws"] = renderer->lastFrameStats().drawCalls;
  state.SetLabel(std::string(kLevels[level]) + (helmet ? " helmet" : " chase") + (parts ? "" : ", no parts"));
}
BENCHMARK(BM_RaceScene)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace
}  // namespace racer


namespace racer {
namespace {

void BM_RaceSceneParts(benchmark::State& state) {
  const bool helmet = state.range(0) != 0;
  const int level = int(state.range(1));
  if (!std::getenv("DISPLAY")) return state.SkipWithError("no display (run under xvfb-run)");
  std::unique_ptr<StandardEngine> run = openEngine();
  StandardEngine& engine = *run;
  if (const std::string error = startRace(engine, level); !error.empty()) return state.SkipWithError(error.c_str());
  for (int i = 0; i < 400; ++i) {
    engine.step();
    if (i == 30 && helmet)
      if (GameObject* rig = engine.scene().find("Race Camera"))
        if (auto* cam = rig->getComponent<RaceCamera>()) cam->cycleCamera();
  }
  const std::vector<GameObject*> parts = fittedParts(engine.scene());
  if (parts.empty()) return state.SkipWithError("no car has fitted parts");
  std::vector<double> on, off;
  bool shown = true;
  for (auto _ : state) {
    for (GameObject* p : parts) p->setActive(shown);
    const auto t0 = std::chrono::steady_clock::now();
    engine.step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    (shown ? on : off).push_back(ms);
    shown = !shown;
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double onMs = median(on), offMs = median(off);
  state.counters["on_ms"] = onMs;
  state.counters["off_ms"] = offMs;
  state.counters["parts_pct"] = offMs > 0 ? 100.0 * (onMs - offMs) / offMs : 0.0;
  state.SetLabel(std::string(kLevels[level]) + (helmet ? " helmet" : " chase"));
}
BENCHMARK(BM_RaceSceneParts)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

}  // namespace
}  // namespace racer

BENCHMARK_MAIN();
