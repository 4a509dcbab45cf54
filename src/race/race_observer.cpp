#include "race/race_observer.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "race/fall_recovery.h"
#include "race/opponent_assist.h"
#include "race/race_manager.h"
#include "track/road_probe.h"
#include "track/track_surface.h"

namespace racer {

RaceObserver::RaceObserver() = default;
RaceObserver::~RaceObserver() = default;

const RoadProbe* RaceObserver::road() {
  if (!roadLooked_) {
    roadLooked_ = true;
    for (TrackSurface* surface : scene().findComponents<TrackSurface>())
      if (const TrackAsset* track = surface->track.get()) {
        road_ = std::make_unique<RoadProbe>(track->geometry);
        break;
      }
  }
  return road_.get();
}

void RaceObserver::onLateUpdate() {
  RaceManager* race = manager.get();
  if (!race || !race->gameStarted) return;
  const size_t n = race->racerInfo.size();
  records_.resize(n);
  watch_.resize(n);
  const bool racing = race->countUp;
  const FallRecovery* recovery = race->getComponent<FallRecovery>();
  // Passages happen in the frame's physics steps, before the race clock moves on: they
  // carry the clock as the last frame left it.
  const float clock = clockBefore_;
  clockBefore_ = racing ? race->gameTime : 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const RacerInfo& info = race->racerInfo[i];
    Record& record = records_[i];
    Watch& seen = watch_[i];
    if (!racing) {
      seen.lap = info.lap;
      seen.helper = info.assist;
      seen.assisted = info.assist ? info.assist->putBacks() : 0;
      seen.fallen = recovery ? recovery->putBacks(i) : 0;
      continue;
    }
    auto lapDone = [&] {
      const float lap = clock - record.lastLapEnd;
      if (record.bestLap <= 0.0f || lap < record.bestLap) record.bestLap = lap;
      ++record.lapsDone;
      record.lastLapEnd = clock;
    };
    if (!record.finished) {
      // The lap counter moves on for every lap but the last; the last one finishes.
      for (; seen.lap < info.lap; ++seen.lap) lapDone();
      seen.lap = info.lap;
      if (info.finishedRace) {
        lapDone();
        record.finished = true;
        record.finishTime = clock;
      }
    }
    if (!record.finished && road())
      if (const GameObject* car = info.racer.get())
        record.lowestHeight =
            std::min(record.lowestHeight, road_->locate(car->transform().position()).height);
    // Put-backs: the assist's count moving on, and the fall recovery's for a car without one.
    OpponentAssist* helper = info.assist.get();
    if (seen.helper.get() != helper) {
      seen.helper = helper;
      seen.assisted = 0;
    }
    const int32_t assisted = helper ? helper->putBacks() : 0;
    const int32_t fallen = recovery ? recovery->putBacks(i) : 0;
    if (!record.finished) record.putBacks += (assisted - seen.assisted) + (fallen - seen.fallen);
    seen.assisted = assisted;
    seen.fallen = fallen;
  }
}

}  // namespace racer
