// `racer race`: whole computer-driven races with their results, run twice to the bit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/race_run_command.h"
#include "game/game_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "race/race_manager.h"
#include "race_state_hash.h"
#include "vehicle/wheel_effects.h"

namespace racer::test {
namespace {

// Runs complete races through runRace and checks the outcome: identical state for equal seeds,
// consistent results, and refusal of bad options. testRace supplies the base options, which a test
// may alter before the run. For the repeat test, StateHashes is called after each frame and
// condenses the cars' state to one number, so that two runs can be compared frame by frame. The
// tests register the game types themselves, as they use no fixture that does it.
RaceRunOptions testRace(int racers, int laps) {
  RaceRunOptions o;
  o.race = 0;
  o.racers = racers;
  o.laps = laps;
  o.assetDir = RACER_TEST_DATA_DIR;
  return o;
}

TEST(RaceRun, SameSeedGivesTheSameRaceToTheBit) {
  registerGameTypes();
  std::vector<uint64_t> runs[2];
  RaceRunResult results[2];
  for (int run = 0; run < 2; ++run) {
    RaceRunOptions o = testRace(4, 1);
    o.seed = 7;
    StateHashes hashes;
    // The lambda refers to the local object, whose frames are read after runRace returns.
    o.afterFrame = [&hashes](Engine& e) { hashes(e); };
    RaceRunOutcome out = runRace(o);
    ASSERT_EQ(out.status, 0) << out.message;
    ASSERT_TRUE(out.result.complete);
    runs[run] = std::move(hashes.frames);
    results[run] = out.result;
  }
  // Equal lengths are required first because the loop indexes both runs with one counter; it then
  // stops at the earliest frame that differs.
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t f = 0; f < runs[0].size(); ++f)
    ASSERT_EQ(runs[0][f], runs[1][f]) << "the runs part at frame " << f;
  ASSERT_EQ(results[0].racers.size(), results[1].racers.size());
  for (size_t i = 0; i < results[0].racers.size(); ++i) {
    const auto &a = results[0].racers[i], &b = results[1].racers[i];
    EXPECT_EQ(a.name, b.name);
    // Exact equality is meant here, without a tolerance, since equal states must give equal times.
    EXPECT_EQ(a.finishTime, b.finishTime);
    EXPECT_EQ(a.bestLap, b.bestLap);
    EXPECT_EQ(a.putbacks, b.putbacks);
  }
}

TEST(RaceRun, ResultsHoldEveryRacersLapsAndTimesInPlaceOrder) {
  registerGameTypes();
  RaceRunOutcome out = runRace(testRace(3, 2));
  ASSERT_EQ(out.status, 0) << out.message;
  const RaceRunResult& r = out.result;
  ASSERT_TRUE(r.complete);
  ASSERT_EQ(r.racers.size(), 3u);
  EXPECT_EQ(r.raceName, "TestRace");
  EXPECT_GT(r.simulatedSeconds, 0.0);
  EXPECT_EQ(r.frames, uint64_t(r.simulatedSeconds / 0.02 + 0.5));
  int players = 0;
  for (size_t i = 0; i < r.racers.size(); ++i) {
    const RaceRunResult::Racer& racer = r.racers[i];
    SCOPED_TRACE(racer.name);
    players += racer.player;
    EXPECT_EQ(racer.place, int(i) + 1);
    EXPECT_TRUE(racer.finished);
    EXPECT_EQ(racer.laps, 2);
    EXPECT_FALSE(racer.car.empty());
    // Two laps: the better one is at most half the race, and no lap is shorter than a
    // car can drive the test oval.
    EXPECT_GT(racer.bestLap, 5.0);
    EXPECT_LE(racer.bestLap, racer.finishTime / 2.0 + 1e-3);
    // A clean oval needs none of its own; a bump between the three cars can leave one of them
    // stuck against a wall once (with seed 1 it does the player's car).
    EXPECT_LE(racer.putbacks, 1);
    if (i > 0) {
      EXPECT_GE(racer.finishTime, r.racers[i - 1].finishTime);
    }
  }
  EXPECT_EQ(players, 1);
  const std::string json = raceResultJson(r);
  for (const char* key : {"\"racers\"", "\"place\"", "\"finish_time\"", "\"best_lap\"", "\"laps\"",
                          "\"putbacks\"", "\"simulated_seconds\"", "\"wall_seconds\"", "\"speedup\""})
    EXPECT_NE(json.find(key), std::string::npos) << key;
  // The test scene's road is boxes, not a track: no height is measured.
  EXPECT_NE(json.find("\"lowest_height\": null"), std::string::npos);
}

TEST(RaceRun, RecordsHowLowEachCarCameToTheRoad) {
  registerGameTypes();
  RaceRunOptions o;  // the shipped Oval Speedway
  o.racers = 3;
  o.laps = 1;
  RaceRunOutcome out = runRace(o);
  ASSERT_EQ(out.status, 0) << out.message;
  ASSERT_TRUE(out.result.complete);
  for (const RaceRunResult::Racer& racer : out.result.racers) {
    SCOPED_TRACE(racer.name);
    // On its wheels all the way: the middle of the car never nearer the road than its
    // underside allows, never higher than its springs lift it.
    EXPECT_GT(racer.lowestHeight, 0.25);
    EXPECT_LT(racer.lowestHeight, 0.7);
  }
  EXPECT_NE(raceResultJson(out.result).find("\"lowest_height\": 0."), std::string::npos);
}

// What a run leaves for a picture or a speaker, and the race itself.
struct SeenAndHeard {
  std::vector<uint64_t> hashes;
  int skids = 0;             // skid marks started, over every wheel
  size_t trailPoints = 0;    // points recorded in the scene's trails
  size_t particles = 0;      // live particles
  size_t voices = 0;         // voices of the last audio mix
  std::vector<double> playPositions;  // of every playing sound
};

SeenAndHeard watchRace(bool simulationOnly) {
  SeenAndHeard seen;
  RaceRunOptions o;  // the shipped game's first race: twelve cars skid through its first corners
  o.racers = 12;
  o.laps = 1;
  o.simulationOnly = simulationOnly;
  constexpr int kFrames = 1500;
  o.afterFrame = [&](Engine& engine) {
    seen.hashes.push_back(carStateHash(engine));
    if (seen.hashes.size() < kFrames) return;
    for (GameObject* root : engine.scene().roots()) {
      for (auto* w : root->getComponentsInChildren<WheelEffects>(true)) seen.skids += w->skidTrailsStarted();
      for (auto* t : root->getComponentsInChildren<TrailRenderer>(true)) seen.trailPoints += t->pointCount();
      for (auto* p : root->getComponentsInChildren<ParticleSystem>(true)) seen.particles += p->particleCount();
      for (auto* a : root->getComponentsInChildren<AudioSource>(true))
        if (a->isPlaying()) seen.playPositions.push_back(a->timeAsDouble());
    }
    if (auto* audio = engine.findModule<AudioSystem>()) seen.voices = audio->lastMix().voices.size();
    engine.quit();
  };
  RaceRunOutcome out = runRace(o);
  EXPECT_EQ(out.status, 0) << out.message;
  EXPECT_EQ(seen.hashes.size(), size_t(kFrames));
  return seen;
}

TEST(RaceRun, SimulationOnlyRunsTheSameRaceWithNothingToSeeOrHear) {
  registerGameTypes();
  const SeenAndHeard drawn = watchRace(false);
  const SeenAndHeard unseen = watchRace(true);
  ASSERT_EQ(unseen.hashes.size(), drawn.hashes.size());
  for (size_t i = 0; i < drawn.hashes.size(); ++i)
    ASSERT_EQ(unseen.hashes[i], drawn.hashes[i]) << "the runs part at frame " << i + 1;
  // The game still knows every skid and where every sound is; nothing is made of them.
  EXPECT_GT(drawn.skids, 0);
  EXPECT_EQ(unseen.skids, drawn.skids);
  EXPECT_FALSE(drawn.playPositions.empty());
  EXPECT_EQ(unseen.playPositions, drawn.playPositions);
  EXPECT_GT(drawn.trailPoints, 0u);
  EXPECT_GT(drawn.particles, 0u);
  EXPECT_GT(drawn.voices, 0u);
  EXPECT_EQ(unseen.trailPoints, 0u);
  EXPECT_EQ(unseen.particles, 0u);
  EXPECT_EQ(unseen.voices, 0u);
}

TEST(RaceRun, RefusesRacesCarsAndCountsThatDoNotExist) {
  registerGameTypes();
  struct Case {
    // Each case spoils one of these values: {0, 2, 1, 5} is race 0 with two racers, one lap and a
    // car number that is refused.
    int race, racers, laps, car;
    const char* says;
  };
  for (const Case& c : {Case{9, 2, 1, 0, "no race 9"}, Case{-1, 2, 1, 0, "no race -1"},
                        Case{0, 9, 1, 0, "--racers"}, Case{0, 0, 1, 0, "--racers"},
                        Case{0, 2, 0, 0, "--laps"}, Case{0, 2, 1, 5, "no car 5"},
                        Case{0, 2, 1, -1, "no car -1"}}) {
    RaceRunOptions o = testRace(c.racers, c.laps);
    o.race = c.race;
    o.car = c.car;
    RaceRunOutcome out = runRace(o);
    EXPECT_EQ(out.status, 2) << c.says;
    EXPECT_NE(out.message.find(c.says), std::string::npos) << out.message;
    EXPECT_EQ(out.message.find('\n'), std::string::npos) << out.message;
  }
}

}  // namespace
}  // namespace racer::test
