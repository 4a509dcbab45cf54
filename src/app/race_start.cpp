/*
 * Puts a race's laps and racer count into the shared race data, then saves the laps, the car if
 * given, the mode, the race number and three place rewards in one batch.
 */
#include "app/race_start.h"

#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/store/progress_store.h"

namespace racer {

void handOverRaceStart(ProgressStore& store, RaceData& data, int race, int laps, int racers,
                       std::optional<int> car) {
  const size_t r = size_t(race);
  // A prize list too short for this race counts as 0.
  auto prize = [r](const std::vector<int32_t>& list) { return r < list.size() ? list[r] : 0; };
  data.raceLaps[r] = laps;
  data.numberOfRacers[r] = racers;
  ProgressStore::Batch batch(store);
  store.setInt(keys::raceLaps(race), laps);
  if (car) store.setInt(keys::kVehicleNumber, *car);
  store.setString(keys::kGameMode, keys::kSinglePlayer);
  store.setInt(keys::kRaceNumber, race);
  const int32_t prizes[3] = {prize(data.firstPrize), prize(data.secondPrize), prize(data.thirdPrize)};
  // A first prize of 100 over 3 laps with 4 racers stores 3 * 100 * 4 = 1200.
  for (int place = 1; place <= 3; ++place)
    store.setInt(keys::raceReward(place), laps * prizes[place - 1] * racers);
  batch.commit();
}

}  // namespace racer
