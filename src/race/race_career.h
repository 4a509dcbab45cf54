#pragma once
// RaceCareer: the player's progress from race to race, apart from any scene. What a race
// starts with (the stored race, its laps, the car, the money and the prizes of the podium, the
// race's best time), what a finish earns (the prize of places 1 to 3, a new best time, and,
// with "AutoUnlockNextRace" on, the next race opened and chosen), and what a restart replays
// (the race that was played, even after a finish chose the next one).
//
// A finish reaches the store in one transaction: a game that dies half way keeps the best
// time, the money and the unlock together or none of them. The money is the store's
// "Currency"; a new player who has none stored has the starting money, as in the garage.
//
// A RaceCareer holds references to the store and the shared race record for as long as one
// handler runs; make one where it is needed (RaceManager::career()).
#include <cstdint>
#include <string>

namespace racer {

class ProgressStore;
class RaceData;

/// What a finish came to.
struct RaceFinish {
  int32_t race = 0;         ///< the race finished
  int32_t place = 0;        ///< the player's final standing
  float time = 0.0f;        ///< finish time (s)
  bool bestTime = false;    ///< under the race's best time: stored as its new best
  bool podium = false;      ///< places 1 .. 3: the prize is paid and the next race may open
  int32_t reward = 0;       ///< the prize paid (currency); 0 off the podium
  int32_t money = 0;        ///< the money afterwards
  int32_t nextRace = -1;    ///< the race opened and chosen by this finish, or -1
  std::string problem;      ///< what is wrong with the records; nothing was written then

  bool saved() const { return problem.empty(); }
};

class RaceCareer {
 public:
  /// Places that earn a prize: 1 .. kPodiumPlaces.
  static constexpr int kPodiumPlaces = 3;

  RaceCareer(ProgressStore& store, RaceData& races) : store_(store), races_(races) {}

  /// Whether `place` earns a prize.
  static bool onPodium(int place) { return place >= 1 && place <= kPodiumPlaces; }

  /// Fills the race record's hand-over from the store for the stored race: its number and
  /// laps, the car, the money (`startingMoney` for a new player), the prizes of places 1 .. 3
  /// and the best time. Returns what is wrong with the records (the stored race is not one
  /// of theirs), or an empty string.
  std::string load(int32_t startingMoney);

  /// The prize of `place` in the race being run: raceRewards' entry for places 1 .. 3, 0 for
  /// any other place.
  int32_t rewardFor(int place) const;

  /// The player finished the race being run in `place` after `time` seconds: saves the best
  /// time, pays the prize and opens the next race as the rules say, and updates the record's
  /// money.
  RaceFinish finish(int place, float time);

  /// A restart replays the race being run: it becomes the stored race again.
  void restart();

 private:
  ProgressStore& store_;
  RaceData& races_;
};

}  // namespace racer
