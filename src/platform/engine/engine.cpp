#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/core/heap.h"
#include "platform/core/log.h"
#include "platform/json/json_file.h"
#include "platform/time/time.h"

namespace racer {

namespace {
Engine* gEngine = nullptr;
// Frames after a scene load before the free heap is handed back: the first frames upload the
// scene and compile what it draws. In a window the driver's shader compiler keeps leaving
// free pages behind as new things come into view, so it is handed back again every
// kHeapReleaseInterval frames (a few milliseconds each time).
constexpr int kHeapReleaseFrames = 3;
constexpr int kHeapReleaseInterval = 600;
}  // namespace

Engine::Engine(Config config) : config_(std::move(config)), random_(config_.seed) {
  RACER_ASSERT(gEngine == nullptr);
  gEngine = this;
  Time::reset();
  assets_ = std::make_unique<AssetDatabase>(config_.assetRoot);
  if (config_.inMemoryStore) {
    store_ = ProgressStore::openInMemory();
  } else {
    auto dir = config_.dataDir.empty() ? ProgressStore::defaultDirectory() : config_.dataDir;
    store_ = ProgressStore::open(dir / ProgressStore::kFileName);
  }
}

Engine::~Engine() {
  if (scene_) {
    for (auto& m : modules_) m->sceneUnloading(*this, *scene_);
    scene_.reset();
  }
  modules_.clear();
  moduleSlots_.clear();
  moduleIndex_.clear();
  assets_.reset();  // templates hold objects; free them while the engine still exists
  store_.reset();
  gEngine = nullptr;
}

Engine& Engine::instance() {
  RACER_ASSERT(gEngine != nullptr);
  return *gEngine;
}

bool Engine::exists() { return gEngine != nullptr; }

Scene& Engine::scene() {
  RACER_ASSERT(scene_ != nullptr);
  return *scene_;
}

const std::string& Engine::activeSceneName() const {
  static const std::string kNone;
  return scene_ ? scene_->name() : kNone;
}

Scene& Engine::newScene(const std::string& name) {
  activate(std::make_unique<Scene>(name, true, assets_.get()));
  return *scene_;
}

Result<std::unique_ptr<Scene>> Engine::readScene(const std::string& name) {
  using R = Result<std::unique_ptr<Scene>>;
  auto path = assets_->pathOf("scenes", name, ".json");
  if (!path) return R::failure("scene " + path.message());
  if (!std::filesystem::exists(path.value()))
    return R::failure("there is no scene named '" + name + "' (" + path.value().string() + ")");
  auto doc = readJsonFile(path.value());
  if (!doc) return R::failure(doc.message());
  // Check the whole file on a scene that runs nothing before the current scene is given up.
  {
    Scene probe(name, /*playing=*/false, assets_.get());
    Status s = probe.loadObjects(doc.value(), path.value().string());
    if (!s) return R::failure(s.message());
  }
  auto scene = std::make_unique<Scene>(name, true, assets_.get());
  // The objects are read now but come alive in activate(), after the old scene is gone.
  scene->setDeferAwaken(true);
  Status s = scene->loadObjects(doc.value(), path.value().string());
  if (!s) return R::failure(s.message());
  return scene;
}

void Engine::activate(std::unique_ptr<Scene> next) {
  if (scene_) {
    for (auto& m : modules_) m->sceneUnloading(*this, *scene_);
    scene_->clear();
    scene_.reset();
  }
  scene_ = std::move(next);
  scene_->setContext(this);
  scene_->setDeferAwaken(false);
  scene_->awakenAll();
  for (auto& m : modules_) m->sceneLoaded(*this, *scene_);
}

Status Engine::loadSceneNow(const std::string& name) {
  auto r = readScene(name);
  if (!r) {
    lastLoadError_ = r.message();
    return Status::error(r.message());
  }
  lastLoadError_.clear();
  activate(std::move(r.value()));
  // The load's temporaries (the file's JSON, the old scene, what the first frames upload)
  // are freed by then.
  framesToHeapRelease_ = kHeapReleaseFrames;
  Log::info("engine", "scene '" + name + "' loaded");
  return Status::ok();
}

void Engine::loadScene(const std::string& name) { pendingLoad_ = name; }

void* Engine::findModuleOfType(const std::type_info& type) const {
  auto it = moduleAddresses_.find(std::type_index(type));
  return it == moduleAddresses_.end() ? nullptr : it->second;
}

void Engine::step(double frameSeconds) {
  Time::State& t = Time::state();
  double dt = frameSeconds >= 0 ? frameSeconds : config_.frameTime;
  dt = std::clamp(dt, 0.0, 0.25);

  // 1. Input and other start-of-frame work.
  for (auto& m : modules_) m->beginFrame(*this);

  // 2. The clock.
  ++t.frameCount;
  t.unscaledDeltaTime = dt;
  t.deltaTime = dt * t.timeScale;
  t.unscaledTime += dt;
  t.realTime += dt;
  t.time += t.deltaTime;
  t.fixedAccumulator += t.deltaTime;

  if (scene_) {
    Scene& s = *scene_;
    // 3. Behaviours that have not started yet.
    s.runPendingStarts();
    // 4. Fixed steps.
    const double fixed = t.fixedDeltaTime;
    int guard = 0;
    while (t.timeScale > 0 && t.fixedAccumulator + 1e-9 >= fixed && guard++ < 8) {
      t.fixedAccumulator -= fixed;
      t.fixedTime += fixed;
      t.inFixedStep = true;
      s.fixedUpdate(float(fixed));
      t.inFixedStep = false;
    }
    if (t.fixedAccumulator > fixed) t.fixedAccumulator = 0;  // far behind: drop the backlog
    // 5. What the fixed steps created.
    s.runPendingStarts();
    // 6-8. Frame updates, delayed calls and routines, late updates.
    s.update();
    s.runInvocationsAndRoutines();
    s.lateUpdate();
    // 9. Systems and modules after the updates.
    s.systemsFrameUpdate(float(t.deltaTime));
  }
  for (auto& m : modules_) m->afterUpdate(*this);
  // 10. Animator IK.
  if (scene_) scene_->animatorIk();
  // 11-12. Rendering and the GUI pass.
  if (!config_.headless)
    for (auto& m : modules_) m->render(*this);
  for (auto& m : modules_) m->gui(*this);
  // 13. End of frame: destruction, then a requested scene load.
  if (scene_) scene_->endOfFrame();
  if (pendingLoad_) {
    std::string name = *pendingLoad_;
    pendingLoad_.reset();
    Status s = loadSceneNow(name);
    if (!s) Log::error("engine", "cannot load scene '" + name + "': " + s.message());
  }
  // 14. Per-frame input edges.
  for (auto& m : modules_) m->endFrame(*this);
  if (framesToHeapRelease_ > 0 && --framesToHeapRelease_ == 0) {
    releaseFreeHeap();
    if (!config_.headless) framesToHeapRelease_ = kHeapReleaseInterval;
  }
}

void Engine::run(std::optional<double> seconds, std::optional<uint64_t> frames) {
  uint64_t count = 0;
  const double start = Time::state().time;
  while (!quitRequested_) {
    if (frames && count >= *frames) break;
    if (seconds && Time::state().time - start >= *seconds - 1e-9) break;
    step();
    ++count;
  }
}

}  // namespace racer
