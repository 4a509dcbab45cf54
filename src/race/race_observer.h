#pragma once
// RaceObserver: watches a running race from outside and keeps what the race itself does
// not: every racer's lap times, best lap and put-backs. Tools that run races (the results
// command, benches, tests) add it to the race scene; the race rules never read it.
//
// It looks at the race manager once per frame, after every update (onLateUpdate):
//  - a lap ends in the frame the racer's lap counter moves on (the last one: in the frame
//    the racer finishes); checkpoints are passed in the physics steps, so the lap carries
//    the race clock as the frame before left it, less the clock when the lap began (0 at
//    the release for the first lap);
//  - a put-back is the assist returning the car to its route (its count of put-backs moves
//    on), or the fall recovery putting a car without an assist back on its checkpoint;
//  - a car's height above the road is that of its origin (the middle of its body) over the
//    road surface it is on or beside (RoadProbe over the scene's track), once per frame.
// All from the release until the racer finishes.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class OpponentAssist;
class RaceManager;
class RoadProbe;

class RaceObserver : public Behaviour {
 public:
  struct Record {
    int32_t lapsDone = 0;      ///< laps completed
    float bestLap = 0.0f;      ///< fastest completed lap (s); 0 = none yet
    float lastLapEnd = 0.0f;   ///< race clock when the current lap began (s)
    int32_t putBacks = 0;      ///< times the assist put the car back on the route
    bool finished = false;
    float finishTime = 0.0f;   ///< race clock at the finish (s)
    /// Lowest height of the car above the road (m); infinity when the scene has no track.
    float lowestHeight = std::numeric_limits<float>::infinity();
  };

  Ref<RaceManager> manager;  ///< the race watched (set by whoever adds the observer)

  /// One record per racer, index as in the race manager's list (0 = the player).
  const std::vector<Record>& records() const { return records_; }

  RaceObserver();
  ~RaceObserver() override;

  void onLateUpdate() override;

 private:
  struct Watch {
    int32_t lap = 1;
    Ref<OpponentAssist> helper;  // the assist whose count `assisted` is
    int32_t assisted = 0;        // the assist's put-backs seen so far
    int32_t fallen = 0;          // the fall recovery's put-backs of the car seen so far
  };
  const RoadProbe* road();

  std::vector<Record> records_;
  std::vector<Watch> watch_;
  float clockBefore_ = 0.0f;
  std::unique_ptr<RoadProbe> road_;
  bool roadLooked_ = false;  // the scene was searched for a track
};

}  // namespace racer
