#pragma once
// SceneContext: what the components of a playing scene reach of the program that runs it,
// instead of a global: the save store, the shared random source, scene changes, quitting,
// and the program's modules (input, UI, quality levels, audio, ...) found by their type.
//
// The engine is the context of every scene it runs (Engine derives from SceneContext and
// hands itself to a scene when the scene becomes the active one). A component reaches it
// through its scene:
//   ProgressStore& store = context().store();          // Component::context()
//   if (Input* input = context().findModule<Input>()) ...
// Scenes that nothing runs (object templates, scenes a tool opens) have no context.
#include <string>
#include <typeinfo>

#include "platform/core/errors.h"
#include "platform/core/type_slots.h"

namespace racer {

class ProgressStore;
class Random;

class SceneContext {
 public:
  /// The save store.
  virtual ProgressStore& store() = 0;
  /// The shared random source (seeded once per run: the same seed gives the same race).
  virtual Random& random() = 0;
  /// Replaces the running scene by scene `name` at the end of the current frame.
  virtual void loadScene(const std::string& name) = 0;
  /// Ends the program at the end of the current frame.
  virtual void quit(int exitCode = 0) = 0;
  /// True when nothing of the scene is ever drawn or heard (a headless race run): what only a
  /// picture or a speaker uses (the audio mix, trails, particles, skid marks) may be skipped.
  /// Everything the simulation reads runs as always, so results are the same bits.
  virtual bool simulationOnly() const { return false; }

  /// The program's module registered as type T, or null when it has none.
  template <class T>
  T* findModule() const {
    void* found = modules_.get<T>();
    if (!found) {
      found = findModuleOfType(typeid(T));
      if (found) modules_.set<T>(found);
    }
    return static_cast<T*>(found);
  }
  /// The same for a module the program always has (asserts that it is there).
  template <class T>
  T& module() const {
    T* found = findModule<T>();
    RACER_ASSERT(found != nullptr);
    return *found;
  }

 protected:
  ~SceneContext() = default;
  /// The module registered as `type`, as a pointer to that type, or null.
  virtual void* findModuleOfType(const std::type_info& type) const = 0;
  /// Forgets what was found: the owner calls it when a module is added or replaced.
  void forgetModules() { modules_.clear(); }

 private:
  mutable TypeSlots<void> modules_;  // what findModuleOfType found, by type slot
};

}  // namespace racer
