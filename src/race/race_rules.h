#pragma once
// RaceRules: how a race is scored, apart from any scene.
//
// A racer passes the checkpoints of the course in their order. A checkpoint counts only when
// it is the racer's next one: a repeat, a skipped checkpoint or one reached by driving
// backwards counts for nothing. Passing the last checkpoint of the course completes a lap;
// completing the last lap finishes the race and freezes the racer's place as its final
// standing. A finished racer goes on passing checkpoints (it keeps its place in the
// standings) but begins no new lap.
//
// The standings rank the racers by a score that grows with the laps and checkpoints done and
// falls with the distance to the next checkpoint:
//   +2 per checkpoint passed, +100 per new lap begun, -(distance / 500 m)^2.
// The distance term is small next to a checkpoint's worth while a racer is closer than about
// 700 m to its next one; further away it can put a racer behind one who has passed a
// checkpoint fewer. Racers with exactly the same score share the worst place of their group
// (two racers level at the front are both 2nd).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace racer {

/// Where one racer stands in the race. Racer records of the race scene (RacerInfo) extend it
/// with the racer's car and driver.
struct RacerProgress {
  int32_t position = 1;             ///< current place (1-based)
  int32_t lap = 1;                  ///< lap the racer is on (1-based)
  bool finishedRace = false;        ///< the racer has finished
  int32_t finalStanding = 0;        ///< place frozen at the finish
  float finishTime = 0.0f;          ///< race time at the finish (s); the player's only
  int32_t checkpointsPassed = 0;    ///< checkpoints passed on this lap (0 .. checkpoints-1)
  float checkpointDistance = 0.0f;  ///< straight-line distance to the next checkpoint (m)
  float positionScore = 0.0f;       ///< +2 per checkpoint, +100 per new lap
  float distanceScore = 0.0f;       ///< -(checkpointDistance / 500)^2
  float totalScore = 0.0f;          ///< positionScore + distanceScore; the ranking key
};

/// The laps and checkpoints of one race.
struct Course {
  int32_t checkpoints = 0;  ///< checkpoints per lap (>= 1 for a race that can be finished)
  int32_t laps = 1;         ///< laps to finish (>= 1)
};

/// What one checkpoint passage came to.
struct Passage {
  enum class Outcome {
    NotNext,      ///< not the racer's next checkpoint: nothing counted
    Checkpoint,   ///< counted; the racer aims at the following checkpoint
    Lap,          ///< the last checkpoint of a lap before the last: a new lap begins
    Finish,       ///< the last checkpoint of the last lap: the racer has finished
    AfterFinish,  ///< a finished racer completed another lap: no new lap, the standing stays
  };
  Outcome outcome = Outcome::NotNext;
  /// The checkpoint the racer aims at now (0-based), or -1 when it stays the one it was (the
  /// finish line stays the target of a finished racer's last lap).
  int32_t target = -1;

  bool counted() const { return outcome != Outcome::NotNext; }
};

class RaceRules {
 public:
  static constexpr float kCheckpointScore = 2.0f;  ///< score per checkpoint passed
  static constexpr float kLapScore = 100.0f;       ///< score per new lap begun
  static constexpr float kDistanceScale = 500.0f;  ///< distance whose square costs 1 point (m)

  explicit RaceRules(Course course) : course_(course) {}
  const Course& course() const { return course_; }

  /// The racer's car entered checkpoint `checkpointNumber` (1-based, as the gates are
  /// numbered).
  Passage pass(RacerProgress& racer, int checkpointNumber) const;

  /// Finishes a racer who is on a lap past the last one (laps lowered during the race); its
  /// finish time is `raceTime`. True when it finished now.
  bool finishPastLastLap(RacerProgress& racer, float raceTime) const;

  /// Takes the racer's distance to its next checkpoint (m) into its score.
  static void measure(RacerProgress& racer, float distance);

 private:
  Course course_;
};

/// Places from the racers' scores, keeping its sort buffer between passes, and the places the
/// standings panel lists.
class Standings {
 public:
  /// Lines of the standings panel.
  static constexpr int kPanelLines = 8;
  /// Places the panel lists first whatever the player's place, with more racers than lines.
  static constexpr int kPanelTop = 5;

  /// The places the panel lists, top to bottom: every place with up to kPanelLines racers;
  /// with more, places 1 .. 5 and then 6 .. 8 while the player is among the first eight, else
  /// the two places ahead of the player and its own (a player place outside the race: the
  /// first five only).
  static std::vector<int32_t> panelPlaces(int racers, int playerPlace);

  /// Sets every racer's place from its totalScore: the number of racers, itself included,
  /// scoring at least as much. A racer whose score is not a number keeps its place.
  template <class Racer>
  void rank(std::vector<Racer>& racers) {
    sorted_.resize(racers.size());
    for (size_t i = 0; i < racers.size(); ++i) sorted_[i] = racers[i].totalScore;
    sortHighToLow();
    for (Racer& racer : racers)
      if (const int32_t place = placeOf(racer.totalScore); place > 0) racer.position = place;
  }

 private:
  void sortHighToLow();
  /// 1 + the last index of `score` in the sorted scores; 0 when it is not there (not a number).
  int32_t placeOf(float score) const;

  std::vector<float> sorted_;
};

}  // namespace racer
