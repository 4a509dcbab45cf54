#include "garage/garage_manager.h"

#include <cstdint>
#include <string>

#include "data/audio_data.h"
#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/services/application.h"
#include "platform/services/web_links.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/ui/number_format.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "presentation/destroy_after_sound.h"
#include "vehicle/car_controller.h"

namespace racer {

RACER_REFLECT_IMPL(GarageManager)

namespace {

constexpr const char* kLogTag = "garage";
constexpr const char* kGarageScene = "Garage";

using UiObject = Ref<GameObject> GarageSceneReference::*;
using UiSlider = Ref<Slider> GarageSceneReference::*;
using UiText = Ref<Text> GarageSceneReference::*;

/// Entry `i` of an authored list, or throws like a missing reference (ends the handler).
template <class List>
auto& entry(List& list, int i, const char* what) {
  if (i < 0 || size_t(i) >= list.size())
    throw MissingReferenceError(std::string(what) + " has no entry " + std::to_string(i));
  return list[size_t(i)];
}

template <class T>
T& need(const Ref<T>& ref, const char* what) {
  return require(ref.get(), what);
}
template <class T>
T& need(const AssetRef<T>& ref, const char* what) {
  return require(ref.get(), what);
}

void setActive(const Ref<GameObject>& object, bool active, const char* what = "a garage window") {
  need(object, what).setActive(active);
}
void show(const Ref<GameObject>& object) { setActive(object, true); }
void hide(const Ref<GameObject>& object) { setActive(object, false); }

void setText(const Ref<Text>& label, std::string text) { need(label, "a garage label").text = std::move(text); }

float sliderValue(const Ref<Slider>& slider) { return need(slider, "a garage slider").value(); }
void setSlider(const Ref<Slider>& slider, float value) { need(slider, "a garage slider").setValue(value); }

/// 32-bit product that wraps like the game's integer arithmetic instead of overflowing.
int32_t mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

/// Restarts an emitter's object so particles of a new start colour show at once.
void restartEmitter(ParticleSystem& emitter) {
  GameObject& object = emitter.gameObject();
  object.setActive(false);
  object.setActive(true);
}

bool isOn(GarageManager::Switch s) { return s == GarageManager::Switch::On; }

}  // namespace

// ---- The five colour groups and five upgrades ----------------------------------------------------

struct GarageManager::ColourGroup {
  bool GarageManager::*open;  ///< the window's flag (its preview runs every frame)
  UiObject window;
  UiObject confirmWindow;
  int32_t PlayableVehicles::*price;
  UiSlider red, green, blue, alpha;  ///< alpha: the tint's opacity slider, else null
  ColourChannel redChannel, greenChannel, blueChannel, alphaChannel;
  void (GarageManager::*preview)();
  /// The material the preview paints; null for the neon (it goes to an emitter).
  std::vector<AssetRef<Material>> PlayableVehicles::*material;

  static const ColourGroup& paint();
  static const ColourGroup& glow();
  static const ColourGroup& glass();
  static const ColourGroup& brake();
  static const ColourGroup& rim();
};

using GM = GarageManager;
using GR = GarageSceneReference;
using PV = PlayableVehicles;

const GM::ColourGroup& GM::ColourGroup::paint() {
  static const ColourGroup g{&GM::colorChange, &GR::paintWindow, &GR::paintConfirmWindow,
                             &PV::paintPrice, &GR::redSlider, &GR::greenSlider, &GR::blueSlider,
                             nullptr, ColourChannel::Red, ColourChannel::Green, ColourChannel::Blue,
                             ColourChannel::Red, &GM::CarColor, &PV::carMaterial};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::glow() {
  static const ColourGroup g{&GM::glowChange, &GR::glowWindow, &GR::glowConfirmWindow,
                             &PV::glowPrice, &GR::redGlowSlider, &GR::greenGlowSlider,
                             &GR::blueGlowSlider, nullptr, ColourChannel::RedGlow,
                             ColourChannel::GreenGlow, ColourChannel::BlueGlow,
                             ColourChannel::RedGlow, &GM::GlowColor, nullptr};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::glass() {
  static const ColourGroup g{&GM::glassColorChange, &GR::glassColorWindow,
                             &GR::glassColorConfirmWindow, &PV::glassColorPrice,
                             &GR::redGlassSlider, &GR::greenGlassSlider, &GR::blueGlassSlider,
                             &GR::alphaGlassSlider, ColourChannel::RedGlass,
                             ColourChannel::GreenGlass, ColourChannel::BlueGlass,
                             ColourChannel::AlphaGlass, &GM::GlassColor, &PV::glassMaterial};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::brake() {
  static const ColourGroup g{&GM::brakeColorChange, &GR::brakeColorWindow,
                             &GR::brakeColorConfirmWindow, &PV::brakeColorPrice,
                             &GR::redBrakeSlider, &GR::greenBrakeSlider, &GR::blueBrakeSlider,
                             nullptr, ColourChannel::RedBrake, ColourChannel::GreenBrake,
                             ColourChannel::BlueBrake, ColourChannel::RedBrake, &GM::BrakeColor,
                             &PV::brakeMaterial};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::rim() {
  static const ColourGroup g{&GM::rimColorChange, &GR::rimColorWindow, &GR::rimColorConfirmWindow,
                             &PV::rimColorPrice, &GR::redRimSlider, &GR::greenRimSlider,
                             &GR::blueRimSlider, nullptr, ColourChannel::RedRim,
                             ColourChannel::GreenRim, ColourChannel::BlueRim, ColourChannel::RedRim,
                             &GM::RimColor, &PV::rimMaterial};
  return g;
}

struct GarageManager::UpgradeRow {
  const char* question;  ///< the dialog question before the price
  int32_t PlayableVehicles::*price;
  std::vector<int32_t> PlayableVehicles::*level;
  std::string (*key)(int car);
  UiSlider bar;
  UiObject button;
};

namespace {

// In the order the accept handler compares them.
const GM::UpgradeRow kUpgrades[] = {
    {"Upgrade Top Speed\nfor\n$", &PV::upgradeSpeedPrice, &PV::topSpeedLevel, &keys::carTopSpeedLevel,
     &GR::topSpeedSlider, &GR::upgradeTopSpeedButton},
    {"Upgrade Acceleration\nfor\n$", &PV::upgradeAccelerationPrice, &PV::torqueLevel,
     &keys::carTorqueLevel, &GR::accelerationSlider, &GR::upgradeAccelerationButton},
    {"Upgrade Brake Power\nfor\n$", &PV::upgradeBrakesPrice, &PV::brakeTorqueLevel,
     &keys::carBrakeLevel, &GR::brakePowerSlider, &GR::upgradeBrakePowerButton},
    {"Upgrade Tire Traction\nfor\n$", &PV::upgradeTiresPrice, &PV::tireTractionLevel,
     &keys::carTireTractionLevel, &GR::tireTractionSlider, &GR::upgradeTireTractionButton},
    {"Upgrade Steer Sensitivity\nfor\n$", &PV::upgradeSteeringPrice, &PV::steerSensitivityLevel,
     &keys::carSteerSensitivityLevel, &GR::steerSensitivitySlidetr,
     &GR::upgradeSteerSensitivityButton},
};

}  // namespace

AudioSource* GarageManager::musicSource() const { return garageAudioSource.get(); }
GameObject* GarageManager::soundContainer() const { return audioContainer.get(); }

// ---- Start-up ------------------------------------------------------------------------------------

void GarageManager::onStart() { startUp(); }

void GarageManager::startUp() {
  ProgressStore& store = engine().store();
  if (store.getString(keys::kCurrentVersion) != kSavedDataVersion) {
    store.deleteAll();
    store.setString(keys::kCurrentVersion, kSavedDataVersion);
  }

  if (scene().isPlaying()) {
    audioContainer = &scene().createObject("Audio Container", &gameObject());
    Time::setTimeScale(1.0f);
    AudioMusic();
    GetPlayerData();

    PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
    RaceData& races = require(raceData.get(), "raceData");
    setText(uI.currencyText, formatN0(currency));

    for (int i = 0; i < cars.numberOfCars; ++i) {
      hide(entry(sceneCarModel, i, "sceneCarModel"));
      if (i >= 1 && store.getInt(keys::carUnlocked(i), 0) == keys::kCarUnlockedValue)
        entry(cars.carUnlocked, i, "PlayableVehicles carUnlocked") = true;
      if (i == vehicleNumber) {
        show(sceneCarModel[size_t(i)]);
        showUpgradeBars(i);
      }
    }
    for (int i = 0; i < races.numberOfRaces; ++i) {
      hide(entry(raceImage, i, "raceImage"));
      if (i == raceNumber) show(raceImage[size_t(i)]);
    }

    setText(uI.topSpeedPriceText, formatC0(cars.upgradeSpeedPrice));
    setText(uI.accelerationPriceText, formatC0(cars.upgradeAccelerationPrice));
    setText(uI.brakePowerPriceText, formatC0(cars.upgradeBrakesPrice));
    setText(uI.tireTractionPriceText, formatC0(cars.upgradeTiresPrice));
    setText(uI.steerSensetivityPriceText, formatC0(cars.upgradeSteeringPrice));

    setText(uI.buyGlowText, "Change Neon Light\nfor\n$" + formatN0(cars.glowPrice));
    setText(uI.buyPaintText, "Paint this car\nfor\n$" + formatN0(cars.paintPrice));
    setText(uI.buyBrakeColorText, "Change Brake Color\nfor\n$" + formatN0(cars.brakeColorPrice));
    setText(uI.buyRimColorText, "Change Rim Color\nfor\n$" + formatN0(cars.rimColorPrice));
    setText(uI.buyGlassTintText, "Change Glass Tint\nfor\n$" + formatN0(cars.glassColorPrice));

    setText(uI.selectGlowText, "$" + formatN0(cars.glowPrice));
    setText(uI.selectPaintText, "$" + formatN0(cars.paintPrice));
    setText(uI.selectBrakeColorText, "$" + formatN0(cars.brakeColorPrice));
    setText(uI.selectRimColorText, "$" + formatN0(cars.rimColorPrice));
    setText(uI.selectGlassTintText, "$" + formatN0(cars.glassColorPrice));

    setText(uI.carNameText, entry(cars.vehicleNames, vehicleNumber, "PlayableVehicles vehicleNames"));
    setText(uI.raceNameText, entry(races.raceNames, raceNumber, "RaceData raceNames"));
    CalculateRewardText();
    setText(uI.lapText, "Laps\n" + std::to_string(entry(races.raceLaps, raceNumber, "RaceData raceLaps")));
    setText(uI.numberOfRacersText,
            "Racers\n" + std::to_string(entry(races.numberOfRacers, raceNumber, "RaceData numberOfRacers")));

    hide(uI.raceLockedIcon);
    if (purchaseLevelUnlock == Switch::Off) hide(uI.unlockRaceButton);
    store.setString(keys::kAutoUnlockNextRace, isOn(autoUnlockNextRace) ? keys::kTrue : keys::kFalse);
  }
  UpdateCar();
}

void GarageManager::GetPlayerData() {
  ProgressStore& store = engine().store();
  PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  PlayerPrefsData& prefs = require(playerPrefsData.get(), "playerPrefsData");
  RaceData& races = require(raceData.get(), "raceData");

  for (int i = 0; i < cars.numberOfCars; ++i) {
    for (const UpgradeRow& row : kUpgrades)
      entry(cars.*row.level, i, "PlayableVehicles upgrade levels") = store.getInt(row.key(i), 0);
    for (ColourChannel ch : kAllColourChannels)
      entry(colourValues(prefs, ch), i, "PlayerPrefsData colour values") =
          store.getFloat(keys::colour(ch, i), prefs.factoryValue(ch, i));

    auto channel = [&](ColourChannel ch) { return colourValues(prefs, ch)[size_t(i)]; };
    using C = ColourChannel;
    need(entry(cars.carMaterial, i, "PlayableVehicles carMaterial"), "carMaterial")
        .setColor({channel(C::Red), channel(C::Green), channel(C::Blue), carAlpha});
    const Color glow{channel(C::RedGlow), channel(C::GreenGlow), channel(C::BlueGlow), kGlowAlpha};
    // The race car's emitter lives in its template; a car built without one has no underglow.
    if (size_t(i) < cars.carGlowLight.size() && cars.carGlowLight[size_t(i)])
      cars.carGlowLight[size_t(i)]->startColor = glow;
    ParticleSystem& showroomGlow =
        need(entry(sceneCarGlowLight, i, "sceneCarGlowLight"), "sceneCarGlowLight");
    showroomGlow.startColor = glow;
    need(entry(cars.brakeMaterial, i, "PlayableVehicles brakeMaterial"), "brakeMaterial")
        .setColor({channel(C::RedBrake), channel(C::GreenBrake), channel(C::BlueBrake), carAlpha});
    need(entry(cars.rimMaterial, i, "PlayableVehicles rimMaterial"), "rimMaterial")
        .setColor({channel(C::RedRim), channel(C::GreenRim), channel(C::BlueRim), carAlpha});
    carColor = {channel(C::RedGlass), channel(C::GreenGlass), channel(C::BlueGlass),
                channel(C::AlphaGlass)};
    need(entry(cars.glassMaterial, i, "PlayableVehicles glassMaterial"), "glassMaterial")
        .setColor(carColor);
    restartEmitter(showroomGlow);
  }

  raceNumber = store.getInt(keys::kRaceNumber, 0);
  for (int i = 0; i < races.numberOfRaces; ++i) {
    int32_t& laps = entry(races.raceLaps, i, "RaceData raceLaps");
    laps = store.getInt(keys::raceLaps(i), laps);
  }
  vehicleNumber = store.getInt(keys::kVehicleNumber, 0);
  currency = store.getInt(keys::kCurrency, cars.startingCurrency);
  store.setInt(keys::kNumberOfRaces, races.numberOfRaces);
  for (int i = 1; i < races.numberOfRaces; ++i) {
    const std::string& name = entry(races.raceNames, i, "RaceData raceNames");
    store.setString(keys::raceName(i), name);
    entry(races.raceLocked, i, "RaceData raceLocked") =
        store.getString(keys::raceLock(name)) != keys::kUnlocked;
  }
}

// ---- Showroom ------------------------------------------------------------------------------------

void GarageManager::showUpgradeBars(int car) {
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  for (const UpgradeRow& row : kUpgrades)
    setSlider(uI.*row.bar, float(entry(cars.*row.level, car, "PlayableVehicles upgrade levels")));
}

void GarageManager::UpdateCar() {
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const int v = vehicleNumber;
  setText(uI.currencyText, formatN0(currency));

  const CarController* drive = nullptr;
  if (size_t(v) < cars.vehicles.size() && cars.vehicles[size_t(v)])
    drive = cars.vehicles[size_t(v)]->root().getComponent<CarController>();
  if (drive) {
    const float top = drive->m_Topspeed +
                      drive->levelBonusTopSpeed * float(entry(cars.topSpeedLevel, v, "topSpeedLevel"));
    setText(uI.carSpeedText, formatGeneral(top) + " MPH");
  } else {
    // Cars whose drivable template is not in the data yet show no top speed.
    Log::debug(kLogTag, "car " + std::to_string(v) + " has no drive model for its speed label");
  }

  showUpgradeBars(v);
  for (const UpgradeRow& row : kUpgrades)
    setActive(uI.*row.button, (cars.*row.level)[size_t(v)] < kMaxUpgradeLevel, "an upgrade button");
}

void GarageManager::browseCar(int next) {
  PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  hide(uI.buyCarConfirmWindow);
  AudioMenuSelect();
  hide(entry(sceneCarModel, vehicleNumber, "sceneCarModel"));
  vehicleNumber = next;
  const int v = vehicleNumber;
  show(entry(sceneCarModel, v, "sceneCarModel"));
  setText(uI.carNameText, entry(cars.vehicleNames, v, "PlayableVehicles vehicleNames"));
  if (entry(cars.carUnlocked, v, "PlayableVehicles carUnlocked")) {
    hide(uI.buyCarButton);
    engine().store().setInt(keys::kVehicleNumber, v);
    hide(uI.priceUI);
    show(uI.unlockedVehicleOptions);
  } else {
    show(uI.priceUI);
    hide(uI.unlockedVehicleOptions);
    setText(uI.selectCarText, "$" + formatN0(entry(cars.price, v, "PlayableVehicles price")));
    show(uI.buyCarButton);
  }
  cars.currentVehicleNumber = v;
  UpdateCar();
}

void GarageManager::NextCar() {
  const int count = require(playableVehicles.get(), "playableVehicles").numberOfCars;
  browseCar(vehicleNumber < count - 1 ? vehicleNumber + 1 : 0);
}

void GarageManager::PreviousCar() {
  const int count = require(playableVehicles.get(), "playableVehicles").numberOfCars;
  browseCar(vehicleNumber >= 1 ? vehicleNumber - 1 : count - 1);
}

void GarageManager::Button_BuyCar() {
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const int v = vehicleNumber;
  const int32_t price = entry(cars.price, v, "PlayableVehicles price");
  setText(uI.buyCarText, "Buy " + entry(cars.vehicleNames, v, "PlayableVehicles vehicleNames") +
                             "\nfor\n$" + formatN0(price));
  if (currency >= price) show(uI.carConfirmWindow);
  AudioMenuSelect();
}

void GarageManager::AcceptPurchase() {
  PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const int v = vehicleNumber;
  const int32_t price = entry(cars.price, v, "PlayableVehicles price");
  BoolFlag& owned = entry(cars.carUnlocked, v, "PlayableVehicles carUnlocked");
  hide(uI.carConfirmWindow);
  {
    ProgressStore& store = engine().store();
    ProgressStore::Batch batch(store);
    store.setInt(keys::carUnlocked(v), keys::kCarUnlockedValue);
    owned = true;
    currency -= price;
    store.setInt(keys::kCurrency, currency);
    store.setInt(keys::kVehicleNumber, v);
  }
  setText(uI.currencyText, formatN0(currency));
  hide(uI.priceUI);
  hide(uI.buyCarButton);
  show(uI.unlockedVehicleOptions);
}

void GarageManager::DeclinePurchase() {
  for (UiObject dialog : {&GR::carConfirmWindow, &GR::paintConfirmWindow, &GR::glowConfirmWindow,
                          &GR::glassColorConfirmWindow, &GR::brakeColorConfirmWindow,
                          &GR::rimColorConfirmWindow, &GR::unlockRaceConfirmWindow,
                          &GR::upgradesConfirmWindow})
    hide(uI.*dialog);
  AudioMenuBack();
}

void GarageManager::Button_Play() {
  if (need(uI.mainMenuWindow, "mainMenuWindow").activeInHierarchy()) {
    hide(uI.mainMenuWindow);
    show(uI.garageUI);
    AudioMenuSelect();
  } else {
    PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
    if (engine().store().getInt(keys::carUnlocked(vehicleNumber), 0) == 0) {
      // The car shown is not bought: the menu shows car 0; the stored car stays as it was.
      hide(entry(sceneCarModel, vehicleNumber, "sceneCarModel"));
      vehicleNumber = 0;
      cars.currentVehicleNumber = 0;
      setText(uI.carNameText, entry(cars.vehicleNames, 0, "PlayableVehicles vehicleNames"));
      show(entry(sceneCarModel, 0, "sceneCarModel"));
    }
    hide(uI.buyCarButton);
    hide(uI.buyCarConfirmWindow);
    hide(uI.priceUI);
    show(uI.unlockedVehicleOptions);
    for (int i = 0; i < cars.numberOfCars; ++i) {
      hide(entry(sceneCarModel, i, "sceneCarModel"));
      if (i == vehicleNumber) show(sceneCarModel[size_t(i)]);
    }
    hide(uI.garageUI);
    show(uI.mainMenuWindow);
    showUpgradeBars(vehicleNumber);
    AudioMenuBack();
  }
  UpdateCar();
}

// ---- Colour shop ---------------------------------------------------------------------------------

void GarageManager::showGarageWindow() {
  show(uI.garageWindow);
  show(uI.previousCarButton);
  show(uI.nextCarButton);
}

void GarageManager::toggleColourWindow(const ColourGroup& g) {
  if (this->*g.open) {
    this->*g.open = false;
    hide(uI.*g.window);
    hide(uI.*g.confirmWindow);
    showGarageWindow();
  } else {
    show(uI.*g.window);
    hide(uI.garageWindow);
    hide(uI.previousCarButton);
    hide(uI.nextCarButton);
    AudioMenuSelect();
    this->*g.open = true;
  }
  // Start from (or go back to) the colour the car owns.
  const PlayerPrefsData& prefs = require(playerPrefsData.get(), "playerPrefsData");
  const int v = vehicleNumber;
  setSlider(uI.*g.red, entry(colourValues(prefs, g.redChannel), v, "PlayerPrefsData colour values"));
  setSlider(uI.*g.green, entry(colourValues(prefs, g.greenChannel), v, "PlayerPrefsData colour values"));
  setSlider(uI.*g.blue, entry(colourValues(prefs, g.blueChannel), v, "PlayerPrefsData colour values"));
  if (g.alpha)
    setSlider(uI.*g.alpha, entry(colourValues(prefs, g.alphaChannel), v, "PlayerPrefsData colour values"));
  (this->*g.preview)();
}

void GarageManager::previewColour(const ColourGroup& g) {
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const float alpha = g.alpha ? sliderValue(uI.*g.alpha) : carAlpha;
  carColor = {sliderValue(uI.*g.red), sliderValue(uI.*g.green), sliderValue(uI.*g.blue), alpha};
  need(entry(cars.*g.material, vehicleNumber, "PlayableVehicles material"), "a car material")
      .setColor(carColor);
}

void GarageManager::askColour(const ColourGroup& g) {
  AudioMenuSelect();
  if (currency >= require(playableVehicles.get(), "playableVehicles").*g.price) show(uI.*g.confirmWindow);
}

void GarageManager::buyColour(const ColourGroup& g) {
  const int v = vehicleNumber;
  const int32_t price = require(playableVehicles.get(), "playableVehicles").*g.price;
  PlayerPrefsData& prefs = require(playerPrefsData.get(), "playerPrefsData");
  AudioMenuSelect();
  const float r = sliderValue(uI.*g.red), gr = sliderValue(uI.*g.green), b = sliderValue(uI.*g.blue);
  const float a = g.alpha ? sliderValue(uI.*g.alpha) : 0.0f;
  {
    ProgressStore& store = engine().store();
    ProgressStore::Batch batch(store);
    currency -= price;
    store.setInt(keys::kCurrency, currency);
    this->*g.open = false;
    // Stored red, blue, green (then the opacity), like every colour group's keys.
    store.setFloat(keys::colour(g.redChannel, v), r);
    store.setFloat(keys::colour(g.blueChannel, v), b);
    store.setFloat(keys::colour(g.greenChannel, v), gr);
    if (g.alpha) store.setFloat(keys::colour(g.alphaChannel, v), a);
  }
  entry(colourValues(prefs, g.redChannel), v, "PlayerPrefsData colour values") = r;
  entry(colourValues(prefs, g.greenChannel), v, "PlayerPrefsData colour values") = gr;
  entry(colourValues(prefs, g.blueChannel), v, "PlayerPrefsData colour values") = b;
  if (g.alpha) entry(colourValues(prefs, g.alphaChannel), v, "PlayerPrefsData colour values") = a;
  hide(uI.*g.confirmWindow);
  hide(uI.*g.window);
  if (&g == &ColourGroup::glow()) {
    // The preview only lit the showroom model; the bought colour goes to the race car too.
    PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
    if (size_t(v) < cars.carGlowLight.size() && cars.carGlowLight[size_t(v)])
      cars.carGlowLight[size_t(v)]->startColor = carColor;
  }
  setText(uI.currencyText, formatN0(currency));
  showGarageWindow();
}

void GarageManager::Button_Paint() { toggleColourWindow(ColourGroup::paint()); }
void GarageManager::Button_Glow() { toggleColourWindow(ColourGroup::glow()); }
void GarageManager::Button_GlassColor() { toggleColourWindow(ColourGroup::glass()); }
void GarageManager::Button_BrakeColor() { toggleColourWindow(ColourGroup::brake()); }
void GarageManager::Button_RimColor() { toggleColourWindow(ColourGroup::rim()); }

void GarageManager::SelectPaint() { askColour(ColourGroup::paint()); }
void GarageManager::SelectGlow() { askColour(ColourGroup::glow()); }
void GarageManager::SelectGlassColor() { askColour(ColourGroup::glass()); }
void GarageManager::SelectBrakeColor() { askColour(ColourGroup::brake()); }
void GarageManager::SelectRimColor() { askColour(ColourGroup::rim()); }

void GarageManager::AcceptPurchasePaint() { buyColour(ColourGroup::paint()); }
void GarageManager::AcceptPurchaseGlow() { buyColour(ColourGroup::glow()); }
void GarageManager::AcceptPurchaseGlassColor() { buyColour(ColourGroup::glass()); }
void GarageManager::AcceptPurchaseBrakeColor() { buyColour(ColourGroup::brake()); }
void GarageManager::AcceptPurchaseRimColor() { buyColour(ColourGroup::rim()); }

void GarageManager::CarColor() { previewColour(ColourGroup::paint()); }
void GarageManager::GlassColor() { previewColour(ColourGroup::glass()); }
void GarageManager::BrakeColor() { previewColour(ColourGroup::brake()); }
void GarageManager::RimColor() { previewColour(ColourGroup::rim()); }

void GarageManager::GlowColor() {
  const float r = sliderValue(uI.redGlowSlider);
  const float g = sliderValue(uI.greenGlowSlider);
  const float b = sliderValue(uI.blueGlowSlider);
  // Restart the emitter only when a slider moved.
  if (r == carColor.r && g == carColor.g && b == carColor.b) return;
  carColor = {r, g, b, kGlowAlpha};
  ParticleSystem& glow =
      need(entry(sceneCarGlowLight, vehicleNumber, "sceneCarGlowLight"), "sceneCarGlowLight");
  glow.startColor = carColor;
  restartEmitter(glow);
}

// ---- Upgrades ------------------------------------------------------------------------------------

void GarageManager::Button_Upgrades() {
  if (upgradeChange) {
    upgradeChange = false;
    hide(uI.upgradesWindow);
    hide(uI.upgradesConfirmWindow);
    showGarageWindow();
  } else {
    hide(uI.previousCarButton);
    hide(uI.nextCarButton);
    show(uI.upgradesWindow);
    hide(uI.garageWindow);
    AudioMenuSelect();
    upgradeChange = true;
  }
}

void GarageManager::askUpgrade(const UpgradeRow& row) {
  const int32_t price = require(playableVehicles.get(), "playableVehicles").*row.price;
  AudioMenuSelect();
  setText(uI.upgradeConfirmText, row.question + formatN0(price));
  if (currency >= price) show(uI.upgradesConfirmWindow);
}

void GarageManager::Button_TopSpeed() { askUpgrade(kUpgrades[0]); }
void GarageManager::Button_Acceleration() { askUpgrade(kUpgrades[1]); }
void GarageManager::Button_BrakePower() { askUpgrade(kUpgrades[2]); }
void GarageManager::Button_TireTraction() { askUpgrade(kUpgrades[3]); }
void GarageManager::Button_SteerSensitivity() { askUpgrade(kUpgrades[4]); }

void GarageManager::Button_AcceptUpgrade() {
  PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const std::string question = need(uI.upgradeConfirmText, "upgradeConfirmText").text;
  const int v = vehicleNumber;
  {
    // The dialog's question says which upgrade is being bought.
    ProgressStore& store = engine().store();
    ProgressStore::Batch batch(store);
    for (const UpgradeRow& row : kUpgrades) {
      if (row.question + formatN0(cars.*row.price) != question) continue;
      currency -= cars.*row.price;
      int32_t& level = entry(cars.*row.level, v, "PlayableVehicles upgrade levels");
      level += 1;
      store.setInt(row.key(v), level);
    }
    store.setInt(keys::kCurrency, currency);
  }
  hide(uI.upgradesConfirmWindow);
  UpdateCar();
}

// ---- Races ---------------------------------------------------------------------------------------

void GarageManager::CalculateRewardText() {
  const RaceData& races = require(raceData.get(), "raceData");
  const int r = raceNumber;
  const int32_t laps = entry(races.raceLaps, r, "RaceData raceLaps");
  const int32_t racers = entry(races.numberOfRacers, r, "RaceData numberOfRacers");
  const int32_t first = mul32(mul32(laps, entry(races.firstPrize, r, "RaceData firstPrize")), racers);
  const int32_t second =
      racers >= 2 ? mul32(mul32(laps, entry(races.secondPrize, r, "RaceData secondPrize")), racers) : 0;
  const int32_t third =
      racers >= 3 ? mul32(mul32(laps, entry(races.thirdPrize, r, "RaceData thirdPrize")), racers) : 0;
  setText(uI.rewardText, "\n" + formatC0(first) + "\n" + formatC0(second) + "\n" + formatC0(third));
}

void GarageManager::Button_RaceSelection() {
  if (need(uI.garageWindow, "garageWindow").activeSelf()) {
    hide(uI.garageWindow);
    show(uI.racesWindow);
    hide(uI.previousCarButton);
    hide(uI.nextCarButton);
    AudioMenuSelect();
  } else {
    show(uI.garageWindow);
    hide(uI.racesWindow);
    show(uI.previousCarButton);
    show(uI.nextCarButton);
    AudioMenuBack();
  }
}

void GarageManager::browseRace(int next, bool fromNext) {
  const RaceData& races = require(raceData.get(), "raceData");
  AudioMenuSelect();
  hide(entry(raceImage, raceNumber, "raceImage"));
  raceNumber = next;
  const int r = raceNumber;
  show(entry(raceImage, r, "raceImage"));
  const std::string& name = entry(races.raceNames, r, "RaceData raceNames");
  setText(uI.raceNameText, name);
  setText(uI.lapText, "Laps\n" + std::to_string(entry(races.raceLaps, r, "RaceData raceLaps")));
  setText(uI.numberOfRacersText,
          "Racers\n" + std::to_string(entry(races.numberOfRacers, r, "RaceData numberOfRacers")));
  if (entry(races.raceLocked, r, "RaceData raceLocked")) {
    // Only NextRace touches the details panel; PreviousRace leaves it as it was.
    if (fromNext) hide(uI.raceDetails);
    const std::string price = formatC0(entry(races.unlockAmount, r, "RaceData unlockAmount"));
    setText(uI.unlockLevelButtonText, "Unlock\n" + price);
    setText(uI.selectRaceText, lockButtonText);
    show(uI.raceLockedIcon);
    setText(uI.unlockLevelText, "Unlock " + name + "\nfor\n" + price);
  } else {
    if (fromNext) show(uI.raceDetails);
    show(uI.raceDetailsWindow);
    setText(uI.selectRaceText, "Select Race");
    hide(uI.raceLockedIcon);
    CalculateRewardText();
  }
}

void GarageManager::NextRace() {
  const int count = require(raceData.get(), "raceData").numberOfRaces;
  browseRace(raceNumber < count - 1 ? raceNumber + 1 : 0, /*fromNext=*/true);
}

void GarageManager::PreviousRace() {
  const int count = require(raceData.get(), "raceData").numberOfRaces;
  browseRace(raceNumber >= 1 ? raceNumber - 1 : count - 1, /*fromNext=*/false);
}

void GarageManager::UnlockRaceButton() {
  const RaceData& races = require(raceData.get(), "raceData");
  if (currency >= entry(races.unlockAmount, raceNumber, "RaceData unlockAmount"))
    show(uI.unlockRaceConfirmWindow);
}

void GarageManager::AcceptPurchaseUnlockRace() {
  RaceData& races = require(raceData.get(), "raceData");
  const int r = raceNumber;
  const int32_t price = entry(races.unlockAmount, r, "RaceData unlockAmount");
  const std::string& name = entry(races.raceNames, r, "RaceData raceNames");
  BoolFlag& locked = entry(races.raceLocked, r, "RaceData raceLocked");
  AudioMenuSelect();
  {
    ProgressStore& store = engine().store();
    ProgressStore::Batch batch(store);
    currency -= price;
    store.setInt(keys::kCurrency, currency);
    store.setString(keys::raceLock(name), keys::kUnlocked);
    locked = false;
  }
  hide(uI.raceLockedIcon);
  show(uI.raceDetailsWindow);
  setText(uI.selectRaceText, "Select Race");
  hide(uI.unlockRaceConfirmWindow);
  setText(uI.currencyText, formatN0(currency));
}

void GarageManager::SelectRace() {
  const RaceData& races = require(raceData.get(), "raceData");
  const int r = raceNumber;
  AudioMenuSelect();
  if (entry(races.raceLocked, r, "RaceData raceLocked")) return;
  const int32_t laps = entry(races.raceLaps, r, "RaceData raceLaps");
  const int32_t racers = entry(races.numberOfRacers, r, "RaceData numberOfRacers");
  const int32_t prizes[3] = {entry(races.firstPrize, r, "RaceData firstPrize"),
                             entry(races.secondPrize, r, "RaceData secondPrize"),
                             entry(races.thirdPrize, r, "RaceData thirdPrize")};
  raceNameToLoad = raceSceneName(r, races);
  ProgressStore& store = engine().store();
  store.setString(keys::kGameMode, keys::kSinglePlayer);
  show(uI.loadingWindow);
  {
    // The race reads these together: hand them over as one.
    ProgressStore::Batch batch(store);
    store.setInt(keys::kRaceNumber, r);
    // Places the racer count cannot reach still get their reward written; it is never paid.
    for (int place = 1; place <= 3; ++place)
      store.setInt(keys::raceReward(place), mul32(mul32(laps, prizes[place - 1]), racers));
  }
  engine().loadScene(raceNameToLoad);
}

namespace {

/// Steps a value within 1 .. limit: up wraps from the limit (or above) to 1, down from 1
/// (or below) to the limit.
int32_t cycleUp(int32_t value, int32_t limit) { return value < limit ? value + 1 : 1; }
int32_t cycleDown(int32_t value, int32_t limit) { return value < 2 ? limit : value - 1; }

}  // namespace

void GarageManager::LapIncrease() {
  RaceData& races = require(raceData.get(), "raceData");
  int32_t& laps = entry(races.raceLaps, raceNumber, "RaceData raceLaps");
  laps = cycleUp(laps, entry(races.lapLimit, raceNumber, "RaceData lapLimit"));
  setText(uI.lapText, "Laps\n" + std::to_string(laps));
  CalculateRewardText();
  engine().store().setInt(keys::raceLaps(raceNumber), laps);
}

void GarageManager::LapDecrease() {
  RaceData& races = require(raceData.get(), "raceData");
  int32_t& laps = entry(races.raceLaps, raceNumber, "RaceData raceLaps");
  laps = cycleDown(laps, entry(races.lapLimit, raceNumber, "RaceData lapLimit"));
  setText(uI.lapText, "Laps\n" + std::to_string(laps));
  CalculateRewardText();
  engine().store().setInt(keys::raceLaps(raceNumber), laps);
}

void GarageManager::NumberOfRacersIncrease() {
  RaceData& races = require(raceData.get(), "raceData");
  int32_t& racers = entry(races.numberOfRacers, raceNumber, "RaceData numberOfRacers");
  racers = cycleUp(racers, entry(races.racerLimit, raceNumber, "RaceData racerLimit"));
  setText(uI.numberOfRacersText, "Racers\n" + std::to_string(racers));
  CalculateRewardText();
}

void GarageManager::NumberOfRacersDecrease() {
  RaceData& races = require(raceData.get(), "raceData");
  int32_t& racers = entry(races.numberOfRacers, raceNumber, "RaceData numberOfRacers");
  racers = cycleDown(racers, entry(races.racerLimit, raceNumber, "RaceData racerLimit"));
  setText(uI.numberOfRacersText, "Racers\n" + std::to_string(racers));
  CalculateRewardText();
}

// ---- Per frame, music and menu sounds --------------------------------------------------------------

void GarageManager::onUpdate() {
  if (!scene().isPlaying()) return;
  if (audioData && !audioData->music.empty() &&
      !need(garageAudioSource, "garageAudioSource").isPlaying())
    PlayNextAudioTrack();
  if (colorChange) CarColor();
  if (brakeColorChange) BrakeColor();
  if (rimColorChange) RimColor();
  if (glassColorChange) GlassColor();
  if (glowChange) GlowColor();
}

void GarageManager::AudioMusic() {
  AudioData& audio = require(audioData.get(), "audioData");
  if (audio.music.empty()) return;
  GameObject& music = scene().createObject("Audio Clip: Music", audioContainer.get());
  AudioSource& source = music.addComponent<AudioSource>();
  source.spatialBlend = 0.0f;  // menu music is not placed in the showroom
  garageAudioSource = source;
  audio.currentAudioTrack = 0;
  source.setClip(audio.music[0].get());
  source.loop = false;
  source.play();
}

void GarageManager::PlayNextAudioTrack() {
  AudioData& audio = require(audioData.get(), "audioData");
  const int count = int(audio.music.size());
  if (count == 0) return;
  switch (audio.musicSelection) {
    case MusicSelection::Random:
      audio.currentAudioTrack = engine().random().range(0, count);
      break;
    case MusicSelection::ListOrder:
      audio.currentAudioTrack = audio.currentAudioTrack < count - 1 ? audio.currentAudioTrack + 1 : 0;
      break;
    default:
      break;
  }
  AudioSource& source = need(garageAudioSource, "garageAudioSource");
  source.setClip(entry(audio.music, audio.currentAudioTrack, "AudioData music").get());
  source.play();
}

void GarageManager::playMenuSound(const char* objectName, AudioClip* clip) {
  GameObject& object = scene().createObject(objectName, audioContainer.get());
  emptyObject = object;
  AudioSource& source = object.addComponent<AudioSource>();
  source.spatialBlend = 0.0f;
  source.setClip(clip);
  source.loop = false;
  source.play();
  object.addComponent<DestroyAfterSound>();
  emptyObject = nullptr;
}

void GarageManager::AudioMenuSelect() {
  playMenuSound("Audio Clip: Menu Select", require(audioData.get(), "audioData").menuSelect.get());
}

void GarageManager::AudioMenuBack() {
  playMenuSound("Audio Clip: Menu Back", require(audioData.get(), "audioData").menuBack.get());
}

// ---- Menus and scene changes -----------------------------------------------------------------------

void GarageManager::Button_Settings() {
  if (need(uI.settingsMenuWindow, "settingsMenuWindow").activeSelf()) {
    show(uI.menuWindow);
    hide(uI.settingsMenuWindow);
    AudioMenuBack();
  } else {
    show(uI.settingsMenuWindow);
    hide(uI.menuWindow);
    AudioMenuSelect();
  }
}

void GarageManager::Button_QuitGame() {
  quitConfirmIsOpen = !quitConfirmIsOpen;
  setActive(uI.quitConfirmWindow, quitConfirmIsOpen);
}

void GarageManager::Button_QuitConfirm() { Application::quit(); }

void GarageManager::Button_Review() { WebLinks::openUrl(uI.reviewAddress); }

void GarageManager::Button_More() { WebLinks::openUrl(uI.developerAddress); }

void GarageManager::Button_MultiplayerGame() {
  if (need(uI.multiplayerWindow, "multiplayerWindow").activeSelf()) {
    hide(uI.multiplayerWindow);
    showGarageWindow();
    AudioMenuSelect();
  } else {
    engine().store().setString(keys::kGameMode, keys::kMultiplayer);
    hide(uI.garageWindow);
    show(uI.multiplayerWindow);
    hide(uI.previousCarButton);
    hide(uI.nextCarButton);
    AudioMenuBack();
  }
}

void GarageManager::Button_BackLobby() {
  hide(uI.multiplayerWindow);
  showGarageWindow();
}

void GarageManager::ReloadGarageScene() {
  engine().store().setString(keys::kHostDrop, keys::kSceneReloaded);
  if (GameObject* lobby = lobbyManager.get()) scene().destroy(*lobby);
  engine().loadScene(kGarageScene);
}

void GarageManager::LoadOpenWorldButton() {
  show(uI.loadingWindow);
  engine().store().setString(keys::kGameMode, keys::kSinglePlayer);
  engine().loadScene(openWorldName);
}

}  // namespace racer
