#include "vehicle/skid_trail.h"

#include "platform/render/trail_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(SkidTrail)

std::vector<SkidTrail::Spare> SkidTrail::spares_;

namespace {
/// Drops the points of every trail on `object` and below it.
void clearTrails(GameObject& object) {
  for (const auto& c : object.components())
    if (auto* trail = dynamic_cast<TrailRenderer*>(c.get())) trail->clear();
  Transform& t = object.transform();
  for (size_t i = 0; i < t.childCount(); ++i)
    if (Transform* child = t.child(i)) clearTrails(child->gameObject());
}
}  // namespace

void SkidTrail::onStart() {
  // A routine's first step runs in the frame after this one.
  startRoutine([this] {
    if (due_) {
      end();
      return RoutineStep::Continue;
    }
    const Transform* parent = transform().parent();
    if (parent && !parent->parent() && !scheduled_) {
      // Detached: scheduling again every frame would only add later deadlines, and the
      // earliest one wins, so once is enough.
      scheduled_ = true;
      if (source_.empty())
        scene().destroy(gameObject(), persistTime);
      else
        deadline_ = std::min(deadline_, Time::timeAsDouble() + double(persistTime));
    }
    // Like a delayed destroy: the mark stays for the rest of the frame its deadline passes.
    if (Time::timeAsDouble() >= deadline_) due_ = true;
    return RoutineStep::Continue;
  });
}

void SkidTrail::finishWithin(float seconds) {
  if (source_.empty()) {
    scene().destroy(gameObject(), seconds);
    return;
  }
  deadline_ = std::min(deadline_, Time::timeAsDouble() + double(seconds));
}

void SkidTrail::end() {
  due_ = false;
  spare_ = true;
  clearTrails(gameObject());
  gameObject().setActive(false);
  spares_.push_back({source_, Ref<SkidTrail>(this)});
}

GameObject* SkidTrail::takeSpare(const Scene& scene, Handle templateRoot) {
  for (size_t i = 0; i < spares_.size();) {
    SkidTrail* trail = spares_[i].trail.get();
    if (!trail || trail->destroyRequested() || !trail->spare_) {
      spares_[i] = spares_.back();  // destroyed with its scene or holder
      spares_.pop_back();
      continue;
    }
    if (spares_[i].source == templateRoot && &trail->scene() == &scene) {
      spares_[i] = spares_.back();
      spares_.pop_back();
      trail->spare_ = false;
      trail->scheduled_ = false;
      trail->due_ = false;
      trail->deadline_ = std::numeric_limits<double>::infinity();
      return &trail->gameObject();
    }
    ++i;
  }
  return nullptr;
}

}  // namespace racer
