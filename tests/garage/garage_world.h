/*
 * Runs the garage manager on an engine with an in-memory store and gives tests short ways to read
 * the result. makeData() hands the records to the asset database, makeScene() wires a manager and
 * its UI to them, and start() steps the engine once so the garage's start-up runs; each later
 * stage builds what it needs if a test has not. Changes meant for start-up therefore go in before
 * start(). Setting scene to null and calling start() again builds a new garage on the same store
 * and records, which is how tests play a restart.
 */
#pragma once
// A garage built in code: small data assets (cars, races, prices), a manager
// whose every UI reference is a fresh object named after its field, showroom
// models with emitters and one picture per race. Tests change the data before
// start() and then drive the handlers like buttons would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/audio_data.h"
#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "game/game_registry.h"
#include "garage/garage_manager.h"
#include "platform/assets/asset_database.h"
#include "platform/audio/audio_clip.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace racer::test {

/// Creates one object per reference field of GarageSceneReference, named after the field.
struct UiBuilder {
  // The created objects belong to this scene; the fields only refer to them.
  Scene& scene;
  template <class T>
  UiBuilder& operator()(const char* name, T& field) {
    // The type of the field picks the overload, so a new kind of reference in GarageSceneReference
    // needs its own make() here.
    make(name, field);
    return *this;
  }
  // Strings refer to no object and keep their value; a test that needs one sets it.
  void make(const char*, std::string&) {}
  void make(const char* name, Ref<GameObject>& field) {
    // Windows without "ConfirmWindow" in their name stay active, so a test that toggles one open
    // may have to close it first.
    GameObject& o = scene.createObject(name);
    // Dialogs start closed, as in the scene.
    if (std::string(name).find("ConfirmWindow") != std::string::npos) o.setActive(false);
    field = o;
  }
  void make(const char* name, Ref<Text>& field) { field = scene.createObject(name).addComponent<Text>(); }
  void make(const char* name, Ref<Slider>& field) {
    Slider& s = scene.createObject(name).addComponent<Slider>();
    // Made a std::string so that == compares the text; two const char* would compare addresses.
    const std::string n = name;
    // The upgrade bars show levels 0..9; the colour sliders 0..1.
    if (n == "topSpeedSlider" || n == "accelerationSlider" || n == "brakePowerSlider" ||
        n == "tireTractionSlider" || n == "steerSensitivitySlidetr") {
      // The names above must match the ones reflect() passes letter for letter, or the bar keeps
      // the range it was created with.
      s.maxValue = 9;
      s.wholeNumbers = true;
    }
    field = s;
  }
};

struct GarageWorld : ::testing::Test {
  // The lambda lets registerGameTypes() run before the engine is constructed. The car templates
  // below name their components by type string, so the types have to be known by then.
  StandardEngine engine{[] {
    registerGameTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  // Declared after engine because it is initialised from it.
  ProgressStore& store = engine.store();
  // These record pointers are borrowed from the asset database, which takes ownership in
  // makeData(). They are null until then, and makeScene() uses a null races as the sign that no
  // data has been made.
  RaceData* races = nullptr;
  PlayableVehicles* cars = nullptr;
  PlayerPrefsData* prefs = nullptr;
  AudioData* audio = nullptr;
  // Null means the next start() builds a new scene.
  Scene* scene = nullptr;
  GarageManager* gm = nullptr;
  std::vector<ParticleSystem*> raceCarGlow;  ///< the emitters of the car templates

  /// `carCount` cars (car 0 owned, price 1000 × number), `raceCount` races (race 0 open).
  void makeData(int carCount = 4, int raceCount = 4) {
    auto& db = engine.assets();
    // A test may call makeData() more than once, and emitters of earlier templates must not stay
    // in the list.
    raceCarGlow.clear();
    auto r = std::make_unique<RaceData>();
    r->numberOfRaces = raceCount;
    for (int i = 0; i < raceCount; ++i) {
      r->raceNames.push_back("Track" + std::to_string(i));
      r->raceLocked.push_back(i != 0);
      // Four races cost 0, 500, 1000 and 1500 to unlock.
      r->unlockAmount.push_back(500 * i);
      r->firstPrize.push_back(100);
      r->secondPrize.push_back(50);
      r->thirdPrize.push_back(25);
      // Laps and racers start below their limits (3 of 5, 4 of 6), so one step either way does not
      // wrap.
      r->raceLaps.push_back(3);
      r->lapLimit.push_back(5);
      r->numberOfRacers.push_back(4);
      r->racerLimit.push_back(6);
    }
    races = db.add("RaceData", std::move(r));

    auto p = std::make_unique<PlayableVehicles>();
    p->startingCurrency = 5000;
    p->paintPrice = 250;
    p->brakeColorPrice = 150;
    p->rimColorPrice = 200;
    p->glassColorPrice = 175;
    p->glowPrice = 300;
    p->upgradeSpeedPrice = 500;
    p->upgradeAccelerationPrice = 450;
    p->upgradeBrakesPrice = 400;
    p->upgradeTiresPrice = 400;
    p->upgradeSteeringPrice = 350;
    p->numberOfCars = carCount;
    for (int i = 0; i < carCount; ++i) {
      const std::string n = "Car" + std::to_string(i);
      p->vehicleNames.push_back(n);
      // Four cars cost 0, 1000, 2000 and 3000, each within the 5000 starting money.
      p->price.push_back(1000 * i);
      // Builds names such as "Car1 Paint", so every car has its own material for each part.
      auto material = [&](const char* part) {
        return AssetRef<Material>(db.add(n + part, std::make_unique<Material>()));
      };
      p->carMaterial.push_back(material(" Paint"));
      p->brakeMaterial.push_back(material(" Brake"));
      p->glassMaterial.push_back(material(" Glass"));
      p->rimMaterial.push_back(material(" Rim"));
      // A drivable car: base top speed 150 + 10 per car number, 5 per level.
      nlohmann::json car = {{"name", n},
                            {"components",
                             {{{"type", "CarController"}, {"m_Topspeed", 150 + 10 * i},
                               {"levelBonusTopSpeed", 5}}}},
                            {"children", {{{"name", "Neon Glow"}, {"components", {{{"type", "ParticleSystem"}}}}}}}};
      auto tmpl = ObjectTemplate::fromJson(&db, n, car);
      EXPECT_TRUE(tmpl) << tmpl.message();
      // The database owns the template from here on; only the returned pointer may be used.
      ObjectTemplate* t = db.add(n, std::move(tmpl.value()));
      p->vehicles.push_back(AssetRef<ObjectTemplate>(t));
      // The lookup goes by the child name given in the JSON above, so the two must change
      // together.
      ParticleSystem* glow = t->root().transform().find("Neon Glow")->gameObject().getComponent<ParticleSystem>();
      // This emitter belongs to the template of the drivable car. The showroom model gets a
      // separate one in makeScene().
      raceCarGlow.push_back(glow);
      p->carGlowLight.push_back(Ref<ParticleSystem>(glow));
      p->carUnlocked.push_back(i == 0);
      for (auto* levels : {&p->topSpeedLevel, &p->torqueLevel, &p->brakeTorqueLevel, &p->tireTractionLevel,
                           &p->steerSensitivityLevel})
        levels->push_back(0);
    }
    cars = db.add("PlayableVehicles", std::move(p));

    auto c = std::make_unique<PlayerPrefsData>();
    for (ColourChannel ch : kAllColourChannels) colourValues(*c, ch).assign(size_t(carCount), 0.25f);
    prefs = db.add("PlayerPrefsData", std::move(c));

    auto a = std::make_unique<AudioData>();
    // 480 samples at 48000 per second last 10 ms, short enough for tests to wait out in a few
    // frames.
    a->menuSelect.set(db.add("select", AudioClip::fromSamples(std::vector<float>(480, 0.1f), 48000)));
    a->menuBack.set(db.add("back", AudioClip::fromSamples(std::vector<float>(480, 0.1f), 48000)));
    audio = db.add("AudioData", std::move(a));
  }

  /// The garage scene with its manager, ready for start().
  void makeScene() {
    if (!races) makeData();
    scene = &engine.newScene("Garage");
    GameObject& root = scene->createObject("Garage Manager");
    gm = &root.addComponent<GarageManager>();
    // All references are set before the first step, because the manager's start-up already reads
    // them.
    gm->raceData.set(races);
    gm->playableVehicles.set(cars);
    gm->playerPrefsData.set(prefs);
    gm->audioData.set(audio);
    gm->lobbyManager = scene->createObject("Lobby Manager");
    gm->lockButtonText = "Locked";
    gm->openWorldName = "FreeRoam";
    UiBuilder build{*scene};
    gm->ui.reflect(build);
    // One model and emitter per car, in the order of the data, since the manager's lists are
    // indexed by car number.
    for (int i = 0; i < cars->numberOfCars; ++i) {
      GameObject& model = scene->createObject("Showroom Car " + std::to_string(i));
      GameObject& glow = scene->createObject("Neon Glow", &model);
      gm->sceneCarModel.push_back(model);
      gm->sceneCarGlowLight.push_back(glow.addComponent<ParticleSystem>());
    }
    for (int i = 0; i < races->numberOfRaces; ++i)
      gm->raceImage.push_back(scene->createObject("Race Image " + std::to_string(i)));
  }

  /// Builds what is missing and runs the first frame (the garage's start-up).
  void start() {
    if (!scene) makeScene();
    engine.step();
  }

  // ---- Reading the UI ----
  static bool active(const Ref<GameObject>& o) { return o->activeSelf(); }
  static const std::string& text(const Ref<Text>& t) { return t->text; }
  GarageSceneReference& ui() { return gm->ui; }
  // The number must be within the roster; it is not checked.
  GameObject& model(int car) { return *gm->sceneCarModel[size_t(car)]; }
  int shownModels() {
    int n = 0;
    for (auto& m : gm->sceneCarModel) n += m->activeSelf() ? 1 : 0;
    return n;
  }
  /// Sound objects of a name under the garage's "Audio Container".
  int soundObjects(const std::string& name) {
    int n = 0;
    Transform& c = gm->soundContainer()->transform();
    // An object already asked to go can still hang under the container, so it is left out of the
    // count.
    for (size_t i = 0; i < c.childCount(); ++i)
      if (c.child(i)->gameObject().name() == name && !c.child(i)->gameObject().destroyRequested()) ++n;
    return n;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.step();
  }
};

}  // namespace racer::test
