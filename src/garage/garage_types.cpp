#include "garage/garage_types.h"

#include "garage/garage_manager.h"
#include "platform/scene/type_registry.h"

namespace racer {

void registerGarageTypes(TypeRegistry& r) {
  using M = GarageManager;
  // Every public handler by name, so the scene's buttons and sliders can bind to it.
  r.add<M>("Vek_GarageManager")
      .alias("GarageManager")
      .method("GetPlayerData", &M::GetPlayerData)
      .method("UpdateCar", &M::UpdateCar)
      .method("Button_Play", &M::Button_Play)
      .method("NextCar", &M::NextCar)
      .method("PreviousCar", &M::PreviousCar)
      .method("Button_BuyCar", &M::Button_BuyCar)
      .method("AcceptPurchase", &M::AcceptPurchase)
      .method("DeclinePurchase", &M::DeclinePurchase)
      .method("Button_Paint", &M::Button_Paint)
      .method("Button_Glow", &M::Button_Glow)
      .method("Button_GlassColor", &M::Button_GlassColor)
      .method("Button_BrakeColor", &M::Button_BrakeColor)
      .method("Button_RimColor", &M::Button_RimColor)
      .method("SelectPaint", &M::SelectPaint)
      .method("SelectGlow", &M::SelectGlow)
      .method("SelectGlassColor", &M::SelectGlassColor)
      .method("SelectBrakeColor", &M::SelectBrakeColor)
      .method("SelectRimColor", &M::SelectRimColor)
      .method("AcceptPurchasePaint", &M::AcceptPurchasePaint)
      .method("AcceptPurchaseGlow", &M::AcceptPurchaseGlow)
      .method("AcceptPurchaseGlassColor", &M::AcceptPurchaseGlassColor)
      .method("AcceptPurchaseBrakeColor", &M::AcceptPurchaseBrakeColor)
      .method("AcceptPurchaseRimColor", &M::AcceptPurchaseRimColor)
      .method("CarColor", &M::CarColor)
      .method("GlowColor", &M::GlowColor)
      .method("GlassColor", &M::GlassColor)
      .method("BrakeColor", &M::BrakeColor)
      .method("RimColor", &M::RimColor)
      .method("Button_Upgrades", &M::Button_Upgrades)
      .method("Button_TopSpeed", &M::Button_TopSpeed)
      .method("Button_Acceleration", &M::Button_Acceleration)
      .method("Button_BrakePower", &M::Button_BrakePower)
      .method("Button_TireTraction", &M::Button_TireTraction)
      .method("Button_SteerSensitivity", &M::Button_SteerSensitivity)
      .method("Button_AcceptUpgrade", &M::Button_AcceptUpgrade)
      .method("Button_RaceSelection", &M::Button_RaceSelection)
      .method("SelectRace", &M::SelectRace)
      .method("NextRace", &M::NextRace)
      .method("PreviousRace", &M::PreviousRace)
      .method("UnlockRaceButton", &M::UnlockRaceButton)
      .method("AcceptPurchaseUnlockRace", &M::AcceptPurchaseUnlockRace)
      .method("LapIncrease", &M::LapIncrease)
      .method("LapDecrease", &M::LapDecrease)
      .method("NumberOfRacersIncrease", &M::NumberOfRacersIncrease)
      .method("NumberOfRacersDecrease", &M::NumberOfRacersDecrease)
      .method("Button_Settings", &M::Button_Settings)
      .method("Button_QuitGame", &M::Button_QuitGame)
      .method("Button_QuitConfirm", &M::Button_QuitConfirm)
      .method("Button_Review", &M::Button_Review)
      .method("Button_More", &M::Button_More)
      .method("Button_MultiplayerGame", &M::Button_MultiplayerGame)
      .method("Button_BackLobby", &M::Button_BackLobby)
      .method("ReloadGarageScene", &M::ReloadGarageScene)
      .method("LoadOpenWorldButton", &M::LoadOpenWorldButton)
      .method("AudioMenuSelect", &M::AudioMenuSelect)
      .method("AudioMenuBack", &M::AudioMenuBack);
}

}  // namespace racer
