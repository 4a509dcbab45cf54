/*
 * Supplies a behaviour that records its lifecycle callbacks, plus the engine settings the scene
 * tests run with. A test registers the type first, drives the engine and can then look at the
 * order of entries in the log. That log is shared by the whole process and grows until a test
 * clears it.
 */
#pragma once
// Test behaviours shared by the scene tests.
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/reflect.h"

namespace racer::test {

/// Every callback appends "<name>.<moment>" to one shared log.
inline std::vector<std::string>& probeLog() {
  // A static inside an inline function is one object across all source files that include it,
  // built on first use.
  static std::vector<std::string> log;
  return log;
}

class Probe : public Behaviour {
 public:
  std::string label = "probe";
  std::function<void(Probe&)> onUpdateHook;  // test code run inside onUpdate
  std::function<void(Probe&)> onFixedHook;   // test code run inside onFixedUpdate
  Ref<GameObject> other;                      // for reference tests
  int calls = 0;

  template <class V>
  void reflect(V& v) {
    v("label", label)("other", other);
  }
  void readFields(JsonReader& r) override { reflect(r); }
  // reflect() takes its fields as non-const so that reading can fill them. Writing casts the const
  // away, which holds as long as the writer doesn't change a field.
  void writeFields(JsonWriter& w) const override { const_cast<Probe*>(this)->reflect(w); }

  void note(const char* moment) { probeLog().push_back(label + "." + moment); }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onFixedUpdate() override {
    note("fixed");
    if (onFixedHook) onFixedHook(*this);
  }
  void onUpdate() override {
    note("update");
    if (onUpdateHook) onUpdateHook(*this);
  }
  void onLateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void Ping() {
    ++calls;
    note("ping");
  }
};

inline void registerProbe() {
  auto& r = TypeRegistry::instance();
  // Many tests in one process call this, so the type is added only the first time.
  if (!r.find("Probe")) r.add<Probe>("Probe").method("Ping", &Probe::Ping);
}

inline Engine::Config testConfig() {
  Engine::Config c;
  c.inMemoryStore = true;
  c.assetRoot = RACER_TEST_DATA_DIR;
  return c;
}

}  // namespace racer::test
