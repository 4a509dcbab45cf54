/*
 * Keeps the enabled flag itself and leaves the rest to the scene, which holds delayed calls and
 * routines under this behaviour.
 */
#include "platform/scene/behaviour.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

void Behaviour::setEnabled(bool enabled) {
  // Only real changes reach the scene, and the flag already has its new value when they do.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  scene().onEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::invoke(std::string_view method, float delaySeconds) {
  scene().addInvocation(*this, method, delaySeconds, 0.0);
}
void Behaviour::invokeRepeating(std::string_view method, float delaySeconds, float periodSeconds) {
  // invoke() passes a period of 0 for a single call, so a zero or negative period becomes a tiny
  // positive one here.
  scene().addInvocation(*this, method, delaySeconds, periodSeconds > 0 ? periodSeconds : 1e-6);
}
void Behaviour::cancelInvoke(std::string_view method) { scene().cancelInvocations(*this, method); }
void Behaviour::cancelInvoke() { scene().cancelInvocations(*this, {}); }
bool Behaviour::isInvoking(std::string_view method) const {
  return scene().hasInvocation(*this, method);
}
void Behaviour::startRoutine(std::function<RoutineStep()> step) {
  scene().addRoutine(*this, std::move(step));
}
void Behaviour::stopAllRoutines() { scene().stopRoutines(*this); }

}  // namespace racer
