// The player's progress from race to race without a scene: what a race starts with, what a
// finish pays and saves (in one transaction), best times that only improve, the next race's
// unlock, and a restart that replays the race that was played.
#include "race/race_career.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/store/progress_store.h"
#include "support/test_names.h"

namespace racer::test {
namespace {

struct Career : ::testing::Test {
  std::unique_ptr<ProgressStore> store = ProgressStore::openInMemory();
  RaceData races;

  Career() {
    races.numberOfRaces = 2;
    races.raceNames = {"First", "Second"};
    races.raceLaps = {3, 1};
    races.raceRewards = {300, 200, 100};
  }
  RaceCareer career() { return RaceCareer(*store, races); }
  /// Loads the stored race as the race scene does, with 5,000 as a new player's money.
  void load() { ASSERT_EQ(career().load(5000), ""); }
};

TEST_F(Career, ARaceStartsWithTheStoredChoicesOrANewPlayersDefaults) {
  load();
  EXPECT_EQ(races.raceNumber, 0);
  EXPECT_EQ(races.raceLaps[0], 3);
  EXPECT_EQ(races.currency, 5000);  // the starting money, as in the garage
  EXPECT_EQ(races.raceRewards, (std::vector<int32_t>{300, 200, 100}));
  EXPECT_FLOAT_EQ(races.bestTime, keys::kBestTimeDefault);
  EXPECT_TRUE(store->entries().empty());  // reading writes nothing

  store->setInt(keys::kRaceNumber, 1);
  store->setInt(keys::raceLaps(1), 4);
  store->setInt(keys::kVehicleNumber, 2);
  store->setInt(keys::kCurrency, 0);  // money spent, not a new player
  store->setInt(keys::raceReward(1), 1200);
  store->setInt(keys::raceReward(3), 400);
  store->setFloat(keys::bestTime(0), 10.0f);
  store->setFloat(keys::bestTime(1), 61.5f);
  load();
  EXPECT_EQ(races.raceNumber, 1);
  EXPECT_EQ(races.raceLaps, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(races.vehicleNumber, 2);
  EXPECT_EQ(races.currency, 0);
  EXPECT_EQ(races.raceRewards, (std::vector<int32_t>{1200, 200, 400}));
  EXPECT_FLOAT_EQ(races.bestTime, 61.5f);  // race 1's own
}

TEST_F(Career, AStoredRaceTheRecordsDoNotHaveIsNamedAndChangesNothing) {
  store->setInt(keys::kRaceNumber, 7);
  races.raceNumber = 1;
  EXPECT_EQ(career().load(5000), "RaceData raceLaps has no entry 7");
  EXPECT_EQ(races.raceNumber, 1);
  EXPECT_EQ(races.currency, 0);
}

// ---- The finish -------------------------------------------------------------------------------

struct FinishCase {
  const char* name;
  int place;
  int race;
  const char* autoUnlock;  // null: the key is missing
  int32_t reward;
  int32_t nextRace;
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

struct Finishes : Career, ::testing::WithParamInterface<FinishCase> {};

// A new player (5,000, nothing stored) finishes.
TEST_P(Finishes, PlacesOneToThreeArePaidAndMayOpenTheNextRace) {
  const FinishCase& c = GetParam();
  if (c.race != 0) store->setInt(keys::kRaceNumber, c.race);
  if (c.autoUnlock) store->setString(keys::kAutoUnlockNextRace, c.autoUnlock);
  load();

  const RaceFinish f = career().finish(c.place, 83.25f);
  ASSERT_TRUE(f.saved()) << f.problem;
  EXPECT_EQ(f.race, c.race);
  EXPECT_EQ(f.place, c.place);
  EXPECT_EQ(f.podium, c.reward > 0);
  EXPECT_EQ(f.reward, c.reward);
  EXPECT_EQ(f.money, 5000 + c.reward);
  EXPECT_EQ(races.currency, 5000 + c.reward);
  // The money is written with a prize only.
  EXPECT_EQ(store->hasKey(keys::kCurrency), f.podium);
  EXPECT_EQ(store->getInt(keys::kCurrency, 5000), 5000 + c.reward);
  EXPECT_EQ(f.nextRace, c.nextRace);
  EXPECT_EQ(store->getInt(keys::kRaceNumber, 0), c.nextRace >= 0 ? c.nextRace : c.race);
  EXPECT_EQ(store->getString(keys::raceLock("Second")) == keys::kUnlocked, c.nextRace == 1);
  EXPECT_TRUE(f.bestTime);
  EXPECT_FLOAT_EQ(store->getFloat(keys::bestTime(c.race)), 83.25f);  // whatever the place
}

INSTANTIATE_TEST_SUITE_P(
    RaceCareer, Finishes,
    ::testing::Values(
        FinishCase{"first", 1, 0, "TRUE", 300, 1},
        FinishCase{"second", 2, 0, "TRUE", 200, 1},
        FinishCase{"third", 3, 0, "TRUE", 100, 1},
        FinishCase{"fourth is paid nothing and opens nothing", 4, 0, "TRUE", 0, -1},
        FinishCase{"twelfth", 12, 0, "TRUE", 0, -1},
        FinishCase{"first in the last race", 1, 1, "TRUE", 300, -1},
        FinishCase{"unlock switched off", 1, 0, "FALSE", 300, -1},
        FinishCase{"unlock key missing", 1, 0, nullptr, 300, -1}),
    NameByText{});

// A crash can come between any two writes: the store passes from the state before the finish
// to the state after it in one commit, with the best time, the money, the next race and its
// unlock together.
TEST_F(Career, AFinishReachesTheStoreAsOneTransaction) {
  store->setInt(keys::kCurrency, 1000);
  store->setString(keys::kAutoUnlockNextRace, keys::kTrue);
  load();
  std::vector<std::vector<ProgressStore::Entry>> states;
  store->setCommitListener([&](const ProgressStore& s) { states.push_back(s.entries()); });
  const RaceFinish f = career().finish(1, 50.0f);
  store->setCommitListener({});
  ASSERT_TRUE(f.saved());
  ASSERT_EQ(states.size(), 1u) << "the finish reached the store in " << states.size() << " commits";
  EXPECT_EQ(states[0], store->entries());
  EXPECT_EQ(store->getInt(keys::kCurrency), 1300);
  EXPECT_EQ(store->getInt(keys::kRaceNumber), 1);
  EXPECT_EQ(store->getString(keys::raceLock("Second")), keys::kUnlocked);
  EXPECT_FLOAT_EQ(store->getFloat(keys::bestTime(0)), 50.0f);
}

TEST_F(Career, APodiumPlaceWithoutItsPrizeInTheRecordWritesNothing) {
  store->setInt(keys::kCurrency, 1000);
  races.currency = 1000;
  races.raceRewards = {300};  // not loaded: only the winner's prize is known
  const std::vector<ProgressStore::Entry> before = store->entries();
  const RaceFinish f = career().finish(2, 50.0f);
  EXPECT_FALSE(f.saved());
  EXPECT_EQ(f.problem, "RaceData raceRewards has no entry 1");
  EXPECT_EQ(store->entries(), before);
  EXPECT_EQ(races.currency, 1000);
}

// Finish after finish of the same race: the stored best only ever goes down, and the record's
// best time is the one the race started with.
TEST_F(Career, TheBestTimeOnlyImproves) {
  struct Run {
    float time;
    bool best;
    float stored;
  };
  const Run runs[] = {{62.0f, true, 62.0f}, {62.0f, false, 62.0f}, {70.5f, false, 62.0f},
                      {61.75f, true, 61.75f}, {9999.0f, false, 61.75f}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.time);
    load();
    const float startedWith = races.bestTime;
    const RaceFinish f = career().finish(5, run.time);
    EXPECT_EQ(f.bestTime, run.best);
    EXPECT_FLOAT_EQ(store->getFloat(keys::bestTime(0)), run.stored);
    EXPECT_FLOAT_EQ(races.bestTime, startedWith);
  }
  EXPECT_FALSE(store->hasKey(keys::bestTime(1)));
}

// Win race 0 with the next race opening, restart, and finish again 2nd: the replay is race 0
// with its own laps and best time, and its finish opens race 1 again, nothing of race 1's.
TEST_F(Career, ARestartAfterAFinishThatChoseTheNextRaceReplaysTheRacePlayed) {
  store->setString(keys::kAutoUnlockNextRace, keys::kTrue);
  store->setInt(keys::raceLaps(1), 5);
  load();
  career().finish(1, 80.0f);
  ASSERT_EQ(store->getInt(keys::kRaceNumber), 1);

  career().restart();
  EXPECT_EQ(store->getInt(keys::kRaceNumber), 0);
  load();
  EXPECT_EQ(races.raceNumber, 0);
  EXPECT_EQ(races.raceLaps[0], 3);
  EXPECT_FLOAT_EQ(races.bestTime, 80.0f);

  const RaceFinish again = career().finish(2, 85.0f);
  EXPECT_EQ(again.race, 0);
  EXPECT_EQ(again.nextRace, 1);
  EXPECT_EQ(store->getInt(keys::kCurrency), 5000 + 300 + 200);
  EXPECT_FLOAT_EQ(store->getFloat(keys::bestTime(0)), 80.0f);
  EXPECT_FALSE(store->hasKey(keys::bestTime(1)));
}

}  // namespace
}  // namespace racer::test
