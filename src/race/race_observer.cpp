#include "race/race_observer.h"

#include "race/vek_ai_helper.h"
#include "race/vek_scene_manager.h"

namespace racer {

void RaceObserver::onLateUpdate() {
  Vek_SceneManager* race = manager.get();
  if (!race || !race->gameStarted) return;
  const size_t n = race->racerInfo.size();
  records_.resize(n);
  watch_.resize(n);
  const bool racing = race->countUp;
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
    const Vek_AIHelper* helper = info.aIHelper.get();
    if (!helper || !helper->isActiveAndEnabled() || record.finished) {
      seen.stuckDue = false;
      continue;
    }
    if (helper->timer == 0.0f) ++record.putBacks;
    if (seen.stuckDue) ++record.putBacks;
    seen.stuckDue = helper->stuckTimer >= helper->stuckReset;
  }
}

}  // namespace racer
