// The shipped data assets and car roster hang together: every list is long enough for its
// count, every race has its scene, every car template carries what the race and the garage
// use, and dearer cars are better cars.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "data/audio_data.h"
#include "data/input_data.h"
#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/startup/standard_engine.h"
#include "race/opponent_assist.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_body.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {
namespace {

// Each test builds its own engine over the shipped asset folder, with the progress store kept in
// memory, and reads the assets through data(). The tests look at the loaded records and car
// templates themselves; no scene is loaded and no car is instantiated.
struct ShippedContent : ::testing::Test {
  // Members are initialised before the constructor body, so the engine already exists when the
  // types are registered. What counts is that both are done before a test asks for its first
  // asset.
  ShippedContent() { registerGameTypes(); }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    c.assetRoot = RACER_ASSET_DIR;
    return c;
  }()};

  template <class T>
  T& data(const char* name) {
    // A null result is recorded with the asset's name and then thrown, because ASSERT_NE can't be
    // used in a function that returns a value. The throw ends the test before a null asset is
    // dereferenced.
    T* asset = engine.assets().get<T>(name);
    EXPECT_NE(asset, nullptr) << name;
    if (!asset) throw std::runtime_error(std::string("missing ") + name);
    return *asset;
  }
};

TEST_F(ShippedContent, RacesHaveScenesPrizesAndLimits) {
  const RaceData& d = data<RaceData>("RaceData");
  const size_t n = size_t(d.numberOfRaces);
  ASSERT_GE(n, 4u);
  // These lists are indexed by race number. A list may be longer than numberOfRaces, but not
  // shorter.
  for (size_t size : {d.raceNames.size(), d.raceLocked.size(), d.unlockAmount.size(),
                      d.firstPrize.size(), d.secondPrize.size(), d.thirdPrize.size(),
                      d.raceLaps.size(), d.lapLimit.size(), d.numberOfRacers.size(),
                      d.racerLimit.size()})
    EXPECT_GE(size, n);
  // One race has to be open from the start, and it is race 0.
  EXPECT_FALSE(d.raceLocked[0]);
  for (size_t r = 0; r < n; ++r) {
    SCOPED_TRACE(d.raceNames[r]);
    // Race 0 has no predecessor to compare with. From race 1 on, the unlock price must rise
    // strictly, so two races at the same price fail.
    if (r > 0) {
      EXPECT_TRUE(d.raceLocked[r]);
      EXPECT_GT(d.unlockAmount[r], d.unlockAmount[r - 1]);
    }
    // The file name is the race index joined directly to the race name: race 1 called "Harbour
    // Circuit" needs scenes/1Harbour Circuit.json. Renaming or reordering races therefore means
    // renaming their scene files too.
    const auto scene = std::filesystem::path(RACER_ASSET_DIR) / "scenes" /
                       (std::to_string(r) + d.raceNames[r] + ".json");
    EXPECT_TRUE(std::filesystem::exists(scene)) << scene;
    EXPECT_TRUE(d.firstPrize[r] > d.secondPrize[r] && d.secondPrize[r] > d.thirdPrize[r]);
    // The preset laps must lie in 1 to lapLimit, both ends included, and no limit may exceed 10.
    EXPECT_TRUE(d.raceLaps[r] >= 1 && d.raceLaps[r] <= d.lapLimit[r] && d.lapLimit[r] <= 10);
    // One racer is allowed, a race without opponents. The ceiling of 12 equals the number of grid
    // slots race_scene_test.cpp requires of a generated scene.
    EXPECT_TRUE(d.numberOfRacers[r] >= 1 && d.numberOfRacers[r] <= d.racerLimit[r] &&
                d.racerLimit[r] <= 12);
  }
  EXPECT_FALSE(data<InputData>("InputData").pauseKey == Key::None);
  const AudioData& audio = data<AudioData>("AudioData");
  // An empty music list passes; an entry that names no clip does not.
  for (const auto& clip : audio.music) EXPECT_TRUE(clip.isSet());
}

TEST_F(ShippedContent, PlayerCarsAreCompleteAndBetterWithPrice) {
  const PlayableVehicles& p = data<PlayableVehicles>("PlayableVehicles");
  const PlayerPrefsData& prefs = data<PlayerPrefsData>("PlayerPrefsData");
  const size_t n = size_t(p.numberOfCars);
  ASSERT_GE(n, 5u);
  EXPECT_EQ(p.playerName, "Player");
  for (size_t size : {p.vehicles.size(), p.vehicleNames.size(), p.price.size(),
                      p.carMaterial.size(), p.brakeMaterial.size(), p.glassMaterial.size(),
                      p.rimMaterial.size(), p.carGlowLight.size(), p.carUnlocked.size(),
                      p.topSpeedLevel.size(), p.torqueLevel.size(), p.brakeTorqueLevel.size(),
                      p.tireTractionLevel.size(), p.steerSensitivityLevel.size()})
    EXPECT_GE(size, n);
  // Every channel holds one value per car, at the car's index. Glass is the one part with an alpha
  // list besides red, green and blue.
  for (const std::vector<float>* channel :
       {&prefs.redValues, &prefs.blueValues, &prefs.greenValues, &prefs.redGlowValues,
        &prefs.blueGlowValues, &prefs.greenGlowValues, &prefs.redGlassValues,
        &prefs.blueGlassValues, &prefs.greenGlassValues, &prefs.alphaGlassValues,
        &prefs.redBrakeValues, &prefs.blueBrakeValues, &prefs.greenBrakeValues,
        &prefs.redRimValues, &prefs.blueRimValues, &prefs.greenRimValues})
    EXPECT_GE(channel->size(), n);
  EXPECT_TRUE(p.carUnlocked[0]);

  // Collects the distinct drive types, so repeats among the cars don't count towards the three
  // expected at the end.
  std::set<CarDriveType> drives;
  int kph = 0;
  float lastTorque = 0, lastTop = 0, lastGrip = 0;
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(p.vehicleNames[i]);
    ASSERT_TRUE(p.vehicles[i].isSet());
    // This is the template's own root object, the one later copies are made from.
    const GameObject& car = p.vehicles[i]->root();
    const auto* controller = car.getComponent<CarController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->playerCar);
    EXPECT_NE(car.getComponent<CarUserControl>(), nullptr);
    ASSERT_NE(car.getComponent<CarAiControl>(), nullptr);
    // A player car carries the computer's driver as well as the user's, but it has to be switched
    // off in the template.
    EXPECT_FALSE(car.getComponent<CarAiControl>()->enabled());
    EXPECT_NE(car.getComponent<WaypointProgressTracker>(), nullptr);
    EXPECT_EQ(car.tag(), "Player");

    // The garage paints the materials the car's body is drawn with.
    const std::string prefix = "Car " + std::to_string(i) + " ";
    // Material names follow the car's place in the list: car 2 needs "Car 2 Paint", "Car 2 Brake"
    // and so on. Moving a car in the roster breaks this until its materials are renamed.
    EXPECT_EQ(p.carMaterial[i].name(), prefix + "Paint");
    EXPECT_EQ(p.brakeMaterial[i].name(), prefix + "Brake");
    EXPECT_EQ(p.glassMaterial[i].name(), prefix + "Glass");
    EXPECT_EQ(p.rimMaterial[i].name(), prefix + "Rim");
    const auto* body = car.getComponent<CarBody>();
    ASSERT_NE(body, nullptr);
    // The pointers are compared, not the names or colours. A look-alike material on the body would
    // fail, since a colour set through the roster would not reach it.
    EXPECT_EQ(body->paint.get(), p.carMaterial[i].get());
    EXPECT_EQ(body->glass.get(), p.glassMaterial[i].get());
    EXPECT_EQ(body->rim.get(), p.rimMaterial[i].get());
    EXPECT_EQ(body->brake.get(), p.brakeMaterial[i].get());
    ParticleSystem* glow = p.carGlowLight[i].get();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->gameObject().name(), "Neon Glow");
    // The emitter may sit at any depth, but the top of its hierarchy must be this very car. A
    // reference into another car's template fails here.
    EXPECT_EQ(&glow->gameObject().transform().root(), &car.transform());

    // Dearer cars pull harder, run faster and grip better.
    const float top =
        controller->topSpeed / (controller->speedType == SpeedType::Kph ? 1.609344f : 1.0f);
    // Grip is read from the first wheel alone, as the measure for the whole car.
    const float grip = controller->wheelColliders[0]->sidewaysFriction.stiffness;
    if (i > 0) {
      EXPECT_GT(p.price[i], p.price[i - 1]);
      EXPECT_GT(controller->fullTorqueOverAllWheels, lastTorque);
      // Top speeds are compared in one unit: a km/h figure was divided by 1.609344, so 200 km/h
      // counts as about 124.3, while other figures are used as they stand.
      EXPECT_GT(top, lastTop);
      EXPECT_GT(grip, lastGrip);
    }
    // Stored after the comparison, and for car 0 too, so each car is measured against the one just
    // before it.
    lastTorque = controller->fullTorqueOverAllWheels;
    lastTop = top;
    lastGrip = grip;
    drives.insert(controller->driveType);
    kph += controller->speedType == SpeedType::Kph;
  }
  EXPECT_EQ(drives.size(), 3u) << "front-, rear- and four-wheel drive";
  EXPECT_EQ(kph, 1);
}

TEST_F(ShippedContent, OpponentsHaveNamesAndComputerDrivenCars) {
  const OpponentVehicles& o = data<OpponentVehicles>("OpponentVehicles");
  const PlayableVehicles& p = data<PlayableVehicles>("PlayableVehicles");
  // Eleven opponents and the player make twelve, the highest racerLimit the race test above
  // accepts.
  ASSERT_GE(o.opponentNames.size(), 11u);
  ASSERT_GE(o.vehicles.size(), 11u);
  // Checkpoints tell racers apart by name: no two alike, none the player's.
  std::set<std::string> names(o.opponentNames.begin(), o.opponentNames.end());
  // The set drops duplicates: eleven names with one repeated would leave ten, and the sizes would
  // differ.
  EXPECT_EQ(names.size(), o.opponentNames.size());
  EXPECT_EQ(names.count(p.playerName), 0u);
  for (size_t k = 0; k < o.vehicles.size(); ++k) {
    SCOPED_TRACE(o.opponentNames[k]);
    ASSERT_TRUE(o.vehicles[k].isSet());
    const GameObject& car = o.vehicles[k]->root();
    const auto* controller = car.getComponent<CarController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->playerCar);
    // One flag that is set is enough to fail.
    EXPECT_FALSE(controller->autoFindSpeedText || controller->autoFindGearText ||
                 controller->autoFindRpmSlider || controller->autoFindDistanceMetricText);
    EXPECT_EQ(car.getComponent<CarUserControl>(), nullptr);
    ASSERT_NE(car.getComponent<CarAiControl>(), nullptr);
    EXPECT_FALSE(car.getComponent<CarAiControl>()->enabled());
    ASSERT_NE(car.getComponent<WaypointProgressTracker>(), nullptr);
    const auto* helper = car.getComponent<OpponentAssist>();
    ASSERT_NE(helper, nullptr);
    // Both ends of the range are allowed.
    EXPECT_TRUE(helper->resetAfter >= 20 && helper->resetAfter <= 120);
    EXPECT_GT(helper->stuckReset, 0.0f);
    EXPECT_NE(car.getComponent<CarBody>(), nullptr);
    // The feelers steer around other cars: their colliders carry the avoid tag.
    bool tagged = false;
    // Only direct children are searched, and one with the tag is enough. The tag comes from the
    // car's own helper, so changing avoidTagName there means retagging the child as well.
    for (size_t c = 0; c < car.transform().childCount(); ++c)
      tagged |= car.transform().child(c)->gameObject().compareTag(helper->avoidTagName);
    EXPECT_TRUE(tagged);
  }
}

}  // namespace
}  // namespace racer
