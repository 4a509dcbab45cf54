/*
 * Compares each racer's height with a limit in every physics step and puts back a car that is
 * below it. The limit is worked out once, from the track or else the course, and kept. A car's
 * assist gets the first chance to move it; the checkpoint route takes over when there is no assist
 * or it declines.
 */
#include "race/fall_recovery.h"

#include <algorithm>

#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "race/opponent_assist.h"
#include "race/race_manager.h"
#include "track/track_surface.h"
#include "vehicle/waypoint_circuit.h"

namespace racer {

RACER_REFLECT_IMPL(FallRecovery)

namespace {

void stop(GameObject& car) {
  if (RigidBody* body = car.getComponent<RigidBody>()) {
    body->setVelocity(Vec3::zero());
    body->setAngularVelocity(Vec3::zero());
  }
}

}  // namespace

float FallRecovery::lowestRoad(const RaceManager& race) const {
  // A track knows its lowest road; its ground lies just under it.
  for (TrackSurface* surface : scene().findComponents<TrackSurface>())
    if (const TrackAsset* track = surface->track.get()) return track->geometry.groundHeight;
  // Otherwise the lowest place of the course the race knows.
  float lowest = std::numeric_limits<float>::infinity();
  auto consider = [&lowest](const Ref<GameObject>& place) {
    if (const GameObject* o = place.get()) lowest = std::min(lowest, o->transform().position().y);
  };
  for (const Ref<GameObject>& checkpoint : race.checkpoints) consider(checkpoint);
  for (const Ref<GameObject>& start : race.spawnPoints) consider(start);
  if (const WaypointCircuit* route = race.getComponent<WaypointCircuit>())
    for (const Ref<GameObject>& point : route->waypoints()) consider(point);
  return lowest;
}

float FallRecovery::fallLimit() {
  // Until a race manager is found this returns minus infinity, which no height is below, and the
  // next call tries again. Once the limit is known, changes to fallDepth have no effect.
  if (!limitKnown_) {
    RaceManager* race = getComponent<RaceManager>();
    if (!race) return fallLimit_;
    race_ = race;
    // A lowest road at -2 with a depth of 3 gives a limit of -5; a negative depth counts as 0.
    fallLimit_ = lowestRoad(*race) - std::max(fallDepth, 0.0f);
    limitKnown_ = true;
  }
  return fallLimit_;
}

void FallRecovery::putBackOnCheckpoint(RaceManager& race, size_t racer, GameObject& car) {
  race.resetLostRacer(int(racer));
  const RacerInfo& info = race.racerInfo[racer];
  // checkpointsPassed is a count, so 3 means index 2, and 0 wraps to the last checkpoint of the
  // course.
  int i = info.checkpointsPassed - 1;
  if (i < 0) i = int(race.checkpoints.size()) - 1;
  if (i >= 0 && size_t(i) < race.checkpoints.size())
    if (const GameObject* checkpoint = race.checkpoints[size_t(i)].get())
      car.transform().setRotation(checkpoint->transform().rotation());
  putBacks_.resize(std::max(putBacks_.size(), racer + 1), 0);
  ++putBacks_[racer];
}

void FallRecovery::onFixedUpdate() {
  // This call comes before race_ is read, because the first successful one sets it.
  const float limit = fallLimit();
  RaceManager* race = race_.get();
  if (!race) return;
  for (size_t i = 0; i < race->racerInfo.size(); ++i) {
    const RacerInfo& info = race->racerInfo[i];
    GameObject* car = info.racer.get();
    // The negated test also skips a car whose height is NaN.
    if (!car || !(car->transform().position().y < limit)) continue;
    OpponentAssist* assist = info.assist.get();
    if (!assist || !assist->putBackNow()) putBackOnCheckpoint(*race, i, *car);
    stop(*car);
  }
}

}  // namespace racer
