// Race set-up: the store read, spawning and naming, the countdown with its sound, the release
// and the music.
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "race_world.h"
#include "support/test_names.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_user_control.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer::test {
namespace {

// Fixture for the set-up tests. A test writes the store, calls setUpRace to build and activate the
// manager, changes clock or music if it needs to, then calls runUntilStarted. What startGame reads
// has to be in place before that last call.
struct Setup : RaceWorld {
  // Kept in spawn order, so racer i can be compared with spawn point i.
  std::vector<GameObject*> spawns;
  LogCapture log;  // the test cars have no drive model: their drivers' faults stay quiet here

  /// A car template with a driver, a tracker (both off) and, for players, the input; opponents
  /// carry a switched-off assist. `tag` tells the templates apart.
  ObjectTemplate& carTemplate(const std::string& name, const std::string& tag, bool player) {
    // The player's CarUserControl is the one component listed without "enabled": false, so a test
    // that finds it off after the start knows that the race set-up switched it off.
    nlohmann::json components = nlohmann::json::array();
    if (player) components.push_back({{"type", "CarUserControl"}});
    components.push_back({{"type", "CarAIControl"}, {"enabled", false}});
    components.push_back({{"type", "WaypointProgressTracker"}, {"enabled", false}});
    if (!player) components.push_back({{"type", "Vek_AIHelper"}, {"enabled", false}});
    nlohmann::json object = {{"name", name}, {"tag", tag}, {"components", components},
                             {"children", {{{"name", "Body"}}}}};
    auto made = ObjectTemplate::fromJson(&engine.assets(), name, object);
    EXPECT_TRUE(made.isOk()) << made.message();
    // The asset store takes the template over and hands back the stored one, which the vehicle
    // lists then refer to.
    return *engine.assets().add(name, std::move(made.value()));
  }

  /// A race of `racers` with `spawnCount` spawn points 10 m apart along -X.
  void setUpRace(int racers, float readyTime, int spawnCount = 4) {
    makeManager(racers, 3);
    // The index in this list is the stored car number: 0 gives the tag Car A, 1 gives Car B, and 2
    // is the first number out of range.
    playable->vehicles = {AssetRef<ObjectTemplate>(&carTemplate("Test Car A", "Car A", true)),
                          AssetRef<ObjectTemplate>(&carTemplate("Test Car B", "Car B", true))};
    // Eleven opponents and the player make a full field of twelve. The templates are tagged from
    // 0, so the racer at index 1 drives Opponent 0.
    for (int k = 0; k < 11; ++k)
      opponents->vehicles.emplace_back(
          &carTemplate("Test Opponent " + std::to_string(k), "Opponent " + std::to_string(k), false));
    for (int k = 0; k < spawnCount; ++k) {
      GameObject& s = makeObject("Spawn " + std::to_string(k));
      // Position and yaw both depend on k, so a car put at the wrong point shows up in either
      // check. Point 2, for example, is at x = -20, turned by 30 degrees.
      s.transform().setPosition(Vec3{-10.0f * float(k), 0.5f, 0});
      s.transform().setRotation(Quat::euler(0, 15.0f * float(k), 0));
      spawns.push_back(&s);
      manager->spawnPoints.push_back(s);
    }
    // Set before activation, so the manager never wakes with another countdown length.
    manager->readyTime = readyTime;
    activateManager();
  }
  /// Frames until startGame has run.
  int runUntilStarted() {
    int frames = 0;
    // The cap turns a race that never starts into failed expectations instead of an endless loop.
    // At 0.02 s a frame, 100 frames are 2 s, well beyond the third of a second the start needs.
    while (!manager->gameStarted && frames < 100) {
      engine.step();
      ++frames;
    }
    return frames;
  }
};

TEST_F(Setup, StartGameRunsAfterAThirdOfASecondAndSpawnsTheRacers) {
  engine.store().setInt(keys::kVehicleNumber, 1);
  // Four spawn points for three racers leave one spare, which has to be switched off as well.
  setUpRace(3, 3.0f);
  Time::setTimeScale(0.25f);  // a race loaded while paused or slowed starts at normal speed
  const int frames = runUntilStarted();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // A third of a second is 16.7 frames of 0.02 s. Had the wait run at the quarter speed set above,
  // it would have taken about 67 frames, so the range also checks that the slow clock does not
  // delay the start.
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 17);
  EXPECT_TRUE(manager->canCalculatePosition);
  EXPECT_EQ(log.count("Number of racers: 3"), 1);
  ASSERT_EQ(manager->racerInfo.size(), 3u);
  const char* names[] = {"Player", "Marco", "Lena"};
  // The player has Car B because the store holds car number 1.
  const char* tags[] = {"Car B", "Opponent 0", "Opponent 1"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RacerInfo& r = info(i);
    ASSERT_TRUE(r.racer);
    EXPECT_EQ(r.racerName, names[i]);
    EXPECT_EQ(r.racer->name(), names[i]);
    EXPECT_EQ(r.racer->tag(), tags[i]);  // opponent k drives the k-th car of the list
    EXPECT_EQ(r.racer->transform().position(), spawns[i]->transform().position());
    EXPECT_LT(Quat::angle(r.racer->transform().rotation(), spawns[i]->transform().rotation()), 0.01f);
    // The cars stand on their own in the scene, not under the spawn points, which are switched off
    // below.
    EXPECT_EQ(r.racer->transform().parent(), nullptr);
    EXPECT_EQ(r.position, int(i) + 1);
    EXPECT_EQ(r.lap, 1);
    EXPECT_EQ(r.targetCheckpoint.get(), checkpoints[0]);
    EXPECT_TRUE(r.aiControl);
    EXPECT_TRUE(r.progressTracker);
    EXPECT_TRUE(manager->managerReference.positionText[i]->gameObject().activeSelf());
    if (i > 0) {
      // The assist counts opponents from 1 while the template tags count from 0: racer 1 has
      // opponentNumber 1 and the tag Opponent 0.
      EXPECT_EQ(r.assist->opponentNumber, int(i));
    }
  }
  EXPECT_FALSE(manager->playerController->enabled());
  for (GameObject* s : spawns) EXPECT_FALSE(s->activeSelf());  // also the spare one
  EXPECT_NE(scene.find("Audio Container"), nullptr);
  EXPECT_EQ(scene.find("Audio Clip: Music"), nullptr);  // no music in the list
}

TEST_F(Setup, ASingleRacerRaceSpawnsOnlyThePlayer) {
  setUpRace(1, 0.0f, 3);
  runUntilStarted();
  // Opponents are taken from the front of the list, so without Opponent 0 there is none.
  EXPECT_EQ(scene.findWithTag("Opponent 0").size(), 0u);
  EXPECT_EQ(scene.findWithTag("Car A").size(), 1u);
  for (GameObject* s : spawns) EXPECT_FALSE(s->activeSelf());
  // With a ready time of 0 the clock is already at zero when this frame begins, so a single step
  // releases the car.
  stepFrames(1);
  EXPECT_TRUE(manager->countUp);
  EXPECT_TRUE(manager->playerController->enabled());
}

// The parameter is the ready time in seconds. Setup already brings the gtest fixture base, so the
// parameter interface is added alone; TestWithParam would bring in a second one.
struct Countdown : Setup, ::testing::WithParamInterface<float> {};

TEST_P(Countdown, HoldsTheCarsUntilItReachesZeroAndSoundsFromTwoSecondsLeft) {
  const float readyTime = GetParam();
  setUpRace(3, readyTime);
  runUntilStarted();
  int soundFrame = -1;
  int releaseFrame = -1;
  // The longest countdown, 3 s, is released at about frame 151, so 200 frames cover every case.
  // The loop ends at the release.
  for (int f = 1; f <= 200 && releaseFrame < 0; ++f) {
    // The release is decided by the clock as the frame began, and by the end of that frame the
    // clock already counts the race, so the old value is kept here.
    const float before = manager->gameTime;
    engine.step();
    if (soundFrame < 0 && scene.find("Audio Clip - Race Timer")) {
      soundFrame = f;
      EXPECT_LE(manager->gameTime, 2.0f);  // the first frame at or below two seconds
      // A countdown of two seconds or less starts at or below the mark, so its first frame has no
      // earlier value above 2 to check.
      if (f > 1) {
        EXPECT_GT(before, 2.0f);
      }
    }
    if (manager->countUp) {
      releaseFrame = f;
      EXPECT_LE(before, 0.0f);  // the first frame that began at or below zero
    } else {
      EXPECT_GT(before, 0.0f);
      EXPECT_FALSE(info(1).aiControl->enabled());
      EXPECT_FALSE(manager->playerController->enabled());
    }
  }
  // The clock needs readyTime / 0.02 frames to reach zero, and the frame after that sees it there:
  // 1 s gives 50 + 1 = 51. Adding 0.5 rounds the quotient, and the tolerance of one frame allows
  // for rounding in the summed float steps.
  const int expectedRelease = int(readyTime / 0.02f + 0.5f) + 1;
  EXPECT_NEAR(releaseFrame, expectedRelease, 1);
  if (readyTime == 0.0f) {
    EXPECT_EQ(soundFrame, -1);  // the release ends the countdown before its clock runs
  } else if (readyTime <= 2.0f) {
    EXPECT_EQ(soundFrame, 1);
  } else {
    // For 3 s the clock has one second to run before the mark, which is 50 frames.
    EXPECT_NEAR(soundFrame, int((readyTime - 2.0f) / 0.02f + 0.5f), 1);
  }
  EXPECT_TRUE(info(1).aiControl->enabled());
  EXPECT_TRUE(info(2).aiControl->enabled());
  EXPECT_TRUE(manager->playerController->enabled());
  EXPECT_FALSE(info(0).aiControl->enabled());  // the player's stays off until the finish
  // The race clock starts from 0 plus the release frame's time.
  EXPECT_NEAR(manager->gameTime, 0.02f, 1e-5);
  EXPECT_FALSE(manager->readyTimer);
  EXPECT_FALSE(manager->countDown);
}

// The values cover no countdown, one shorter than the sound's two seconds, one exactly as long and
// one longer. The names cut the value to whole seconds, so adding 0.5 would clash with 0, and
// gtest wants unique names.
INSTANTIATE_TEST_SUITE_P(Setup, Countdown, ::testing::Values(0.0f, 1.0f, 2.0f, 3.0f),
                         [](const ::testing::TestParamInfo<float>& p) {
                           return testName("countdown of " + std::to_string(int(p.param)) + " s");
                         });

// The parameter tells whether the store is filled before the race; false checks the values used
// when it is empty.
struct StoreRead : Setup, ::testing::WithParamInterface<bool> {};

TEST_P(StoreRead, TheStoreFillsTheRaceRecord) {
  const bool stored = GetParam();
  ProgressStore& store = engine.store();
  if (stored) {
    store.setInt(keys::kRaceNumber, 1);
    // Laps and best time are stored under the race number, so they use 1 like the line above. The
    // reward keys count from 1, but their values land in raceRewards from index 0.
    store.setInt(keys::raceLaps(1), 4);
    store.setInt(keys::kVehicleNumber, 1);
    store.setInt(keys::kCurrency, 777);
    store.setInt(keys::raceReward(1), 30);
    store.setInt(keys::raceReward(2), 20);
    store.setInt(keys::raceReward(3), 10);
    store.setFloat(keys::bestTime(1), 61.5f);
    store.setString(keys::kAudio, keys::kAudioOff);
  }
  setUpRace(2, 1.0f);
  runUntilStarted();
  const RaceData& r = *race;
  EXPECT_EQ(r.raceNumber, stored ? 1 : 0);
  EXPECT_EQ(r.raceLaps[size_t(r.raceNumber)], stored ? 4 : 2);
  EXPECT_EQ(r.vehicleNumber, stored ? 1 : 0);
  EXPECT_EQ(r.currency, stored ? 777 : 0);
  EXPECT_EQ(r.raceRewards, stored ? (std::vector<int32_t>{30, 20, 10})
                                  : (std::vector<int32_t>{300, 200, 100}));
  EXPECT_FLOAT_EQ(r.bestTime, stored ? 61.5f : 9999.99f);
  EXPECT_EQ(AudioSystem::paused(), stored);  // "OFF" pauses all sound
  EXPECT_EQ(info(0).racerName, "Player");
  // The pause flag is static and would outlive this test, leaving later ones without sound.
  AudioSystem::setPaused(false);
}

INSTANTIATE_TEST_SUITE_P(Setup, StoreRead, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "stored" : "empty_store");
                         });

// A damaged save's car number (the list has cars 0 and 1) starts the race in car 0 with one
// warning naming the key and the value; the store keeps what it held. A valid number is kept.
struct StoredCar {
  const char* name;
  // A function rather than a value, because the damage can lie in the entry's type (text or a
  // fraction) as well as in its number.
  std::function<void(ProgressStore&)> write;
  int driven;
  const char* shown;  // the value as the warning gives it (none: no warning)
};

struct StoredCarNumber : Setup, ::testing::WithParamInterface<StoredCar> {};

TEST_P(StoredCarNumber, ADamagedNumberDrivesCarZeroAndLeavesTheStoreAlone) {
  const StoredCar& c = GetParam();
  ProgressStore& store = engine.store();
  // An unrelated entry, so the comparison at the end also notices a repair that wipes or rewrites
  // the rest of the store.
  store.setInt(keys::kCurrency, 777);
  c.write(store);
  // Taken after the damaged value is written: that value itself has to survive the start.
  const std::vector<ProgressStore::Entry> before = store.entries();
  setUpRace(2, 1.0f);
  ASSERT_NO_THROW(runUntilStarted());
  ASSERT_TRUE(manager->gameStarted);
  EXPECT_EQ(race->vehicleNumber, c.driven);
  ASSERT_TRUE(info(0).racer);
  EXPECT_EQ(info(0).racer->tag(), c.driven == 0 ? "Car A" : "Car B");
  // The two counts together show that exactly one player car was spawned, not a fallback car
  // beside another.
  EXPECT_EQ(scene.findWithTag("Car A").size() + scene.findWithTag("Car B").size(), 1u);
  int warnings = 0;
  for (const LogCapture::Line& line : log.lines())
    if (line.message.find("Vehicle Number") != std::string::npos) {
      ++warnings;
      EXPECT_EQ(line.level, LogLevel::Warning);
      EXPECT_NE(line.message.find(c.shown), std::string::npos) << line.message;
    }
  // Counting the lines makes a repeated warning fail the case too.
  EXPECT_EQ(warnings, *c.shown ? 1 : 0);
  EXPECT_EQ(store.entries(), before);
}

// The spaces around the whole numbers keep 2 from matching inside a longer number such as 12. The
// case names go to gtest unchanged, so they may hold letters, digits and underscores and must
// differ.
INSTANTIATE_TEST_SUITE_P(
    Setup, StoredCarNumber,
    ::testing::Values(
        StoredCar{"below_zero", [](ProgressStore& s) { s.setInt(keys::kVehicleNumber, -1); }, 0, " -1 "},
        StoredCar{"the_car_count", [](ProgressStore& s) { s.setInt(keys::kVehicleNumber, 2); }, 0, " 2 "},
        StoredCar{"huge", [](ProgressStore& s) { s.setInt(keys::kVehicleNumber, 2147483647); }, 0,
                  " 2147483647 "},
        StoredCar{"text", [](ProgressStore& s) { s.setString(keys::kVehicleNumber, "one"); }, 0, "\"one\""},
        StoredCar{"fraction", [](ProgressStore& s) { s.setFloat(keys::kVehicleNumber, 1.5f); }, 0, "1.5"},
        StoredCar{"valid", [](ProgressStore& s) { s.setInt(keys::kVehicleNumber, 1); }, 1, ""},
        StoredCar{"missing", [](ProgressStore&) {}, 0, ""}),
    [](const ::testing::TestParamInfo<StoredCar>& p) { return std::string(p.param.name); });

TEST_F(Setup, MusicPlaysTheListInOrderOrAtRandom) {
  // The clips have 1000 samples a second, so 100 samples last 0.1 s, or five frames.
  auto tone = [this](const char* name, int frames) {
    return engine.assets().add(name, AudioClip::fromSamples(std::vector<float>(size_t(frames), 0.1f), 1000));
  };
  AudioClip* a = tone("track a", 100);  // 0.1 s each
  AudioClip* b = tone("track b", 100);
  AudioClip* c = tone("track c", 100);
  // The 5 s countdown outlasts the 60 frames (1.2 s) stepped below, so the music is checked before
  // the cars are released.
  setUpRace(1, 5.0f);
  audio->music = {AssetRef<AudioClip>(a), AssetRef<AudioClip>(b), AssetRef<AudioClip>(c)};
  // A leftover index from an earlier race: the start has to go back to track 0 and not carry on
  // from 2.
  audio->currentAudioTrack = 2;
  runUntilStarted();
  GameObject* music = scene.find("Audio Clip: Music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->transform().parentObject(), scene.find("Audio Container"));
  AudioSource& source = *manager->raceMusicAudioSource;
  EXPECT_EQ(source.clip.get(), a);
  // A looping source would never end, and the end of a track is what brings on the next one.
  EXPECT_FALSE(source.loop);
  EXPECT_EQ(audio->currentAudioTrack, 0);
  std::vector<int> order;
  for (int f = 0; f < 60; ++f) {
    engine.step();
    // Notes the track only when it changes. Sixty frames hold about twelve tracks, more than the
    // four entries compared below.
    if (order.empty() || order.back() != audio->currentAudioTrack) order.push_back(audio->currentAudioTrack);
  }
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{0, 1, 2, 0}));

  audio->musicSelection = MusicSelection::Random;
  std::vector<int> counts(3, 0);
  for (int i = 0; i < 300; ++i) {
    // Called directly, so 300 picks need no playing time. With equal odds each track comes up
    // about 100 times, give or take 8, so a count of 60 or less is very unlikely by chance.
    manager->playNextTrack();
    counts[size_t(audio->currentAudioTrack)]++;
  }
  for (int n : counts) EXPECT_GT(n, 60);  // every track comes up
}

TEST_F(Setup, MusicIsHeardAloneAndAPausedRaceStaysOnItsTrack) {
  AudioClip* a = engine.assets().add("track a", AudioClip::fromSamples(std::vector<float>(100, 0.1f), 1000));
  AudioClip* b = engine.assets().add("track b", AudioClip::fromSamples(std::vector<float>(100, 0.1f), 1000));
  setUpRace(1, 5.0f);
  audio->music = {AssetRef<AudioClip>(a), AssetRef<AudioClip>(b)};
  runUntilStarted();
  AudioSource& source = *manager->raceMusicAudioSource;
  EXPECT_EQ(source.spatialBlend, 0.0f);  // not a sound at the world's origin
  manager->togglePause();
  // 20 frames are 0.4 s, four track lengths. A manager that took a paused source for a finished
  // one would have moved on by now.
  stepFrames(20);  // far longer than a track
  EXPECT_EQ(audio->currentAudioTrack, 0);
  EXPECT_EQ(source.clip.get(), a);
  EXPECT_TRUE(source.isPaused());
  manager->togglePause();
  EXPECT_EQ(source.clip.get(), a);
  EXPECT_TRUE(source.isPlaying());
  // 8 frames are 0.16 s: long enough to end the first track, too short to end the second as well,
  // which would bring the index back to 0.
  stepFrames(8);  // the track ends after the pause: the next one follows
  EXPECT_EQ(audio->currentAudioTrack, 1);
}

}  // namespace
}  // namespace racer::test
