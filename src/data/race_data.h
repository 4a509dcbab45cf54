#pragma once
// RaceData: the list of races with their names, prices, prizes and lap and
// racer limits, plus the hand-over of the race being driven (number, laps,
// rewards, car, best time, money). One shared instance for the whole run;
// the garage fills it from the saved progress and the race scene reads the
// choices the garage left in it (the racer counts travel only this way).
//
// Per-race lists are indexed by race number 0 .. numberOfRaces - 1.
#include <cstdint>
#include <string>
#include <vector>

#include "data/bool_flag.h"
#include "platform/assets/data_asset.h"

namespace racer {

class RaceData : public DataAsset {
 public:
  int32_t numberOfRaces = 0;             ///< number of races (>= 0)
  std::vector<std::string> raceNames;    ///< display name; also forms the race's scene name and unlock key
  std::vector<BoolFlag> raceLocked;      ///< true = the race must be unlocked before it can start
  std::vector<int32_t> unlockAmount;     ///< price of unlocking each race (currency)
  std::vector<int32_t> firstPrize;       ///< prize per lap and per racer for 1st place (currency)
  std::vector<int32_t> secondPrize;      ///< same for 2nd place
  std::vector<int32_t> thirdPrize;       ///< same for 3rd place
  int32_t raceNumber = 0;                ///< race being driven (race scene)
  std::vector<int32_t> raceLaps;         ///< laps chosen for each race (1 .. lapLimit)
  std::vector<int32_t> lapLimit;         ///< highest selectable lap count of each race
  std::vector<int32_t> raceRewards;      ///< rewards of 1st, 2nd, 3rd in the current race (entries 0..2)
  std::vector<int32_t> numberOfRacers;   ///< racers of each race, player included (1 .. racerLimit)
  std::vector<int32_t> racerLimit;       ///< highest selectable racer count of each race
  int32_t vehicleNumber = 0;             ///< the player's car for the race
  float bestTime = 0.0f;                 ///< best finishing time of the current race (s)
  int32_t currency = 0;                  ///< the player's money during the race

  template <class V>
  void reflect(V& v) {
    v("numberOfRaces", numberOfRaces)("raceNames", raceNames)("raceLocked", raceLocked)(
        "unlockAmount", unlockAmount)("firstPrize", firstPrize)("secondPrize", secondPrize)(
        "thirdPrize", thirdPrize)("raceNumber", raceNumber)("raceLaps", raceLaps)(
        "lapLimit", lapLimit)("raceRewards", raceRewards)("numberOfRacers", numberOfRacers)(
        "racerLimit", racerLimit)("vehicleNumber", vehicleNumber)("bestTime", bestTime)(
        "currency", currency);
  }
  RACER_REFLECT_ASSET()
};

}  // namespace racer
