#pragma once
// Engine: the process-wide services and the frame loop.
//
// One call of step() runs one frame, in this order (the only place it is written):
//   1. modules: beginFrame          input devices polled, injected input applied
//   2. clock: frame time added      (headless: exactly one fixed step, 0.02 s, unless
//                                    --frame-time says otherwise; time scale multiplies it)
//   3. pending onStart calls        for behaviours created or enabled since the last frame
//   4. fixed steps                  while a whole fixed step of game time is due (none at time
//                                    scale 0): onFixedUpdate of every behaviour, then the scene
//                                    systems (physics step, then its trigger and collision
//                                    callbacks, one enter per pair)
//   5. pending onStart calls again  for what the fixed steps created
//   6. onUpdate
//   7. due delayed invocations, then per-frame routines
//   8. onLateUpdate
//   9. scene systems' frame update, modules: afterUpdate (audio model, particles, trails;
//                                    animation: bones back from last frame's IK, then clips)
//  10. animator IK pass             goals cleared, onAnimatorIk sets them, animators solve
//  11. modules: render              (windowed only)
//  12. GUI pass                     modules: gui (pointer events, onGui)
//  13. end of frame                 deferred destruction, then a requested scene load
//  14. modules: endFrame            per-frame input edges cleared
// No exception leaves step(): every behaviour callback is guarded by Scene::safeCall.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/core/result.h"
#include "platform/core/type_slots.h"
#include "platform/engine/engine_module.h"
#include "platform/math/random.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/store/progress_store.h"

namespace racer {

/// The engine is the context (scene_context.h) of the scene it runs.
class Engine : public SceneContext {
 public:
  struct Config {
    std::filesystem::path assetRoot = RACER_ASSET_DIR;  ///< folder holding scenes/, data/, ...
    std::filesystem::path dataDir;   ///< folder of the save store; empty = the user's data folder
    bool inMemoryStore = false;      ///< tests: a store that is never written to disk
    bool headless = true;
    double frameTime = 0.02;         ///< headless frame length (s), > 0
    uint64_t seed = 1;               ///< seed of the shared random source
    /// Headless only: nothing is ever drawn or heard, so what only a picture or a speaker
    /// uses is skipped (SceneContext::simulationOnly). Tools that look at trails, particles
    /// or the audio mix of a headless run leave it off.
    bool simulationOnly = false;
  };

  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this process (asserts that one exists).
  static Engine& instance();
  static bool exists();

  const Config& config() const { return config_; }
  AssetDatabase& assets() { return *assets_; }
  ProgressStore& store() override { return *store_; }
  Random& random() override { return random_; }
  bool headless() const { return config_.headless; }
  bool simulationOnly() const override { return config_.headless && config_.simulationOnly; }

  // ---- Scenes ----------------------------------------------------------------------------
  /// Loads scene `name` now (start-up, tests). On error the current scene stays.
  Status loadSceneNow(const std::string& name);
  /// Reads and checks scene `name` without making it current: nothing in it runs (tools,
  /// checks of authored files).
  Result<std::unique_ptr<Scene>> readScene(const std::string& name);
  /// Replaces the active scene at the end of the current frame.
  void loadScene(const std::string& name) override;
  /// A new empty scene (tests, tools).
  Scene& newScene(const std::string& name);
  Scene& scene();
  bool hasScene() const { return scene_ != nullptr; }
  const std::string& activeSceneName() const;
  /// The scene load requested for the end of this frame, if any.
  const std::optional<std::string>& pendingSceneLoad() const { return pendingLoad_; }
  /// Message of the last scene load that failed (empty when none failed).
  const std::string& lastLoadError() const { return lastLoadError_; }

  // ---- Loop ------------------------------------------------------------------------------
  /// One frame. `frameSeconds` < 0 uses the configured headless frame time.
  void step(double frameSeconds = -1);
  /// Runs frames until `seconds` of game time have passed, `frames` frames ran or quit.
  void run(std::optional<double> seconds, std::optional<uint64_t> frames);
  void quit(int exitCode = 0) override {
    quitRequested_ = true;
    exitCode_ = exitCode;
  }
  bool quitRequested() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }

  // ---- Modules ---------------------------------------------------------------------------
  template <class T>
  T& addModule(std::unique_ptr<T> module) {
    T& ref = *module;
    moduleIndex_[std::type_index(typeid(T))] = module.get();
    moduleAddresses_[std::type_index(typeid(T))] = &ref;
    forgetModules();
    moduleSlots_.set<T>(module.get());
    modules_.push_back(std::move(module));
    return ref;
  }
  template <class T>
  T* findModule() const {
    if (EngineModule* cached = moduleSlots_.get<T>()) return static_cast<T*>(cached);
    auto it = moduleIndex_.find(std::type_index(typeid(T)));
    if (it == moduleIndex_.end()) return nullptr;
    moduleSlots_.set<T>(it->second);
    return static_cast<T*>(it->second);
  }
  template <class T>
  T& module() const {
    T* m = findModule<T>();
    RACER_ASSERT(m != nullptr);
    return *m;
  }

 protected:
  /// The bare loop: no component types and no modules. Runs are built on StandardEngine
  /// (platform/startup/), which adds them.
  explicit Engine(Config config);

 private:
  void activate(std::unique_ptr<Scene> next);
  void* findModuleOfType(const std::type_info& type) const override;

  Config config_;
  std::unique_ptr<AssetDatabase> assets_;
  std::unique_ptr<ProgressStore> store_;
  Random random_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::string> pendingLoad_;
  std::string lastLoadError_;
  int framesToHeapRelease_ = 0;  // counts down after a scene load; at 0 the free heap goes back
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::unordered_map<std::type_index, EngineModule*> moduleIndex_;
  std::unordered_map<std::type_index, void*> moduleAddresses_;  // each module as its own type
  mutable TypeSlots<EngineModule> moduleSlots_;  // moduleIndex_ by type slot, filled on look-up
  bool quitRequested_ = false;
  int exitCode_ = 0;
};

/// Shorthand for Engine::instance().
inline Engine& engine() { return Engine::instance(); }

}  // namespace racer
