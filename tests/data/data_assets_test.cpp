// The six shared data assets: every field read from the fixture files, errors
// that name the file and the place in it, and one shared instance whose
// run-time changes survive scene loads.
#include <gtest/gtest.h>

#include "data/audio_data.h"
#include "data/input_data.h"
#include "data/opponent_vehicles.h"
#include "data/player_prefs_data.h"
#include "data_test_support.h"
#include "platform/scene/reflect.h"
#include "platform/startup/standard_engine.h"

namespace racer::test {

// DataUser is the component the scene test below finds on both manager objects to reach their
// asset references. The macro stands in racer::test, outside the unnamed namespace that follows.
RACER_REFLECT_IMPL(DataUser)

namespace {

// Each test gets a new engine on the fixture files and loads through that engine's asset database.
// Several tests write to the records they load, so they should not count on what another test left
// behind.
struct DataAssets : ::testing::Test {
  DataAssets() { registerDataTestTypes(); }
  StandardEngine engine{fixtureConfig()};
  // Bound from engine, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  AssetDatabase& assets = engine.assets();

  template <class T>
  T* load(const char* name) {
    // A failed load adds its message to the test result but does not stop the test. The caller
    // gets null and has to assert on the pointer before using it.
    auto r = assets.load<T>(name);
    if (!r) ADD_FAILURE() << r.message();
    return r ? r.value() : nullptr;
  }
};

TEST_F(DataAssets, RaceDataReadsEveryField) {
  RaceData* race = load<RaceData>("RaceData");
  ASSERT_NE(race, nullptr);
  RaceData& d = *race;
  EXPECT_EQ(d.numberOfRaces, 3);
  // Comparing whole vectors checks length and order as well as the values. The extra parentheses
  // keep the commas inside the braces from being taken as separators of macro arguments.
  EXPECT_EQ(d.raceNames, (std::vector<std::string>{"Test Track", "Harbour", "Night Loop"}));
  // The size is asserted before the flags are read one by one, so a short list ends the test
  // instead of being indexed past its end.
  ASSERT_EQ(d.raceLocked.size(), 3u);
  EXPECT_FALSE(d.raceLocked[0]);
  EXPECT_TRUE(d.raceLocked[1]);
  EXPECT_TRUE(d.raceLocked[2]);
  EXPECT_EQ(d.unlockAmount, (std::vector<int32_t>{0, 500, 1500}));
  EXPECT_EQ(d.firstPrize, (std::vector<int32_t>{100, 150, 200}));
  EXPECT_EQ(d.secondPrize, (std::vector<int32_t>{50, 75, 100}));
  EXPECT_EQ(d.thirdPrize, (std::vector<int32_t>{25, 35, 50}));
  EXPECT_EQ(d.raceLaps, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(d.lapLimit, (std::vector<int32_t>{5, 5, 10}));
  EXPECT_EQ(d.raceRewards, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(d.numberOfRacers, (std::vector<int32_t>{4, 4, 6}));
  EXPECT_EQ(d.racerLimit, (std::vector<int32_t>{6, 6, 8}));
  // 9999.99 has no exact float form, so the comparison allows a few units of rounding.
  EXPECT_FLOAT_EQ(d.bestTime, 9999.99f);

  d.raceLocked[1] = false;  // the garage unlocks races in place
  EXPECT_FALSE(d.raceLocked[1]);
}

TEST_F(DataAssets, PlayableVehiclesResolveTemplatesMaterialsAndGlowEmitters) {
  PlayableVehicles* cars = load<PlayableVehicles>("PlayableVehicles");
  ASSERT_NE(cars, nullptr);
  PlayableVehicles& v = *cars;
  EXPECT_EQ(v.startingCurrency, 2500);
  EXPECT_EQ(v.glowPrice, 80);
  EXPECT_EQ(v.upgradeSteeringPrice, 240);
  EXPECT_EQ(v.playerName, "Player");  // not authored: the constructor default
  ASSERT_EQ(v.vehicles.size(), 1u);
  // Equal pointers show that the reference leads to the same template the database hands out under
  // that name, not to a second copy.
  EXPECT_EQ(v.vehicles[0].get(), assets.get<ObjectTemplate>("TestCar"));
  EXPECT_EQ(v.carMaterial[0].get(), assets.get<Material>("TestBody"));
  EXPECT_EQ(v.rimMaterial[0].name(), "TestRim");
  EXPECT_TRUE(v.carUnlocked[0]);
  EXPECT_EQ(v.steerSensitivityLevel, (std::vector<int32_t>{4}));

  // The glow reference points into the loaded template, so a colour set on it shows in
  // every car copied from the template afterwards.
  ASSERT_EQ(v.carGlowLight.size(), 1u);
  ParticleSystem* glow = v.carGlowLight[0].get();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->gameObject().name(), "Neon Glow");
  // Set before the car is instantiated, because the copy takes the colour the template has at that
  // moment.
  glow->startColor = Color{0, 1, 0, 1};
  Scene& scene = engine.newScene("Race");
  GameObject& car = scene.instantiate(*v.vehicles[0]);
  auto* copy = car.getComponentInChildren<ParticleSystem>();
  ASSERT_NE(copy, nullptr);
  // The copy is an emitter of its own, so the green found on it was copied and is not simply the
  // template's emitter seen again.
  EXPECT_NE(copy, glow);
  EXPECT_EQ(copy->startColor, (Color{0, 1, 0, 1}));
}

TEST_F(DataAssets, OtherRecordsReadEveryField) {
  OpponentVehicles* opponents = load<OpponentVehicles>("OpponentVehicles");
  PlayerPrefsData* prefs = load<PlayerPrefsData>("PlayerPrefsData");
  AudioData* audio = load<AudioData>("AudioData");
  InputData* input = load<InputData>("InputData");
  // All four loads have run by now, so one run reports the message of every file that failed.
  ASSERT_TRUE(opponents && prefs && audio && input);
  OpponentVehicles& o = *opponents;
  EXPECT_EQ(o.opponentNames, (std::vector<std::string>{"Ada", "Bo"}));
  ASSERT_EQ(o.vehicles.size(), 2u);
  EXPECT_EQ(o.vehicles[1].name(), "TestCar");

  PlayerPrefsData& p = *prefs;
  // The values stand in the order of kAllColourChannels: for k = 4 the list colourValues returns
  // for the fifth channel must hold 0.1. A change to that order has to be repeated here.
  const float expected[kColourChannelCount] = {1,   0.9f, 0.8f, 0,    0.1f, 0.2f, 1,    1,
                                               1,   0.5f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f};
  for (size_t k = 0; k < kColourChannelCount; ++k) {
    const auto& list = colourValues(p, kAllColourChannels[k]);
    // One value per channel, for a single car. The assertion also guards the read of list[0].
    ASSERT_EQ(list.size(), 1u) << keys::colourKeyText(kAllColourChannels[k]);
    EXPECT_FLOAT_EQ(list[0], expected[k]) << keys::colourKeyText(kAllColourChannels[k]);
  }

  AudioData& a = *audio;
  EXPECT_EQ(a.musicSelection, MusicSelection::Random);
  ASSERT_EQ(a.music.size(), 2u);
  // Both playlist entries and the menu sound lead to one clip object, so repeated references share
  // it.
  EXPECT_EQ(a.music[0].get(), a.music[1].get());
  EXPECT_EQ(a.menuSelect.get(), a.music[0].get());
  // Having frames shows that the clip holds sound data and not just a name.
  EXPECT_GT(a.menuSelect->frameCount(), 0u);
  // A clip reference may stay unset without the load failing.
  EXPECT_FALSE(a.menuBack.isSet());

  EXPECT_EQ(input->pauseKey, Key::Escape);
}

TEST_F(DataAssets, BadFilesAreRefusedWithTheFileAndThePlace) {
  // Each row names a file with one expected complaint. Positions count from zero, so /raceLaps/1
  // is the second entry of raceLaps.
  struct Case {
    const char* file;
    bool asPlayable;     // read as PlayableVehicles / AudioData instead of RaceData
    const char* where;   // JSON pointer in the message
    const char* what;    // part of the message
  } cases[] = {
      {"WrongFieldType", false, "/raceLaps/1", "expected a whole number"},
      {"UnknownField", false, "/numberOfRacer", "unknown"},
      {"BadFlag", true, "/carUnlocked/1", "expected true or false"},
      {"MissingMaterial", true, "/carMaterial/1", "NoSuchPaint"},
      {"BadGlowPath", true, "/carGlowLight/0", "Body/Headlights"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string message = c.asPlayable ? assets.load<PlayableVehicles>(c.file).message()
                                       : assets.load<RaceData>(c.file).message();
    EXPECT_NE(message.find(std::string(c.file) + ".json"), std::string::npos) << message;
    // The colon pins the end of the path: "/raceLaps/1:" does not match /raceLaps/10, and
    // "/numberOfRacer:" does not match the real field numberOfRacers.
    EXPECT_NE(message.find(std::string(c.where) + ":"), std::string::npos) << message;
    EXPECT_NE(message.find(c.what), std::string::npos) << message;
  }
  // These two records have types the table's flag can't select, so they are loaded separately. The
  // message must quote the value that was not recognised.
  auto music = assets.load<AudioData>("BadMusicSelection");
  ASSERT_FALSE(music.isOk());
  EXPECT_NE(music.message().find("/musicSelection: unknown value \"Shuffle\""), std::string::npos)
      << music.message();
  auto key = assets.load<InputData>("BadKey");
  ASSERT_FALSE(key.isOk());
  EXPECT_NE(key.message().find("BadKey.json: /pauseKey: unknown value \"Pause\""), std::string::npos)
      << key.message();
  // A data asset of another type is refused too.
  auto wrong = assets.load<RaceData>("InputData");
  ASSERT_FALSE(wrong.isOk());
  EXPECT_NE(wrong.message().find("/type"), std::string::npos) << wrong.message();
}

// Changes both records through the garage scene's component, loads the race scene, and then looks
// for the changes through the component there.
TEST_F(DataAssets, OneSharedInstanceSurvivesSceneLoads) {
  ASSERT_TRUE(engine.loadSceneNow("Garage").isOk()) << engine.lastLoadError();
  auto* garage = engine.scene().find("Garage Manager")->getComponent<DataUser>();
  ASSERT_TRUE(garage && garage->raceData && garage->playableVehicles);
  // Kept over the scene change to compare with the pointer the race scene holds. The garage
  // component belongs to the scene being left and is not used after the next load.
  RaceData* shared = garage->raceData.get();
  // The fixture file gives race 0 four racers and car 0 unlocked. Reading 2 and false after the
  // load therefore shows that the records were not read from disk again.
  shared->numberOfRacers[0] = 2;  // chosen in the garage, never stored
  garage->playableVehicles->carUnlocked[0] = false;

  ASSERT_TRUE(engine.loadSceneNow(raceSceneName(0, *shared)).isOk()) << engine.lastLoadError();
  auto* race = engine.scene().find("Race Scene Manager")->getComponent<DataUser>();
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->raceData.get(), shared);
  EXPECT_EQ(race->raceData->numberOfRacers[0], 2);
  EXPECT_FALSE(race->playableVehicles->carUnlocked[0]);
  // A direct request to the database must also return this same object, not a new one.
  EXPECT_EQ(engine.assets().get<RaceData>("RaceData"), shared);
}

// Uses no fixture, since that one is set up for the test files. The asset root is left at the
// engine's default here, so this also covers finding the game folder without being told where it
// is.
TEST(ShippedDataAssets, AllSixLoadFromTheGameFolder) {
  registerGameTypes();
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  auto& db = engine.assets();
  auto race = db.load<RaceData>("RaceData");
  // Asserted, because the record's lists are read further down.
  ASSERT_TRUE(race.isOk()) << race.message();
  auto cars = db.load<PlayableVehicles>("PlayableVehicles");
  ASSERT_TRUE(cars.isOk()) << cars.message();
  EXPECT_EQ(cars.value()->playerName, "Player");
  auto opponents = db.load<OpponentVehicles>("OpponentVehicles");
  EXPECT_TRUE(opponents.isOk()) << opponents.message();
  auto prefs = db.load<PlayerPrefsData>("PlayerPrefsData");
  EXPECT_TRUE(prefs.isOk()) << prefs.message();
  auto audio = db.load<AudioData>("AudioData");
  EXPECT_TRUE(audio.isOk()) << audio.message();
  auto input = db.load<InputData>("InputData");
  EXPECT_TRUE(input.isOk()) << input.message();

  // The per-race and per-car lists are at least as long as their counts.
  const RaceData& r = *race.value();
  // Lists of one element type can share a loop through pointers; names and lock flags have other
  // types and are checked on their own.
  for (const auto* list : {&r.unlockAmount, &r.firstPrize, &r.secondPrize, &r.thirdPrize,
                           &r.raceLaps, &r.lapLimit, &r.numberOfRacers, &r.racerLimit})
    EXPECT_GE(list->size(), size_t(r.numberOfRaces));
  EXPECT_GE(r.raceNames.size(), size_t(r.numberOfRaces));
  EXPECT_GE(r.raceLocked.size(), size_t(r.numberOfRaces));
  // Needs three entries whatever the number of races, unlike the lists above.
  EXPECT_GE(r.raceRewards.size(), 3u);
  const PlayableVehicles& v = *cars.value();
  const size_t n = size_t(v.numberOfCars);
  for (const auto* list : {&v.price, &v.topSpeedLevel, &v.torqueLevel, &v.brakeTorqueLevel,
                           &v.tireTractionLevel, &v.steerSensitivityLevel})
    EXPECT_GE(list->size(), n);
  EXPECT_GE(v.vehicleNames.size(), n);
  EXPECT_GE(v.carUnlocked.size(), n);
  EXPECT_GE(v.carMaterial.size(), n);
  EXPECT_GE(v.brakeMaterial.size(), n);
  EXPECT_GE(v.glassMaterial.size(), n);
  EXPECT_GE(v.rimMaterial.size(), n);
  // Goes through the same channel table as the fixture test, so a channel added there is checked
  // here too, and a failure names the channel that is too short.
  for (ColourChannel ch : kAllColourChannels)
    EXPECT_GE(colourValues(*prefs.value(), ch).size(), n) << keys::colourKeyText(ch);
}

}  // namespace
}  // namespace racer::test
