/*
 * Turns checkpoint passages and distances into a racer's score, and scores into places. Passages
 * change only positionScore; measure then adds the distance part, so a passage reaches totalScore,
 * and the ranking, at the next measure. Ranking sorts a copy of the totals and looks each racer's
 * total up in it.
 */
#include "race/race_rules.h"

#include <algorithm>
#include <cmath>

namespace racer {

Passage RaceRules::pass(RacerProgress& racer, int checkpointNumber) const {
  using Outcome = Passage::Outcome;
  if (checkpointNumber != racer.checkpointsPassed + 1) return {};  // a repeat, a skip, backwards
  // With zero checkpoints this rejects checkpoint 1 too, so no lap can complete.
  if (racer.checkpointsPassed >= course_.checkpoints) return {};   // beyond the course

  racer.checkpointsPassed += 1;
  racer.positionScore += kCheckpointScore;
  if (racer.checkpointsPassed < course_.checkpoints)
    return {Outcome::Checkpoint, racer.checkpointsPassed};

  // The last checkpoint: a lap is complete.
  racer.checkpointsPassed = 0;
  if (course_.laps > racer.lap) {
    racer.lap += 1;
    racer.positionScore += kLapScore;
    return {Outcome::Lap, 0};
  }
  // Returning here keeps finalStanding from being overwritten on extra laps.
  if (racer.finishedRace) return {Outcome::AfterFinish, -1};
  racer.finishedRace = true;
  racer.finalStanding = racer.position;
  return {Outcome::Finish, -1};
}

bool RaceRules::finishPastLastLap(RacerProgress& racer, float raceTime) const {
  // A normal finish leaves lap equal to laps; lap 3 with laps cut to 2 finishes here.
  if (racer.finishedRace || racer.lap < course_.laps + 1) return false;
  racer.finishedRace = true;
  racer.finishTime = raceTime;
  racer.finalStanding = racer.position;
  return true;
}

void RaceRules::measure(RacerProgress& racer, float distance) {
  racer.checkpointDistance = distance;
  const float ratio = racer.checkpointDistance / kDistanceScale;
  // 250 m costs 0.25 points, 1000 m costs 4.
  racer.distanceScore = -(ratio * ratio);
  racer.totalScore = racer.positionScore + racer.distanceScore;
}

std::vector<int32_t> Standings::panelPlaces(int racers, int playerPlace) {
  std::vector<int32_t> places;
  auto list = [&places](int first, int last) {
    for (int p = first; p <= last; ++p) places.push_back(p);
  };
  if (racers <= kPanelLines) {
    list(1, racers);
  } else if (playerPlace <= kPanelLines) {
    list(1, kPanelLines);
  } else {
    list(1, kPanelTop);
    // Place 10 of 12 adds 8, 9, 10; the start is at least 7, so the top five never repeat.
    if (playerPlace <= racers) list(playerPlace - (kPanelLines - kPanelTop - 1), playerPlace);
  }
  return places;
}

void Standings::sortHighToLow() {
  // A score that is not a number sorts last and matches no place.
  std::sort(sorted_.begin(), sorted_.end(), [](float a, float b) {
    // NaN compares false with everything, which would break the strict ordering std::sort
    // requires.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a > b;
  });
}

int32_t Standings::placeOf(float score) const {
  // Searching backwards finds the last equal score: 102 in 104, 102, 102 gives place 3.
  for (size_t j = sorted_.size(); j-- > 0;)
    if (sorted_[j] == score) return int32_t(j) + 1;
  return 0;
}

}  // namespace racer
