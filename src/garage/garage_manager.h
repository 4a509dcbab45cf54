#pragma once
// GarageManager: the garage scene's one manager. It restores the saved
// progress into the shared data assets before the first frame (after a
// version reset of the store when the saved data is from another version),
// shows the player's car in the showroom and runs every menu of the garage
// through its public handlers, which the scene's buttons and sliders bind to by
// name:
//   showroom      loadPlayerData, updateCar, play, nextCar, previousCar,
//                 askCarPurchase, buyCar, declinePurchase
//   colour shop   togglePaint/Glow/previewGlassColor/previewBrakeColor/previewRimColor
//   (open/close),
//                 Select* (ask), buyCar* (buy), previewPaint/previewGlow/
//                 previewGlassColor/previewBrakeColor/previewRimColor (previews)
//   upgrades      toggleUpgrades, askTopSpeedUpgrade/Acceleration/BrakePower/
//                 TireTraction/SteerSensitivity, buyUpgrade
//   races         toggleRaceSelection, nextRace, previousRace, startRace,
//                 askRaceUnlock, buyRaceUnlock, increaseLaps/Decrease,
//                 increaseRacers/Decrease
//   menus         toggleSettings, toggleQuitConfirm, quitGame, openReviewPage,
//                 openDeveloperPage, toggleMultiplayer, leaveMultiplayer,
//                 reloadGarage, loadOpenWorld, playSelectSound, playBackSound
// Every frame it keeps the music playlist going and runs the preview of the
// colour window that is open.
//
// The purchases are the Economy's (garage/economy.h): it checks the price
// against the money, writes the balance and the item in one store transaction
// and updates the shared records; the handlers here show what it decided. A
// confirm dialog opens only when the Economy's quote says the purchase would go
// through; otherwise the purchase notice says why ("Not enough money"). The
// money is read from the store every time; nothing here keeps a copy.
//
// Car number v is the car shown (vehicleNumber), race number r the race
// selected in the picker (raceNumber). A missing reference or a list shorter
// than the counts ends the handler (the engine logs it); nothing is reported
// to the player.
//
// Scene and template files name this type "Vek_GarageManager" (docs/type-names.md).
#include <cstdint>
#include <string>
#include <vector>

#include "garage/economy.h"
#include "garage/garage_scene_reference.h"
#include "platform/assets/asset.h"
#include "platform/json/enum_names.h"
#include "platform/math/color.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class AudioClip;
class AudioData;
class AudioSource;
class GameObject;
class MusicPlaylist;
class ParticleSystem;
class PlayableVehicles;
class PlayerPrefsData;
class RaceData;

/// What the garage tells the player of a purchase the Economy refused or would refuse:
/// "Not enough money", "Owned already", "Fully upgraded", "Not for sale"; "" when it was
/// (or would be) bought.
std::string purchaseNotice(const Purchase& purchase);

class GarageManager : public Behaviour {
 public:
  /// A designer's switch.
  enum class Switch : int32_t { On = 0, Off = 1 };

  /// The version of the saved data this build writes; any other wipes the store.
  static constexpr const char* kSavedDataVersion = "1.04";
  /// Highest upgrade level: an upgrade's button shows only below it.
  static constexpr int kMaxUpgradeLevel = Economy::kMaxUpgradeLevel;
  /// Alpha of every neon underglow colour.
  static constexpr float kGlowAlpha = 0.1f;

  // ---- Authored ----------------------------------------------------------------------------
  AssetRef<RaceData> raceData;                  ///< shared race record
  AssetRef<PlayableVehicles> playableVehicles;  ///< shared car record
  AssetRef<PlayerPrefsData> playerPrefsData;    ///< shared colour channels
  AssetRef<AudioData> audioData;                ///< music and menu sounds
  Ref<GameObject> lobbyManager;                 ///< multiplayer lobby root; destroyed on a reload
  Switch configureRaceSize = Switch::On;        ///< designer switch; nothing depends on it
  Switch configureCarSize = Switch::On;         ///< designer switch; nothing depends on it
  Switch purchaseLevelUnlock = Switch::On;      ///< Off: the unlock-race button never shows
  Switch autoUnlockNextRace = Switch::On;       ///< copied to "AutoUnlockNextRace" at start
  std::string lockButtonText;                   ///< start-race caption while a locked race shows
  std::string openWorldName;                    ///< scene of the free-roam button
  GarageSceneReference ui;                      ///< every UI element of the scene
  std::vector<Ref<ParticleSystem>> sceneCarGlowLight;  ///< showroom underglow of each car
  std::vector<Ref<GameObject>> sceneCarModel;          ///< showroom model of each car
  std::vector<Ref<GameObject>> raceImage;              ///< picture of each race

  template <class V>
  void reflect(V& v) {
    v("raceData", raceData)("playableVehicles", playableVehicles)(
        "playerPrefsData", playerPrefsData)("audioData", audioData)("lobbyManager", lobbyManager)(
        "configureRaceSize", configureRaceSize)("configureCarSize", configureCarSize)(
        "purchaseLevelUnlock", purchaseLevelUnlock)("autoUnlockNextRace", autoUnlockNextRace)(
        "lockButtonText", lockButtonText)("openWorldName", openWorldName)("uI", ui)(
        "sceneCarGlowLight", sceneCarGlowLight)("sceneCarModel", sceneCarModel)("raceImage",
                                                                                raceImage);
  }
  RACER_REFLECT()

  // ---- Engine moments ----------------------------------------------------------------------
  void onStart() override;
  void onUpdate() override;

  // ---- Start-up and showroom -----------------------------------------------------------------
  /// Restores levels, colours, laps, race locks, the selected race and car and the money
  /// from the store into the shared records and this manager.
  void loadPlayerData();
  /// Refreshes the money and speed labels, the upgrade bars and the upgrade buttons.
  void updateCar();
  /// Switches between the main menu and the showroom.
  void play();
  void nextCar();
  void previousCar();
  void askCarPurchase();
  void buyCar();
  /// The "no" of every confirm dialog.
  void declinePurchase();

  // ---- Colour shop -----------------------------------------------------------------------------
  void togglePaint();
  void toggleGlow();
  void toggleGlassColor();
  void toggleBrakeColor();
  void toggleRimColor();
  void selectPaint();
  void selectGlow();
  void selectGlassColor();
  void selectBrakeColor();
  void selectRimColor();
  void buyPaint();
  void buyGlow();
  void buyGlassColor();
  void buyBrakeColor();
  void buyRimColor();
  void previewPaint();
  void previewGlow();
  void previewGlassColor();
  void previewBrakeColor();
  void previewRimColor();

  // ---- Upgrades --------------------------------------------------------------------------------
  void toggleUpgrades();
  void askTopSpeedUpgrade();
  void askAccelerationUpgrade();
  void askBrakePowerUpgrade();
  void askTireTractionUpgrade();
  void askSteerSensitivityUpgrade();
  /// Buys the upgrade last asked for (ask*Upgrade); nothing when none was asked.
  void buyUpgrade();

  // ---- Races -----------------------------------------------------------------------------------
  void toggleRaceSelection();
  /// Starts the selected race (nothing but the select sound for a locked one).
  void startRace();
  void nextRace();
  void previousRace();
  void askRaceUnlock();
  void buyRaceUnlock();
  void increaseLaps();
  void decreaseLaps();
  void increaseRacers();
  void decreaseRacers();

  // ---- Menus, music and scene changes ---------------------------------------------------------
  void toggleSettings();
  void toggleQuitConfirm();
  void quitGame();
  void openReviewPage();
  void openDeveloperPage();
  void toggleMultiplayer();
  void leaveMultiplayer();
  void reloadGarage();
  void loadOpenWorld();
  void playSelectSound();
  void playBackSound();

  // ---- Read-outs (tests, tools) ----------------------------------------------------------------
  int shownCar() const { return vehicleNumber_; }
  int selectedRace() const { return raceNumber_; }
  int money() const;
  /// The purchase rules over this scene's store and records.
  Economy economy();
  const Color& lastPreviewColor() const { return carColor_; }
  AudioSource* musicSource() const;
  GameObject* soundContainer() const;
  const std::string& sceneToLoad() const { return raceNameToLoad_; }

  struct ColourGroup;
  struct UpgradeRow;

 private:
  void refreshRewardText();
  /// The unlock button shows for a locked race only, and only where unlocks are for sale.
  void showUnlockButton();
  /// Steps the chosen race's laps or racers up or down within 1 .. its limit, wrapping round.
  void stepLaps(bool up);
  void stepRacers(bool up);
  void startMusic();
  void playNextTrack();

  void startUp();
  void showUpgradeBars(int car);
  void browseCar(int next);
  void browseRace(int next, bool fromNext);
  void toggleColourWindow(const ColourGroup& group);
  void previewColour(const ColourGroup& group);
  void askColour(const ColourGroup& group);
  void buyColour(const ColourGroup& group);
  void askUpgrade(const UpgradeRow& row);
  /// Shows the money on its label.
  void showMoney();
  /// Tells the player why a purchase was refused (the notice, the log); true when bought.
  bool purchased(const Purchase& purchase);
  /// The same for a quote asked before a confirm dialog opens; true when it may open.
  bool offered(const Purchase& quote);
  /// Shows `message` on the purchase notice for a moment ("" shows nothing).
  void showNotice(const std::string& message);
  /// Takes the purchase notice down (a dialog opens, something was bought).
  void hideNotice();
  void playMenuSound(const char* objectName, AudioClip* clip);
  void showGarageWindow();

  Ref<GameObject> audioContainer_;      ///< parent of every sound object the garage makes
  Ref<GameObject> emptyObject_;         ///< sound object being set up
  Ref<AudioSource> garageAudioSource_;  ///< the music's source
  Ref<MusicPlaylist> playlist_;         ///< the music player
  bool colorChange_ = false;            ///< paint window open (preview runs)
  bool brakeColorChange_ = false;       ///< brake colour window open
  bool glassColorChange_ = false;       ///< window tint window open
  bool rimColorChange_ = false;         ///< rim colour window open
  bool glowChange_ = false;             ///< neon window open
  bool upgradeChange_ = false;          ///< upgrades window open
  bool quitConfirmIsOpen_ = false;      ///< quit confirmation shown
  Color carColor_{0, 0, 0, 0};          ///< colour last applied by a preview or the restore
  int32_t vehicleNumber_ = 0;           ///< car shown in the showroom
  int32_t raceNumber_ = 0;              ///< race selected in the picker
  int32_t askedUpgrade_ = -1;           ///< the Upgrade the dialog asks about (-1: none)
  float carAlpha_ = 0.0f;               ///< alpha of paint, brake and rim colours (never set)
  int32_t totalRaces_ = 0;              ///< unused
  std::string raceNameToLoad_;          ///< scene name of the race being loaded
};
RACER_ENUM_NAMES(GarageManager::Switch, "On", "Off")

}  // namespace racer
