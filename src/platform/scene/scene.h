#pragma once
// Scene: the objects of one loaded scene, their behaviours' callbacks, delayed
// calls, routines, deferred destruction and per-scene systems (physics).
//
// A scene is either playing (a game scene: components get their callbacks) or
// not (an object template kept in memory, or a scene opened by a tool: nothing
// runs). The frame loop (Engine::step, engine.h) calls the phase functions in
// the order written there.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/result.h"
#include "platform/core/type_slots.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_context.h"
#include "platform/scene/scene_system.h"
#include "platform/scene/type_registry.h"

namespace racer {

class AssetDatabase;
class JsonPath;
class ObjectTemplate;
class SceneContext;
struct SceneReadContext;
struct WriteContext;

class Scene {
 public:
  /// Objects read from files (and copies made of templates) nest at most this deep, counting
  /// the objects they are placed under; the shipped scenes nest 7 levels.
  static constexpr int kMaxObjectDepth = 64;

  explicit Scene(std::string name, bool playing = true, AssetDatabase* assets = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool isPlaying() const { return playing_; }
  AssetDatabase* assets() const { return assets_; }
  /// What the components reach of the program that runs the scene (scene_context.h); only a
  /// scene that is run has one (asserts).
  SceneContext& context() const {
    RACER_ASSERT(context_ != nullptr);
    return *context_;
  }
  bool hasContext() const { return context_ != nullptr; }
  /// Set by the program that runs the scene, before its objects come alive.
  void setContext(SceneContext* context) { context_ = context; }

  // ---- Objects -------------------------------------------------------------------------
  /// A new empty active object (top-level unless a parent is given).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// Copies `source` and everything below it with all components; references between the
  /// copied objects point at the copies, references to anything else stay. The copy is
  /// top-level unless a parent is given, and keeps the source's local pose.
  GameObject& instantiate(const GameObject& source, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& source, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  GameObject& instantiate(const ObjectTemplate& tmpl, GameObject* parent = nullptr);
  GameObject& instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);

  /// Destroys at the end of the frame (or `delaySeconds` of game time later). Destroying an
  /// object destroys its children and components.
  void destroy(GameObject& object, float delaySeconds = 0.0f);
  void destroy(Component& component, float delaySeconds = 0.0f);
  /// Destroys at once (tools, edit time). Never call it from a callback of the object itself.
  void destroyImmediate(GameObject& object);

  /// The first active object named `name`, or null.
  GameObject* find(std::string_view name) const;
  /// The first object named `name`, active or not.
  GameObject* findIncludingInactive(std::string_view name) const;
  /// Active objects with the given tag.
  std::vector<GameObject*> findWithTag(std::string_view tag) const;
  /// Top-level objects in order.
  std::vector<GameObject*> roots() const;
  size_t objectCount() const { return objects_.size(); }
  /// Every component of type T on active objects (includeInactive: on all objects).
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    appendComponents(out, includeInactive);
    return out;
  }
  /// The same, appended to `out` (no allocation once `out` has room: for repeated looks).
  template <class T>
  void appendComponents(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& r : roots_)
      if (GameObject* root = r.get()) root->appendComponentsInChildren(out, includeInactive);
  }

  // ---- Systems ---------------------------------------------------------------------------
  template <class T>
  T& system() {
    if (SceneSystem* cached = systemSlots_.get<T>()) return static_cast<T&>(*cached);
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) {
      systemSlots_.set<T>(it->second.get());
      return static_cast<T&>(*it->second);
    }
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    systems_.emplace(std::type_index(typeid(T)), std::move(owned));
    systemOrder_.push_back(&ref);
    systemSlots_.set<T>(&ref);
    return ref;
  }
  template <class T>
  T* findSystem() const {
    if (SceneSystem* cached = systemSlots_.get<T>()) return static_cast<T*>(cached);
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it == systems_.end()) return nullptr;
    systemSlots_.set<T>(it->second.get());
    return static_cast<T*>(it->second.get());
  }

  // ---- Frame phases (called by the engine's frame loop) ---------------------------------
  void runPendingStarts();
  void fixedUpdate(float dt);
  void update();
  void runInvocationsAndRoutines();
  void lateUpdate();
  void systemsFrameUpdate(float dt);
  void animatorIk();
  /// onGui of every behaviour; `beforeEach` runs before each call (the UI module resets the
  /// drawing colour and depth there).
  void gui(GuiEvent& event, const std::function<void()>& beforeEach = nullptr);
  void endOfFrame();
  /// Destroys every object now (scene unload); callbacks run.
  void clear();

  /// Runs `fn` (a callback of `behaviour`), catching and logging anything it throws so that
  /// one failing behaviour never stops the loop.
  template <class F>
  void safeCall(Component& component, const char* what, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      reportFailure(component, what, e.what());
    }
  }

  // ---- Loading and saving ----------------------------------------------------------------
  /// Builds objects from a scene document {"objects": [...]}. On any error nothing is created
  /// and the message names the file and the place in it.
  Status loadObjects(const nlohmann::json& document, const std::string& fileLabel);
  /// Reads a whole object description (as in scene files) under `parent`. Used for templates.
  Result<GameObject*> readObject(const nlohmann::json& description, const std::string& fileLabel,
                                 const std::string& pointer = "", GameObject* parent = nullptr);
  /// Writes every top-level object as a scene document.
  nlohmann::json writeDocument() const;
  /// Writes one object and its descendants (ids local to the result).
  nlohmann::json writeObject(const GameObject& object, WriteContext& context) const;

  /// Makes every active object of a freshly loaded scene alive (creation callbacks).
  void awakenAll();
  /// While set, objects read into this scene wait for awakenAll() (scene loads).
  void setDeferAwaken(bool defer) { deferAwaken_ = defer; }

  // ---- Internal hooks used by GameObject and Behaviour --------------------------------------
  void onComponentAttached(GameObject& object, Component& component);
  void onActiveChanged(GameObject& object, bool wasActiveInHierarchy);
  void onEnabledChanged(Behaviour& behaviour);
  void onParentChanged(GameObject& object, bool wasActiveInHierarchy);

  struct Invocation {
    Ref<Behaviour> target;
    std::string method;
    double due;
    double period;  // <= 0: once
    bool cancelled;
  };
  void addInvocation(Behaviour& target, std::string_view method, double delay, double period);
  void cancelInvocations(const Behaviour& target, std::string_view method);  // empty = all
  bool hasInvocation(const Behaviour& target, std::string_view method) const;
  void addRoutine(Behaviour& target, std::function<RoutineStep()> step);
  void stopRoutines(const Behaviour& target);

  /// Roots list maintenance (GameObject / Transform use these).
  void addRoot(GameObject& object);
  void removeRoot(GameObject& object);
  size_t rootIndex(const GameObject& object) const;

 private:
  struct Routine {
    Ref<Behaviour> target;
    std::function<RoutineStep()> step;
    uint64_t firstFrame;
  };
  struct DelayedDestroy {
    Handle target;
    double due;
  };

  GameObject& makeObject(std::string name, GameObject* parent);
  void awaken(GameObject& object);
  void awakenComponent(Component& component);
  void deactivateTree(GameObject& object);
  void activateTree(GameObject& object);
  void enableBehaviour(Behaviour& b);
  void disableBehaviour(Behaviour& b);
  void registerHooks(Behaviour& b);
  void markDestroyed(GameObject& object);
  void destroyNow(GameObject& object);
  void destroyComponentNow(Component& component);
  void reportFailure(Component& component, const char* what, const char* message);
  GameObject* readObjectRecursive(const nlohmann::json& description, const JsonPath& pointer,
                                  GameObject* parent, SceneReadContext& ctx,
                                  std::vector<GameObject*>& created);
  void readComponents(GameObject& object, const nlohmann::json& list, const JsonPath& pointer,
                      SceneReadContext& ctx, bool overrideExisting);
  void assignIds(const GameObject& object, WriteContext& context, int& next) const;
  /// Reads a copy written by writeObject; errors name it as a copy of `sourceName`.
  GameObject& cloneFromJson(const nlohmann::json& description, GameObject* parent,
                            const std::string& sourceName, size_t objectCount);

  std::string name_;
  bool playing_;
  AssetDatabase* assets_;
  SceneContext* context_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Ref<GameObject>> roots_;

  // Behaviours that override each moment, in creation order (null once destroyed).
  std::vector<Behaviour*> fixedList_, updateList_, lateList_, guiList_, ikList_;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<Handle> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Invocation> invocations_;
  std::deque<Routine> routines_;  // a deque: a step may add routines while it runs
  bool listsDirty_ = false;
  int reading_ = 0;
  bool deferAwaken_ = false;  // > 0 while objects are being read: no callbacks yet

  std::map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  mutable TypeSlots<SceneSystem> systemSlots_;  // systems_ by type slot, filled on look-up
  std::vector<SceneSystem*> systemOrder_;
};

}  // namespace racer
