/*
 * Runs the garage screen: start-up copies saved progress into the shared records, materials and
 * labels, and button handlers then browse, preview, buy and start races. vehicleNumber_ and
 * raceNumber_ say which car and race are shown, and nearly all handlers work on them. A purchase
 * takes two steps: an ask handler gets a quote from Economy and opens a dialog, and a buy handler
 * makes the purchase and refreshes the screen. The five colour parts and five upgrades share their
 * code through tables of pointers to members. While a colour window's flag is set, onUpdate
 * repaints the preview each frame.
 */
#include "garage/garage_manager.h"

#include <cstdint>
#include <string>

#include "data/audio_data.h"
#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "data/saved_data_version.h"
#include "data/saved_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/services/web_links.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/ui/number_format.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "presentation/destroy_after_sound.h"
#include "presentation/music_playlist.h"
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
  // An empty list fails for every index. Throwing here, before the element is touched, keeps a
  // short authored list from being read past its end.
  if (i < 0 || size_t(i) >= list.size())
    throw MissingReferenceError(std::string(what) + " has no entry " + std::to_string(i));
  // Returns a reference into the list, so callers can assign through it, as loadPlayerData does.
  return list[size_t(i)];
}

// Turns a reference held by the scene into a plain C++ reference by way of require; `what` is the
// name given for it. The overload below does the same for assets.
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
  // These are pointers to members because a group is one static object, while the windows and
  // sliders belong to a manager's `ui`. They are applied as ui.*g.window.
  UiObject window;
  UiObject confirmWindow;
  ColourPart part;
  UiSlider red, green, blue, alpha;  ///< alpha: the tint's opacity slider, else null
  // Must name the same channels as colourChannels(part) in the economy code: the windows read the
  // owned colour through these, and a purchase writes it through those.
  ColourChannel redChannel, greenChannel, blueChannel, alphaChannel;
  // Called through a pointer because the neon has a preview of its own, while the other four end
  // up in previewColour.
  void (GarageManager::*preview)();
  /// The material the preview paints; null for the neon (it goes to an emitter).
  std::vector<AssetRef<Material>> PlayableVehicles::*material;

  // Each function returns the same static object on every call, so a group can be recognised by
  // its address, as buyColour does for the neon.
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
  // The initialiser goes by position, so its order has to follow the members above. Red stands in
  // as the alpha channel and is not read, because the alpha slider is null.
  static const ColourGroup g{&GM::colorChange_, &GR::paintWindow, &GR::paintConfirmWindow,
                             ColourPart::Paint, &GR::redSlider, &GR::greenSlider, &GR::blueSlider,
                             nullptr, ColourChannel::Red, ColourChannel::Green, ColourChannel::Blue,
                             ColourChannel::Red, &GM::previewPaint, &PV::carMaterial};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::glow() {
  // The material is null here, so this group must keep previewGlow: previewColour would apply the
  // null pointer to member.
  static const ColourGroup g{&GM::glowChange_, &GR::glowWindow, &GR::glowConfirmWindow,
                             ColourPart::Glow, &GR::redGlowSlider, &GR::greenGlowSlider,
                             &GR::blueGlowSlider, nullptr, ColourChannel::RedGlow,
                             ColourChannel::GreenGlow, ColourChannel::BlueGlow,
                             ColourChannel::RedGlow, &GM::previewGlow, nullptr};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::glass() {
  // The one group with an opacity slider, so its alpha channel is a real one.
  static const ColourGroup g{&GM::glassColorChange_, &GR::glassColorWindow,
                             &GR::glassColorConfirmWindow, ColourPart::Glass,
                             &GR::redGlassSlider, &GR::greenGlassSlider, &GR::blueGlassSlider,
                             &GR::alphaGlassSlider, ColourChannel::RedGlass,
                             ColourChannel::GreenGlass, ColourChannel::BlueGlass,
                             ColourChannel::AlphaGlass, &GM::previewGlassColor, &PV::glassMaterial};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::brake() {
  static const ColourGroup g{&GM::brakeColorChange_, &GR::brakeColorWindow,
                             &GR::brakeColorConfirmWindow, ColourPart::Brake,
                             &GR::redBrakeSlider, &GR::greenBrakeSlider, &GR::blueBrakeSlider,
                             nullptr, ColourChannel::RedBrake, ColourChannel::GreenBrake,
                             ColourChannel::BlueBrake, ColourChannel::RedBrake, &GM::previewBrakeColor,
                             &PV::brakeMaterial};
  return g;
}
const GM::ColourGroup& GM::ColourGroup::rim() {
  static const ColourGroup g{&GM::rimColorChange_, &GR::rimColorWindow, &GR::rimColorConfirmWindow,
                             ColourPart::Rim, &GR::redRimSlider, &GR::greenRimSlider,
                             &GR::blueRimSlider, nullptr, ColourChannel::RedRim,
                             ColourChannel::GreenRim, ColourChannel::BlueRim, ColourChannel::RedRim,
                             &GM::previewRimColor, &PV::rimMaterial};
  return g;
}

struct GarageManager::UpgradeRow {
  // Ends with the dollar sign, since askUpgrade appends the bare number.
  const char* question;  ///< the dialog question before the price
  Upgrade which;
  // This list and the key below have to belong to the upgrade in `which`. Loading and the bars use
  // them directly, while Economy finds its own pair from the enum value.
  std::vector<int32_t> PlayableVehicles::*level;
  std::string (*key)(int car);
  UiSlider bar;
  UiObject button;
};

namespace {

// In the order of the Upgrade enum.
const GM::UpgradeRow kUpgrades[] = {
    {"Upgrade Top Speed\nfor\n$", Upgrade::TopSpeed, &PV::topSpeedLevel, &keys::carTopSpeedLevel,
     &GR::topSpeedSlider, &GR::upgradeTopSpeedButton},
    {"Upgrade Acceleration\nfor\n$", Upgrade::Acceleration, &PV::torqueLevel,
     &keys::carTorqueLevel, &GR::accelerationSlider, &GR::upgradeAccelerationButton},
    {"Upgrade Brake Power\nfor\n$", Upgrade::BrakePower, &PV::brakeTorqueLevel,
     &keys::carBrakeLevel, &GR::brakePowerSlider, &GR::upgradeBrakePowerButton},
    {"Upgrade Tire Traction\nfor\n$", Upgrade::TireTraction, &PV::tireTractionLevel,
     &keys::carTireTractionLevel, &GR::tireTractionSlider, &GR::upgradeTireTractionButton},
    {"Upgrade Steer Sensitivity\nfor\n$", Upgrade::SteerSensitivity, &PV::steerSensitivityLevel,
     &keys::carSteerSensitivityLevel, &GR::steerSensitivitySlidetr,
     &GR::upgradeSteerSensitivityButton},
};

}  // namespace

// Needs all three records to be set, even for a purchase that uses only one of them.
Economy GarageManager::economy() {
  return Economy(context().store(), require(playableVehicles.get(), "playableVehicles"),
                 require(playerPrefsData.get(), "playerPrefsData"), require(raceData.get(), "raceData"));
}

// Uses the static rule instead of economy(), so showing the money needs only the car record.
int GarageManager::money() const {
  return Economy::moneyIn(context().store(), require(playableVehicles.get(), "playableVehicles"));
}

// Reads the store afresh, so after a purchase it has to be called once the new balance is written.
void GarageManager::showMoney() { setText(ui.currencyText, formatN0(money())); }

// Gives the short text for the player; the longer purchase.message goes to the log. A completed
// purchase gives an empty string, which showNotice ignores.
std::string purchaseNotice(const Purchase& purchase) {
  switch (purchase.outcome) {
    case Purchase::Outcome::Bought: return {};
    case Purchase::Outcome::NotEnoughMoney: return "Not enough money";
    case Purchase::Outcome::AlreadyOwned: return "Owned already";
    case Purchase::Outcome::AtTopLevel: return "Fully upgraded";
    case Purchase::Outcome::NoSuchItem: return "Not for sale";
  }
  return "Not for sale";
}

void GarageManager::showNotice(const std::string& message) {
  // The notice label is optional, unlike the labels that go through setText. Without it a refusal
  // is only logged.
  Text* notice = ui.purchaseNoticeText.get();
  if (!notice || message.empty()) return;
  notice->text = message;
  // Shown afresh, so that its timer (DisableObjectAfter) starts again.
  GameObject& object = notice->gameObject();
  object.setActive(false);
  object.setActive(true);
}

void GarageManager::hideNotice() {
  if (Text* notice = ui.purchaseNoticeText.get()) notice->gameObject().setActive(false);
}

// Takes the result of a real purchase and tells the caller whether to go on. Either way the notice
// is brought up to date, so callers add no message of their own.
bool GarageManager::purchased(const Purchase& purchase) {
  if (!purchase.bought()) {
    Log::warning(kLogTag, purchase.message);
    showNotice(purchaseNotice(purchase));
  } else {
    hideNotice();  // an earlier refusal no longer holds
  }
  return purchase.bought();
}

// The counterpart of purchased() for quotes: nothing has been written yet, and the result only
// decides whether a confirm dialog opens.
bool GarageManager::offered(const Purchase& quote) {
  if (!quote.bought()) {
    Log::info(kLogTag, quote.message);
    showNotice(purchaseNotice(quote));
  } else {
    hideNotice();  // the dialog opens: no refusal from before over it
  }
  return quote.bought();
}

// Set by startMusic, and left unset when the audio data has no music.
AudioSource* GarageManager::musicSource() const { return garageAudioSource_.get(); }
GameObject* GarageManager::soundContainer() const { return audioContainer_.get(); }

// ---- Start-up ------------------------------------------------------------------------------------

void GarageManager::onStart() { startUp(); }

void GarageManager::startUp() {
  ProgressStore& store = context().store();
  // Comes before the first read of saved progress below.
  checkSavedDataVersion(store);

  // When the scene is not playing, this whole block is skipped: no sounds are created and no
  // progress is loaded, and only updateCar at the end refreshes the labels.
  if (scene().isPlaying()) {
    // Must exist before startMusic and before the first menu sound, since both put their objects
    // under it.
    audioContainer_ = &scene().createObject("Audio Container", &gameObject());
    // The time scale is global, so it is set back to normal here in case another scene left it
    // changed.
    Time::setTimeScale(1.0f);
    startMusic();
    // Has to come before the loops and labels below, which use the car number, race number, levels
    // and lap counts it loads.
    loadPlayerData();

    PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
    RaceData& races = require(raceData.get(), "raceData");
    showMoney();

    // Hides every model and shows only the stored car's, whatever was left visible in the scene.
    for (int i = 0; i < cars.numberOfCars; ++i) {
      hide(entry(sceneCarModel, i, "sceneCarModel"));
      // Only ever switches ownership on: a car marked as owned in the asset stays owned without a
      // stored unlock. Car 0 is left out and keeps the asset's flag.
      if (i >= 1 && store.getInt(keys::carUnlocked(i), 0) == keys::kCarUnlockedValue)
        entry(cars.carUnlocked, i, "PlayableVehicles carUnlocked") = true;
      if (i == vehicleNumber_) {
        show(sceneCarModel[size_t(i)]);
        showUpgradeBars(i);
      }
    }
    for (int i = 0; i < races.numberOfRaces; ++i) {
      hide(entry(raceImage, i, "raceImage"));
      if (i == raceNumber_) show(raceImage[size_t(i)]);
    }

    // The five upgrade prices are the same for every car, so their labels are filled once here and
    // not again while browsing. They take the text from formatC0 as it is, while the labels below
    // put a "$" before formatN0.
    setText(ui.topSpeedPriceText, formatC0(cars.upgradeSpeedPrice));
    setText(ui.accelerationPriceText, formatC0(cars.upgradeAccelerationPrice));
    setText(ui.brakePowerPriceText, formatC0(cars.upgradeBrakesPrice));
    setText(ui.tireTractionPriceText, formatC0(cars.upgradeTiresPrice));
    setText(ui.steerSensetivityPriceText, formatC0(cars.upgradeSteeringPrice));

    setText(ui.buyGlowText, "Change Neon Light\nfor\n$" + formatN0(cars.glowPrice));
    setText(ui.buyPaintText, "Paint this car\nfor\n$" + formatN0(cars.paintPrice));
    setText(ui.buyBrakeColorText, "Change Brake Color\nfor\n$" + formatN0(cars.brakeColorPrice));
    setText(ui.buyRimColorText, "Change Rim Color\nfor\n$" + formatN0(cars.rimColorPrice));
    setText(ui.buyGlassTintText, "Change Glass Tint\nfor\n$" + formatN0(cars.glassColorPrice));

    setText(ui.selectGlowText, "$" + formatN0(cars.glowPrice));
    setText(ui.selectPaintText, "$" + formatN0(cars.paintPrice));
    setText(ui.selectBrakeColorText, "$" + formatN0(cars.brakeColorPrice));
    setText(ui.selectRimColorText, "$" + formatN0(cars.rimColorPrice));
    setText(ui.selectGlassTintText, "$" + formatN0(cars.glassColorPrice));

    setText(ui.carNameText, entry(cars.vehicleNames, vehicleNumber_, "PlayableVehicles vehicleNames"));
    setText(ui.raceNameText, entry(races.raceNames, raceNumber_, "RaceData raceNames"));
    refreshRewardText();
    setText(ui.lapText, "Laps\n" + std::to_string(entry(races.raceLaps, raceNumber_, "RaceData raceLaps")));
    setText(ui.numberOfRacersText,
            "Racers\n" + std::to_string(entry(races.numberOfRacers, raceNumber_, "RaceData numberOfRacers")));

    hide(ui.raceLockedIcon);
    showUnlockButton();
    // Written at every start, so the switch set on this component replaces whatever was stored
    // before.
    store.setString(keys::kAutoUnlockNextRace, isOn(autoUnlockNextRace) ? keys::kTrue : keys::kFalse);
  }
  // Stands outside the block so that it runs in both cases.
  updateCar();
}

void GarageManager::loadPlayerData() {
  ProgressStore& store = context().store();
  PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  PlayerPrefsData& prefs = require(playerPrefsData.get(), "playerPrefsData");
  RaceData& races = require(raceData.get(), "raceData");

  for (int i = 0; i < cars.numberOfCars; ++i) {
    // The store decides: a level that was never saved becomes 0, whatever the record held before.
    for (const UpgradeRow& row : kUpgrades)
      entry(cars.*row.level, i, "PlayableVehicles upgrade levels") = store.getInt(row.key(i), 0);
    // A channel that was never saved falls back to the factory value for that car, so an unpainted
    // car keeps its own look.
    for (ColourChannel ch : kAllColourChannels)
      entry(colourValues(prefs, ch), i, "PlayerPrefsData colour values") =
          store.getFloat(keys::colour(ch, i), prefs.factoryValue(ch, i));

    // Reads without a range check, which the loop just above has already made for car i.
    auto channel = [&](ColourChannel ch) { return colourValues(prefs, ch)[size_t(i)]; };
    using C = ColourChannel;
    // Paint, brake and rim colours have no saved opacity and use carAlpha_; only the glass has a
    // channel for it.
    need(entry(cars.carMaterial, i, "PlayableVehicles carMaterial"), "carMaterial")
        .setColor({channel(C::Red), channel(C::Green), channel(C::Blue), carAlpha_});
    const Color glow{channel(C::RedGlow), channel(C::GreenGlow), channel(C::BlueGlow), kGlowAlpha};
    // The race car's emitter lives in its template; a car built without one has no underglow.
    if (size_t(i) < cars.carGlowLight.size() && cars.carGlowLight[size_t(i)])
      cars.carGlowLight[size_t(i)]->startColor = glow;
    // The showroom emitter is required, so a missing one throws, while the race car's emitter
    // above is simply skipped.
    ParticleSystem& showroomGlow =
        need(entry(sceneCarGlowLight, i, "sceneCarGlowLight"), "sceneCarGlowLight");
    showroomGlow.startColor = glow;
    need(entry(cars.brakeMaterial, i, "PlayableVehicles brakeMaterial"), "brakeMaterial")
        .setColor({channel(C::RedBrake), channel(C::GreenBrake), channel(C::BlueBrake), carAlpha_});
    need(entry(cars.rimMaterial, i, "PlayableVehicles rimMaterial"), "rimMaterial")
        .setColor({channel(C::RedRim), channel(C::GreenRim), channel(C::BlueRim), carAlpha_});
    carColor_ = {channel(C::RedGlass), channel(C::GreenGlass), channel(C::BlueGlass),
                channel(C::AlphaGlass)};
    need(entry(cars.glassMaterial, i, "PlayableVehicles glassMaterial"), "glassMaterial")
        .setColor(carColor_);
    restartEmitter(showroomGlow);
  }

  raceNumber_ = store.getInt(keys::kRaceNumber, 0);
  for (int i = 0; i < races.numberOfRaces; ++i) {
    int32_t& laps = entry(races.raceLaps, i, "RaceData raceLaps");
    // The record's own value is the fallback, so a race whose laps were never changed keeps its
    // authored count. `laps` is a reference, so this updates the record.
    laps = store.getInt(keys::raceLaps(i), laps);
  }
  vehicleNumber_ = store.getInt(keys::kVehicleNumber, 0);
  store.setInt(keys::kNumberOfRaces, races.numberOfRaces);
  // Starts at 1: race 0 gets no stored name and no lock from the store, and keeps the flag of its
  // asset.
  for (int i = 1; i < races.numberOfRaces; ++i) {
    const std::string& name = entry(races.raceNames, i, "RaceData raceNames");
    store.setString(keys::raceName(i), name);
    // Only the exact kUnlocked text opens a race. Any other value locks it, even if the asset had
    // it open.
    entry(races.raceLocked, i, "RaceData raceLocked") =
        store.getString(keys::raceLock(name)) != keys::kUnlocked;
  }
}

// ---- Showroom ------------------------------------------------------------------------------------

void GarageManager::showUpgradeBars(int car) {
  // The bars get the raw level, for example 4, not a fraction of the maximum.
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  for (const UpgradeRow& row : kUpgrades)
    setSlider(ui.*row.bar, float(entry(cars.*row.level, car, "PlayableVehicles upgrade levels")));
}

// Refreshes what depends on the car shown or on the money. Call it after either one changes, and
// after an upgrade.
void GarageManager::updateCar() {
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const int v = vehicleNumber_;
  showMoney();

  // The speed comes from the drivable template, not from the showroom model. It stays null when
  // the list is too short, the entry is empty, or the template's root has no CarController.
  const CarController* drive = nullptr;
  if (size_t(v) < cars.vehicles.size() && cars.vehicles[size_t(v)])
    drive = cars.vehicles[size_t(v)]->root().getComponent<CarController>();
  if (drive) {
    // Each level adds a fixed bonus: a topSpeed of 200 with a bonus of 5 at level 3 shows 215.
    const float top = drive->topSpeed +
                      drive->levelBonusTopSpeed * float(entry(cars.topSpeedLevel, v, "topSpeedLevel"));
    // In the car's own unit, as its dashboard shows it: a km/h car's 215 is not 215 mph.
    setText(ui.carSpeedText,
            formatGeneral(top) + (drive->speedType == SpeedType::Kph ? " KPH" : " MPH"));
  } else {
    // Cars whose drivable template is not in the data yet show no top speed.
    Log::debug(kLogTag, "car " + std::to_string(v) + " has no drive model for its speed label");
  }

  // Comes before the buttons because it puts v through entry() for each level list, which is what
  // makes the plain index below valid.
  showUpgradeBars(v);
  // A button disappears once its level reaches the maximum, so this limit has to agree with the
  // one Economy::quoteUpgrade applies.
  for (const UpgradeRow& row : kUpgrades)
    setActive(ui.*row.button, (cars.*row.level)[size_t(v)] < kMaxUpgradeLevel, "an upgrade button");
}

// Expects `next` to be a valid car number already; nextCar and previousCar do the wrapping.
void GarageManager::browseCar(int next) {
  PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  hide(ui.buyCarConfirmWindow);
  playSelectSound();
  // The old model must be hidden before vehicleNumber_ changes, since that number is what tells
  // which model is showing.
  hide(entry(sceneCarModel, vehicleNumber_, "sceneCarModel"));
  vehicleNumber_ = next;
  const int v = vehicleNumber_;
  show(entry(sceneCarModel, v, "sceneCarModel"));
  setText(ui.carNameText, entry(cars.vehicleNames, v, "PlayableVehicles vehicleNames"));
  if (entry(cars.carUnlocked, v, "PlayableVehicles carUnlocked")) {
    hide(ui.buyCarButton);
    // Only an owned car is stored as the chosen one. Browsing past a car that is for sale leaves
    // the stored number alone, so the next start-up does not come back to it.
    context().store().setInt(keys::kVehicleNumber, v);
    hide(ui.priceUi);
    show(ui.unlockedVehicleOptions);
  } else {
    show(ui.priceUi);
    hide(ui.unlockedVehicleOptions);
    setText(ui.selectCarText, "$" + formatN0(entry(cars.price, v, "PlayableVehicles price")));
    show(ui.buyCarButton);
  }
  // The shared record follows the car on show whether it is owned or not, unlike the stored
  // number.
  cars.currentVehicleNumber = v;
  updateCar();
}

void GarageManager::nextCar() {
  const int count = require(playableVehicles.get(), "playableVehicles").numberOfCars;
  // Goes round at the end: with 5 cars, 3 leads to 4 and 4 leads to 0.
  browseCar(vehicleNumber_ < count - 1 ? vehicleNumber_ + 1 : 0);
}

void GarageManager::previousCar() {
  const int count = require(playableVehicles.get(), "playableVehicles").numberOfCars;
  // Goes round the other way: with 5 cars, 0 leads to 4.
  browseCar(vehicleNumber_ >= 1 ? vehicleNumber_ - 1 : count - 1);
}

void GarageManager::askCarPurchase() {
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const int v = vehicleNumber_;
  const int32_t price = entry(cars.price, v, "PlayableVehicles price");
  // The question is written before the quote, so the text already fits this car when the dialog
  // appears. After a refusal the dialog just stays closed.
  setText(ui.buyCarText, "Buy " + entry(cars.vehicleNames, v, "PlayableVehicles vehicleNames") +
                             "\nfor\n$" + formatN0(price));
  if (offered(economy().quoteCar(v))) show(ui.carConfirmWindow);
  playSelectSound();
}

void GarageManager::buyCar() {
  const int v = vehicleNumber_;
  // Closed before the purchase, so the dialog goes away whatever the result is.
  hide(ui.carConfirmWindow);
  // Economy::buyCar also stores this car as the chosen one, so only the screen is left to update
  // here.
  if (!purchased(economy().buyCar(v))) return;
  showMoney();
  hide(ui.priceUi);
  hide(ui.buyCarButton);
  show(ui.unlockedVehicleOptions);
}

// One cancel handler serves all eight confirm dialogs, so it hides them all without asking which
// was open. A colour or upgrade window behind the dialog stays open, and so does its preview.
void GarageManager::declinePurchase() {
  for (UiObject dialog : {&GR::carConfirmWindow, &GR::paintConfirmWindow, &GR::glowConfirmWindow,
                          &GR::glassColorConfirmWindow, &GR::brakeColorConfirmWindow,
                          &GR::rimColorConfirmWindow, &GR::unlockRaceConfirmWindow,
                          &GR::upgradesConfirmWindow})
    hide(ui.*dialog);
  playBackSound();
}

void GarageManager::play() {
  // Works both ways and starts no race: from the main menu it opens the garage, and from the
  // garage it returns to the menu.
  if (need(ui.mainMenuWindow, "mainMenuWindow").activeInHierarchy()) {
    hide(ui.mainMenuWindow);
    show(ui.garageUi);
    playSelectSound();
  } else {
    PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
    // Asks the store and not cars.carUnlocked. Car 0 may have no stored unlock either; the branch
    // then hides and shows the same model, which changes nothing.
    if (context().store().getInt(keys::carUnlocked(vehicleNumber_), 0) == 0) {
      // The car shown is not bought: the menu shows car 0; the stored car stays as it was.
      hide(entry(sceneCarModel, vehicleNumber_, "sceneCarModel"));
      vehicleNumber_ = 0;
      cars.currentVehicleNumber = 0;
      setText(ui.carNameText, entry(cars.vehicleNames, 0, "PlayableVehicles vehicleNames"));
      show(entry(sceneCarModel, 0, "sceneCarModel"));
    }
    // The car shown now is one the player may use, so everything that offers a sale is put away.
    hide(ui.buyCarButton);
    hide(ui.buyCarConfirmWindow);
    hide(ui.priceUi);
    show(ui.unlockedVehicleOptions);
    for (int i = 0; i < cars.numberOfCars; ++i) {
      hide(entry(sceneCarModel, i, "sceneCarModel"));
      if (i == vehicleNumber_) show(sceneCarModel[size_t(i)]);
    }
    hide(ui.garageUi);
    show(ui.mainMenuWindow);
    showUpgradeBars(vehicleNumber_);
    playBackSound();
  }
  updateCar();
}

// ---- Colour shop ---------------------------------------------------------------------------------

void GarageManager::showGarageWindow() {
  show(ui.garageWindow);
  show(ui.previousCarButton);
  show(ui.nextCarButton);
}

void GarageManager::toggleColourWindow(const ColourGroup& g) {
  // The flag, not the window's own state, says whether the group is open. It also switches the
  // preview in onUpdate on and off, so the flag and the window must change together.
  if (this->*g.open) {
    this->*g.open = false;
    hide(ui.*g.window);
    hide(ui.*g.confirmWindow);
    showGarageWindow();
  } else {
    show(ui.*g.window);
    hide(ui.garageWindow);
    hide(ui.previousCarButton);
    hide(ui.nextCarButton);
    playSelectSound();
    this->*g.open = true;
  }
  // Start from (or go back to) the colour the car owns.
  const PlayerPrefsData& prefs = require(playerPrefsData.get(), "playerPrefsData");
  const int v = vehicleNumber_;
  // Needed on closing as much as on opening: the preview at the end paints whatever the sliders
  // hold, so setting them to the owned colour first undoes a colour that was only tried out.
  setSlider(ui.*g.red, entry(colourValues(prefs, g.redChannel), v, "PlayerPrefsData colour values"));
  setSlider(ui.*g.green, entry(colourValues(prefs, g.greenChannel), v, "PlayerPrefsData colour values"));
  setSlider(ui.*g.blue, entry(colourValues(prefs, g.blueChannel), v, "PlayerPrefsData colour values"));
  if (g.alpha)
    setSlider(ui.*g.alpha, entry(colourValues(prefs, g.alphaChannel), v, "PlayerPrefsData colour values"));
  (this->*g.preview)();
}

// Paints the showroom car from the sliders and writes nothing to the preferences or the store. It
// needs a group with a material, so the neon must not be passed in.
void GarageManager::previewColour(const ColourGroup& g) {
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  // Parts without an opacity slider keep the common carAlpha_.
  const float alpha = g.alpha ? sliderValue(ui.*g.alpha) : carAlpha_;
  carColor_ = {sliderValue(ui.*g.red), sliderValue(ui.*g.green), sliderValue(ui.*g.blue), alpha};
  need(entry(cars.*g.material, vehicleNumber_, "PlayableVehicles material"), "a car material")
      .setColor(carColor_);
}

void GarageManager::askColour(const ColourGroup& g) {
  playSelectSound();
  // The quote covers the part's price and the car, not the chosen colour, so the sliders may still
  // move before the purchase is confirmed.
  if (offered(economy().quoteColour(g.part, vehicleNumber_))) show(ui.*g.confirmWindow);
}

void GarageManager::buyColour(const ColourGroup& g) {
  const int v = vehicleNumber_;
  playSelectSound();
  // Read from the sliders at the moment of buying. The 0 for parts without an opacity is never
  // stored, because Economy checks hasAlpha first.
  const ShopColour colour{sliderValue(ui.*g.red), sliderValue(ui.*g.green), sliderValue(ui.*g.blue),
                          g.alpha ? sliderValue(ui.*g.alpha) : 0.0f};
  // After a refusal only the dialog closes; the colour window stays open and its preview goes on.
  if (!purchased(economy().buyColour(g.part, v, colour))) {
    hide(ui.*g.confirmWindow);
    return;
  }
  // Ends the preview without resetting the sliders, so the colour last painted stays on the car.
  // Going through toggleColourWindow would also play the closing steps a second time on the
  // window.
  this->*g.open = false;
  hide(ui.*g.confirmWindow);
  hide(ui.*g.window);
  // Comparing addresses works because glow() always returns the same object.
  if (&g == &ColourGroup::glow()) {
    // The preview only lit the showroom model; the bought colour goes to the race car too.
    PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
    if (size_t(v) < cars.carGlowLight.size() && cars.carGlowLight[size_t(v)])
      cars.carGlowLight[size_t(v)]->startColor = carColor_;
  }
  showMoney();
  showGarageWindow();
}

// The handlers from here on only choose the group. The first row opens or closes a window, the
// next asks for the price, the third buys and the last previews.
void GarageManager::togglePaint() { toggleColourWindow(ColourGroup::paint()); }
void GarageManager::toggleGlow() { toggleColourWindow(ColourGroup::glow()); }
void GarageManager::toggleGlassColor() { toggleColourWindow(ColourGroup::glass()); }
void GarageManager::toggleBrakeColor() { toggleColourWindow(ColourGroup::brake()); }
void GarageManager::toggleRimColor() { toggleColourWindow(ColourGroup::rim()); }

void GarageManager::selectPaint() { askColour(ColourGroup::paint()); }
void GarageManager::selectGlow() { askColour(ColourGroup::glow()); }
void GarageManager::selectGlassColor() { askColour(ColourGroup::glass()); }
void GarageManager::selectBrakeColor() { askColour(ColourGroup::brake()); }
void GarageManager::selectRimColor() { askColour(ColourGroup::rim()); }

void GarageManager::buyPaint() { buyColour(ColourGroup::paint()); }
void GarageManager::buyGlow() { buyColour(ColourGroup::glow()); }
void GarageManager::buyGlassColor() { buyColour(ColourGroup::glass()); }
void GarageManager::buyBrakeColor() { buyColour(ColourGroup::brake()); }
void GarageManager::buyRimColor() { buyColour(ColourGroup::rim()); }

// The neon is not among these one-line previews, because it colours an emitter and not a material.
void GarageManager::previewPaint() { previewColour(ColourGroup::paint()); }
void GarageManager::previewGlassColor() { previewColour(ColourGroup::glass()); }
void GarageManager::previewBrakeColor() { previewColour(ColourGroup::brake()); }
void GarageManager::previewRimColor() { previewColour(ColourGroup::rim()); }

void GarageManager::previewGlow() {
  // Runs every frame while the neon window is open. A restart each time would keep cutting the
  // particles off, so the sliders are first compared with the last colour.
  const float r = sliderValue(ui.redGlowSlider);
  const float g = sliderValue(ui.greenGlowSlider);
  const float b = sliderValue(ui.blueGlowSlider);
  // Restart the emitter only when a slider moved.
  if (r == carColor_.r && g == carColor_.g && b == carColor_.b) return;
  carColor_ = {r, g, b, kGlowAlpha};
  ParticleSystem& glow =
      need(entry(sceneCarGlowLight, vehicleNumber_, "sceneCarGlowLight"), "sceneCarGlowLight");
  glow.startColor = carColor_;
  restartEmitter(glow);
}

// ---- Upgrades ------------------------------------------------------------------------------------

void GarageManager::toggleUpgrades() {
  // Works like a colour window, but nothing is previewed, so onUpdate does not look at this flag.
  if (upgradeChange_) {
    upgradeChange_ = false;
    hide(ui.upgradesWindow);
    hide(ui.upgradesConfirmWindow);
    showGarageWindow();
  } else {
    hide(ui.previousCarButton);
    hide(ui.nextCarButton);
    show(ui.upgradesWindow);
    hide(ui.garageWindow);
    playSelectSound();
    upgradeChange_ = true;
  }
}

void GarageManager::askUpgrade(const UpgradeRow& row) {
  Economy shop = economy();
  const int32_t price = shop.upgradePrice(row.which);
  playSelectSound();
  // All five upgrades share one confirm dialog, and buyUpgrade takes no argument, so the choice is
  // kept here between the two clicks.
  askedUpgrade_ = int32_t(row.which);
  setText(ui.upgradeConfirmText, row.question + formatN0(price));
  // The choice and the text are set even when the quote is refused, but the dialog then stays
  // closed.
  if (offered(shop.quoteUpgrade(row.which, vehicleNumber_))) show(ui.upgradesConfirmWindow);
}

// The index is a position in kUpgrades, so reordering that table would make these buttons ask for
// other upgrades.
void GarageManager::askTopSpeedUpgrade() { askUpgrade(kUpgrades[0]); }
void GarageManager::askAccelerationUpgrade() { askUpgrade(kUpgrades[1]); }
void GarageManager::askBrakePowerUpgrade() { askUpgrade(kUpgrades[2]); }
void GarageManager::askTireTractionUpgrade() { askUpgrade(kUpgrades[3]); }
void GarageManager::askSteerSensitivityUpgrade() { askUpgrade(kUpgrades[4]); }

void GarageManager::buyUpgrade() {
  hide(ui.upgradesConfirmWindow);
  // The number is cast to the enum below, so anything outside 0 .. 4 is stopped here.
  if (askedUpgrade_ < 0 || askedUpgrade_ >= int32_t(kAllUpgrades.size())) {
    Log::warning(kLogTag, "no upgrade was asked for");
    return;
  }
  // The result needs no test: purchased() has shown any refusal, and updateCar only rereads the
  // current state. After a success it refreshes the money and the bars, and hides the button at
  // the top level.
  purchased(economy().buyUpgrade(Upgrade(askedUpgrade_), vehicleNumber_));
  updateCar();
}

// ---- Races ---------------------------------------------------------------------------------------

void GarageManager::refreshRewardText() {
  // Has to be called again whenever the race, its laps or its racer count changes, since the
  // reward depends on all three.
  const RaceData& races = require(raceData.get(), "raceData");
  const int r = raceNumber_;
  const int32_t laps = entry(races.raceLaps, r, "RaceData raceLaps");
  const int32_t racers = entry(races.numberOfRacers, r, "RaceData numberOfRacers");
  // The reward is laps times prize times racers: 3 laps, a prize of 100 and 4 racers give 1200.
  const int32_t first = mul32(mul32(laps, entry(races.firstPrize, r, "RaceData firstPrize")), racers);
  // A place that nobody can finish in is shown as 0: with 2 racers there is a second prize but no
  // third.
  const int32_t second =
      racers >= 2 ? mul32(mul32(laps, entry(races.secondPrize, r, "RaceData secondPrize")), racers) : 0;
  const int32_t third =
      racers >= 3 ? mul32(mul32(laps, entry(races.thirdPrize, r, "RaceData thirdPrize")), racers) : 0;
  setText(ui.rewardText, "\n" + formatC0(first) + "\n" + formatC0(second) + "\n" + formatC0(third));
}

void GarageManager::toggleRaceSelection() {
  // The garage window's own active state decides the direction here, so there is no separate flag
  // to keep in step.
  if (need(ui.garageWindow, "garageWindow").activeSelf()) {
    hide(ui.garageWindow);
    show(ui.racesWindow);
    hide(ui.previousCarButton);
    hide(ui.nextCarButton);
    playSelectSound();
  } else {
    show(ui.garageWindow);
    hide(ui.racesWindow);
    show(ui.previousCarButton);
    show(ui.nextCarButton);
    playBackSound();
  }
}

// Expects a valid race number from nextRace or previousRace. It changes only what is shown; the
// chosen race is stored when it is started.
void GarageManager::browseRace(int next, bool fromNext) {
  const RaceData& races = require(raceData.get(), "raceData");
  playSelectSound();
  // Hidden before raceNumber_ changes, for the same reason as the car model in browseCar.
  hide(entry(raceImage, raceNumber_, "raceImage"));
  raceNumber_ = next;
  const int r = raceNumber_;
  show(entry(raceImage, r, "raceImage"));
  const std::string& name = entry(races.raceNames, r, "RaceData raceNames");
  setText(ui.raceNameText, name);
  setText(ui.lapText, "Laps\n" + std::to_string(entry(races.raceLaps, r, "RaceData raceLaps")));
  setText(ui.numberOfRacersText,
          "Racers\n" + std::to_string(entry(races.numberOfRacers, r, "RaceData numberOfRacers")));
  if (entry(races.raceLocked, r, "RaceData raceLocked")) {
    // Only nextRace touches the details panel; previousRace leaves it as it was.
    if (fromNext) hide(ui.raceDetails);
    // Used twice below: on the unlock button and in the question of the dialog that askRaceUnlock
    // opens later.
    const std::string price = formatC0(entry(races.unlockAmount, r, "RaceData unlockAmount"));
    setText(ui.unlockLevelButtonText, "Unlock\n" + price);
    setText(ui.selectRaceText, lockButtonText);
    show(ui.raceLockedIcon);
    setText(ui.unlockLevelText, "Unlock " + name + "\nfor\n" + price);
    showUnlockButton();
  } else {
    showUnlockButton();
    if (fromNext) show(ui.raceDetails);
    show(ui.raceDetailsWindow);
    setText(ui.selectRaceText, "Select Race");
    hide(ui.raceLockedIcon);
    refreshRewardText();
  }
}

// The button needs both the switch on this component and a locked race. It reads raceNumber_ and
// the lock flag, so call it after either of them changes.
void GarageManager::showUnlockButton() {
  const RaceData& races = require(raceData.get(), "raceData");
  setActive(ui.unlockRaceButton,
            isOn(purchaseLevelUnlock) && entry(races.raceLocked, raceNumber_, "RaceData raceLocked"),
            "unlockRaceButton");
}

void GarageManager::nextRace() {
  const int count = require(raceData.get(), "raceData").numberOfRaces;
  // Wraps round like the cars: with 6 races, 5 leads to 0.
  browseRace(raceNumber_ < count - 1 ? raceNumber_ + 1 : 0, /*fromNext=*/true);
}

void GarageManager::previousRace() {
  const int count = require(raceData.get(), "raceData").numberOfRaces;
  browseRace(raceNumber_ >= 1 ? raceNumber_ - 1 : count - 1, /*fromNext=*/false);
}

void GarageManager::askRaceUnlock() {
  // The dialog's text is already in place, because browseRace wrote it when the locked race came
  // up.
  if (offered(economy().quoteRaceUnlock(raceNumber_))) show(ui.unlockRaceConfirmWindow);
}

void GarageManager::buyRaceUnlock() {
  playSelectSound();
  if (!purchased(economy().unlockRace(raceNumber_))) {
    hide(ui.unlockRaceConfirmWindow);
    return;
  }
  hide(ui.raceLockedIcon);
  // The purchase has cleared the lock in the shared record, so this call now hides the button.
  showUnlockButton();
  show(ui.raceDetailsWindow);
  setText(ui.selectRaceText, "Select Race");
  hide(ui.unlockRaceConfirmWindow);
  showMoney();
}

void GarageManager::startRace() {
  const RaceData& races = require(raceData.get(), "raceData");
  const int r = raceNumber_;
  playSelectSound();
  // A locked race answers with the click sound only; nothing is stored or loaded.
  if (entry(races.raceLocked, r, "RaceData raceLocked")) return;
  // Everything needed from the records is read before the first write, so a missing entry throws
  // while the store and the loading window are still untouched.
  const int32_t laps = entry(races.raceLaps, r, "RaceData raceLaps");
  const int32_t racers = entry(races.numberOfRacers, r, "RaceData numberOfRacers");
  const int32_t prizes[3] = {entry(races.firstPrize, r, "RaceData firstPrize"),
                             entry(races.secondPrize, r, "RaceData secondPrize"),
                             entry(races.thirdPrize, r, "RaceData thirdPrize")};
  raceNameToLoad_ = raceSceneName(r, races);
  ProgressStore& store = context().store();
  store.setString(keys::kGameMode, keys::kSinglePlayer);
  show(ui.loadingWindow);
  {
    // The race reads these together: hand them over as one.
    ProgressStore::Batch batch(store);
    // Browsing does not save the race number, so this is where the choice becomes the one the next
    // garage start-up shows.
    store.setInt(keys::kRaceNumber, r);
    // Places the racer count cannot reach still get their reward written; it is never paid.
    for (int place = 1; place <= 3; ++place)
      store.setInt(keys::raceReward(place), mul32(mul32(laps, prizes[place - 1]), racers));
  }
  // Stands after the block, so the batch has ended before the race scene is loaded.
  context().loadScene(raceNameToLoad_);
}

namespace {

/// Steps a value within 1 .. limit: up wraps from the limit (or above) to 1, down from 1
/// (or below) to the limit.
int32_t cycleUp(int32_t value, int32_t limit) { return value < limit ? value + 1 : 1; }
// With a limit of 5, 3 goes down to 2 and 1 goes down to 5; cycleUp takes 5 to 1.
int32_t cycleDown(int32_t value, int32_t limit) { return value < 2 ? limit : value - 1; }

}  // namespace

void GarageManager::increaseLaps() { stepLaps(true); }
void GarageManager::decreaseLaps() { stepLaps(false); }
void GarageManager::increaseRacers() { stepRacers(true); }
void GarageManager::decreaseRacers() { stepRacers(false); }

void GarageManager::stepLaps(bool up) {
  RaceData& races = require(raceData.get(), "raceData");
  // A reference into the shared record, so the new count is what browseRace shows and startRace
  // uses.
  int32_t& laps = entry(races.raceLaps, raceNumber_, "RaceData raceLaps");
  const int32_t limit = entry(races.lapLimit, raceNumber_, "RaceData lapLimit");
  laps = up ? cycleUp(laps, limit) : cycleDown(laps, limit);
  setText(ui.lapText, "Laps\n" + std::to_string(laps));
  refreshRewardText();
  // Saved at each step, and loadPlayerData reads it back under the same key.
  context().store().setInt(keys::raceLaps(raceNumber_), laps);
}

void GarageManager::stepRacers(bool up) {
  RaceData& races = require(raceData.get(), "raceData");
  int32_t& racers = entry(races.numberOfRacers, raceNumber_, "RaceData numberOfRacers");
  const int32_t limit = entry(races.racerLimit, raceNumber_, "RaceData racerLimit");
  // The racer count changes in the shared record only. Unlike the laps it is not written to the
  // store, and loadPlayerData does not read it.
  racers = up ? cycleUp(racers, limit) : cycleDown(racers, limit);
  setText(ui.numberOfRacersText, "Racers\n" + std::to_string(racers));
  refreshRewardText();
}

// ---- Per frame, music and menu sounds --------------------------------------------------------------

void GarageManager::onUpdate() {
  // Start-up creates no playlist when the scene is not playing, so there would be nothing here to
  // keep going.
  if (!scene().isPlaying()) return;
  // The same test for an empty music list as in startMusic, which leaves playlist_ unset in that
  // case; without it need() would be asked for a playlist that was never made.
  if (audioData && !audioData->music.empty()) need(playlist_, "garageAudioSource").keepPlaying();
  // toggleColourWindow sets and clears these flags, and a completed purchase clears its own.
  if (colorChange_) previewPaint();
  if (brakeColorChange_) previewBrakeColor();
  if (rimColorChange_) previewRimColor();
  if (glassColorChange_) previewGlassColor();
  if (glowChange_) previewGlow();
}

void GarageManager::startMusic() {
  AudioData& audio = require(audioData.get(), "audioData");
  if (audio.music.empty()) return;
  GameObject& music = scene().createObject("Audio Clip: Music", audioContainer_.get());
  MusicPlaylist& playlist = music.addComponent<MusicPlaylist>();
  // The playlist gets its tracks before start(), which returns the source that musicSource() hands
  // out.
  playlist.audioData = audioData;
  playlist_ = playlist;
  garageAudioSource_ = playlist.start();
}

// Usable only after startMusic has made a playlist, so not with an empty music list.
void GarageManager::playNextTrack() { need(playlist_, "garageAudioSource").playNextTrack(); }

// Gives each sound an object of its own, so a new click does not replace the clip of one still
// playing. DestroyAfterSound is added for the clean-up.
void GarageManager::playMenuSound(const char* objectName, AudioClip* clip) {
  GameObject& object = scene().createObject(objectName, audioContainer_.get());
  emptyObject_ = object;
  AudioSource& source = object.addComponent<AudioSource>();
  source.spatialBlend = 0.0f;
  source.setClip(clip);
  source.loop = false;
  source.play();
  object.addComponent<DestroyAfterSound>();
  // The member refers to the new object only while this method runs.
  emptyObject_ = nullptr;
}

void GarageManager::playSelectSound() {
  playMenuSound("Audio Clip: Menu Select", require(audioData.get(), "audioData").menuSelect.get());
}

void GarageManager::playBackSound() {
  playMenuSound("Audio Clip: Menu Back", require(audioData.get(), "audioData").menuBack.get());
}

// ---- Menus and scene changes -----------------------------------------------------------------------

void GarageManager::toggleSettings() {
  // The settings window's own state decides the direction, and the two menu windows always change
  // places.
  if (need(ui.settingsMenuWindow, "settingsMenuWindow").activeSelf()) {
    show(ui.menuWindow);
    hide(ui.settingsMenuWindow);
    playBackSound();
  } else {
    show(ui.settingsMenuWindow);
    hide(ui.menuWindow);
    playSelectSound();
  }
}

void GarageManager::toggleQuitConfirm() {
  // Kept as a flag of its own, so the window has to be opened and closed through this handler for
  // the two to agree.
  quitConfirmIsOpen_ = !quitConfirmIsOpen_;
  setActive(ui.quitConfirmWindow, quitConfirmIsOpen_);
}

void GarageManager::quitGame() { context().quit(); }

void GarageManager::openReviewPage() { WebLinks::openUrl(ui.reviewAddress); }

void GarageManager::openDeveloperPage() { WebLinks::openUrl(ui.developerAddress); }

void GarageManager::toggleMultiplayer() {
  if (need(ui.multiplayerWindow, "multiplayerWindow").activeSelf()) {
    hide(ui.multiplayerWindow);
    showGarageWindow();
    playSelectSound();
  } else {
    // Opening the window already switches the stored mode, and closing it does not switch it back.
    // startRace and loadOpenWorld write the single-player mode themselves, so they do not depend
    // on what was left here.
    context().store().setString(keys::kGameMode, keys::kMultiplayer);
    hide(ui.garageWindow);
    show(ui.multiplayerWindow);
    hide(ui.previousCarButton);
    hide(ui.nextCarButton);
    playBackSound();
  }
}

void GarageManager::leaveMultiplayer() {
  // Unlike the toggle, this closes the window whatever its state and plays no sound, so calling it
  // twice does no harm.
  hide(ui.multiplayerWindow);
  showGarageWindow();
}

void GarageManager::reloadGarage() {
  // Stored before the load, so the value is in place when the garage scene starts again.
  context().store().setString(keys::kHostDrop, keys::kSceneReloaded);
  // The lobby object is optional; when there is one, it is destroyed before the scene is loaded.
  if (GameObject* lobby = lobbyManager.get()) scene().destroy(*lobby);
  context().loadScene(kGarageScene);
}

void GarageManager::loadOpenWorld() {
  show(ui.loadingWindow);
  // Only the mode is handed over: unlike startRace, no race number and no rewards are written.
  context().store().setString(keys::kGameMode, keys::kSinglePlayer);
  context().loadScene(openWorldName);
}

}  // namespace racer
