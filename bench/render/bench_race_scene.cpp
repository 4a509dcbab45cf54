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
#include "presentation/vek_car_camera.h"
#include "race/race_autopilot.h"

namespace racer {
namespace {

const char* kLevels[] = {"Low", "Medium"};
const char* kParts[] = {"Driver Seat", "Steering Column", "Cockpit", "Exhaust Mount", "Suspension FL",
                        "Suspension FR", "Suspension RL", "Suspension RR", "Mudguard FL", "Mudguard FR"};

/// Takes the fitted parts off every car that has them (once each).
void stripParts(Scene& scene) {
  for (GameObject* root : scene.roots())
    for (const char* name : kParts)
      if (Transform* part = root->transform().find(name)) scene.destroy(part->gameObject());
}

void BM_RaceScene(benchmark::State& state) {
  const bool parts = state.range(0) != 0;
  const bool helmet = state.range(1) != 0;
  const int level = int(state.range(2));
  if (!std::getenv("DISPLAY")) return state.SkipWithError("no display (run under xvfb-run)");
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
  StandardEngine engine(c);
  auto* renderer = engine.findModule<Renderer>();
  if (!renderer || !renderer->ready()) return state.SkipWithError("no renderer");
  if (auto* q = engine.findModule<QualitySettings>()) q->setLevel(q->indexOf(kLevels[level]), true);
  engine.addModule(std::make_unique<RaceAutopilot>()).setEnabled(true);
  RaceData* data = engine.assets().get<RaceData>("RaceData");
  if (!data) return state.SkipWithError("no RaceData");
  handOverRaceStart(engine.store(), *data, 0, 3, 12, 0);
  if (!engine.loadSceneNow("0Oval Speedway")) return state.SkipWithError("the race scene did not load");

  // The countdown, and a few seconds of racing so the field spreads out.
  for (int i = 0; i < 400; ++i) {
    engine.step();
    if (!parts) stripParts(engine.scene());
    if (i == 30 && helmet)
      if (GameObject* rig = engine.scene().find("Race Camera"))
        if (auto* cam = rig->getComponent<Vek_CarCamera>()) cam->CycleCamera();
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

BENCHMARK_MAIN();
