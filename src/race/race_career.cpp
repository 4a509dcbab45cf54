/*
 * Moves race progress between the save store and the shared race record. load fills the record
 * before a race, finish works out the whole result in a RaceFinish before writing any of it, and
 * restart writes the record's race number back to the store. That works because finish changes the
 * stored number but leaves the record's alone.
 */
#include "race/race_career.h"

#include <vector>

#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/store/progress_store.h"

namespace racer {

namespace {

std::string noEntry(const char* list, int i) {
  return std::string("RaceData ") + list + " has no entry " + std::to_string(i);
}

}  // namespace

std::string RaceCareer::load(int32_t startingMoney) {
  RaceData& data = races_;
  const int r = store_.getInt(keys::kRaceNumber, 0);
  if (r < 0 || size_t(r) >= data.raceLaps.size()) return noEntry("raceLaps", r);
  data.raceNumber = r;
  int32_t& laps = data.raceLaps[size_t(r)];
  // The record's own lap count is the default, so a race without stored laps keeps it; a stored
  // count replaces it in the shared record.
  laps = store_.getInt(keys::raceLaps(r), laps);
  data.vehicleNumber = store_.getInt(keys::kVehicleNumber, 0);
  data.currency = store_.getInt(keys::kCurrency, startingMoney);
  if (data.raceRewards.size() < size_t(kPodiumPlaces)) data.raceRewards.resize(kPodiumPlaces, 0);
  for (int place = 1; place <= kPodiumPlaces; ++place)
    data.raceRewards[size_t(place - 1)] =
        store_.getInt(keys::raceReward(place), data.raceRewards[size_t(place - 1)]);
  data.bestTime = store_.getFloat(keys::bestTime(r), keys::kBestTimeDefault);
  return {};
}

int32_t RaceCareer::rewardFor(int place) const {
  if (!onPodium(place) || size_t(place) > races_.raceRewards.size()) return 0;
  return races_.raceRewards[size_t(place - 1)];
}

RaceFinish RaceCareer::finish(int place, float time) {
  RaceData& data = races_;
  RaceFinish f;
  f.race = data.raceNumber;
  f.place = place;
  f.time = time;
  // Strictly less: a time equal to the best is not a new best and is not stored.
  f.bestTime = time < data.bestTime;
  f.podium = onPodium(place);
  f.money = data.currency;
  if (f.podium && size_t(place) > data.raceRewards.size()) {
    f.problem = noEntry("raceRewards", place - 1);
    return f;
  }
  const int r = f.race;
  if (f.podium) {
    f.reward = rewardFor(place);
    f.money = data.currency + f.reward;
    // With five races the last is number 4: 4 + 1 >= 5, so no race 5 is opened.
    const bool lastRace = r + 1 >= int(data.raceNames.size());
    if (store_.getString(keys::kAutoUnlockNextRace) == keys::kTrue && !lastRace) f.nextRace = r + 1;
  }

  {
    ProgressStore::Batch batch(store_);
    if (f.bestTime) store_.setFloat(keys::bestTime(r), time);
    if (f.podium) store_.setInt(keys::kCurrency, f.money);
    if (f.nextRace >= 0) {
      store_.setInt(keys::kRaceNumber, f.nextRace);
      store_.setString(keys::raceLock(data.raceNames[size_t(f.nextRace)]), keys::kUnlocked);
    }
    batch.commit();
  }
  // Off the podium f.money is still the old amount, so this changes nothing; with 500 in hand and
  // a prize of 300 the record now holds 800.
  data.currency = f.money;
  return f;
}

void RaceCareer::restart() {
  store_.setInt(keys::kRaceNumber, races_.raceNumber);
}

}  // namespace racer
