#pragma once
// A behaviour for UI tests: its registered operations note their calls.
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace racer::test {

class UiTarget : public Behaviour {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Take(int v) { calls.push_back("Take " + std::to_string(v)); }
  void Amount(float v) { calls.push_back("Amount " + std::to_string(v)); }
  void Flag(bool v) { calls.push_back(v ? "Flag on" : "Flag off"); }
};

/// Registers the types before the fixture's members use them.
struct RegisterUiTarget {
  RegisterUiTarget() {
    auto& r = TypeRegistry::instance();
    if (!r.find("UiTarget"))
      r.add<UiTarget>("UiTarget")
          .method("Hit", &UiTarget::Hit)
          .method("Take", &UiTarget::Take)
          .method("Amount", &UiTarget::Amount)
          .method("Flag", &UiTarget::Flag);
  }
};

inline Engine::Config uiTestConfig() {
  Engine::Config c;
  c.inMemoryStore = true;
  return c;
}

}  // namespace racer::test
