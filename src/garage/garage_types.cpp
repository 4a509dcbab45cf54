/*
 * Connects the names that scene data uses for the garage component and its handlers to the C++
 * class and its methods. One chained registration gives the type its name and an alias, then adds
 * a string and a member pointer for each handler. The pointers are checked by the compiler but the
 * strings are not, so the strings are the part to keep stable.
 */
#include "garage/garage_types.h"

#include "garage/garage_manager.h"
#include "platform/scene/type_registry.h"

namespace racer {

// Many strings differ from the method they reach: "AcceptPurchase" is buyCar, "SelectRace" is
// startRace and "CarColor" is previewPaint, so search by string when tracing a button. Each colour
// part has four entries, for paint "Button_Paint", "CarColor", "SelectPaint" and
// "AcceptPurchasePaint". The five upgrade requests instead share a single accept entry,
// buyUpgrade. A handler that gains an overload needs a cast here, because its bare address would
// then be ambiguous.
void registerGarageTypes(TypeRegistry& r) {
  using M = GarageManager;
  // Every public handler by name, so the scene's buttons and sliders can bind to it.
  r.add<M>("Vek_GarageManager")
      .alias("GarageManager")
      .method("GetPlayerData", &M::loadPlayerData)
      .method("UpdateCar", &M::updateCar)
      .method("Button_Play", &M::play)
      .method("NextCar", &M::nextCar)
      .method("PreviousCar", &M::previousCar)
      .method("Button_BuyCar", &M::askCarPurchase)
      .method("AcceptPurchase", &M::buyCar)
      .method("DeclinePurchase", &M::declinePurchase)
      .method("Button_Paint", &M::togglePaint)
      .method("Button_Glow", &M::toggleGlow)
      .method("Button_GlassColor", &M::toggleGlassColor)
      .method("Button_BrakeColor", &M::toggleBrakeColor)
      .method("Button_RimColor", &M::toggleRimColor)
      .method("SelectPaint", &M::selectPaint)
      .method("SelectGlow", &M::selectGlow)
      .method("SelectGlassColor", &M::selectGlassColor)
      .method("SelectBrakeColor", &M::selectBrakeColor)
      .method("SelectRimColor", &M::selectRimColor)
      .method("AcceptPurchasePaint", &M::buyPaint)
      .method("AcceptPurchaseGlow", &M::buyGlow)
      .method("AcceptPurchaseGlassColor", &M::buyGlassColor)
      .method("AcceptPurchaseBrakeColor", &M::buyBrakeColor)
      .method("AcceptPurchaseRimColor", &M::buyRimColor)
      .method("CarColor", &M::previewPaint)
      .method("GlowColor", &M::previewGlow)
      .method("GlassColor", &M::previewGlassColor)
      .method("BrakeColor", &M::previewBrakeColor)
      .method("RimColor", &M::previewRimColor)
      .method("Button_Upgrades", &M::toggleUpgrades)
      .method("Button_TopSpeed", &M::askTopSpeedUpgrade)
      .method("Button_Acceleration", &M::askAccelerationUpgrade)
      .method("Button_BrakePower", &M::askBrakePowerUpgrade)
      .method("Button_TireTraction", &M::askTireTractionUpgrade)
      .method("Button_SteerSensitivity", &M::askSteerSensitivityUpgrade)
      .method("Button_AcceptUpgrade", &M::buyUpgrade)
      .method("Button_RaceSelection", &M::toggleRaceSelection)
      .method("SelectRace", &M::startRace)
      .method("NextRace", &M::nextRace)
      .method("PreviousRace", &M::previousRace)
      .method("UnlockRaceButton", &M::askRaceUnlock)
      .method("AcceptPurchaseUnlockRace", &M::buyRaceUnlock)
      .method("LapIncrease", &M::increaseLaps)
      .method("LapDecrease", &M::decreaseLaps)
      .method("NumberOfRacersIncrease", &M::increaseRacers)
      .method("NumberOfRacersDecrease", &M::decreaseRacers)
      .method("Button_Settings", &M::toggleSettings)
      .method("Button_QuitGame", &M::toggleQuitConfirm)
      .method("Button_QuitConfirm", &M::quitGame)
      .method("Button_Review", &M::openReviewPage)
      .method("Button_More", &M::openDeveloperPage)
      .method("Button_MultiplayerGame", &M::toggleMultiplayer)
      .method("Button_BackLobby", &M::leaveMultiplayer)
      .method("ReloadGarageScene", &M::reloadGarage)
      .method("LoadOpenWorldButton", &M::loadOpenWorld)
      .method("AudioMenuSelect", &M::playSelectSound)
      .method("AudioMenuBack", &M::playBackSound);
}

}  // namespace racer
