#pragma once
// PlayableVehicles: the player's cars (templates, names, prices, shared body,
// brake, glass and rim materials, underglow emitters), the shop prices, the
// upgrade levels of every car and the cars owned. One shared instance for the
// whole run. Per-car lists are indexed by car number 0 .. numberOfCars - 1.
//
// Underglow emitters are references into the car templates:
//   "carGlowLight": [{"template": "Car 0", "path": "Neon Glow"}, ...]
#include <cstdint>
#include <string>
#include <vector>

#include "data/bool_flag.h"
#include "platform/assets/data_asset.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/scene/object_template.h"
#include "platform/scene/ref.h"

namespace racer {

class PlayableVehicles : public DataAsset {
 public:
  int32_t startingCurrency = 0;           ///< money of a new player (currency)
  int32_t paintPrice = 0;                 ///< body paint change (currency)
  int32_t brakeColorPrice = 0;            ///< brake caliper colour change (currency)
  int32_t rimColorPrice = 0;              ///< rim colour change (currency)
  int32_t glassColorPrice = 0;            ///< window tint change (currency)
  int32_t glowPrice = 0;                  ///< neon underglow colour change (currency)
  int32_t upgradeSpeedPrice = 0;          ///< one top-speed level, any car (currency)
  int32_t upgradeAccelerationPrice = 0;   ///< one acceleration level (currency)
  int32_t upgradeBrakesPrice = 0;         ///< one brake-power level (currency)
  int32_t upgradeTiresPrice = 0;          ///< one tire-traction level (currency)
  int32_t upgradeSteeringPrice = 0;       ///< one steer-sensitivity level (currency)
  int32_t currentVehicleNumber = 0;       ///< mirror of the car shown in the garage
  int32_t numberOfCars = 0;               ///< number of cars (>= 0)
  std::string playerName = "Player";      ///< the player's name among the racers

  std::vector<AssetRef<ObjectTemplate>> vehicles;  ///< drivable car of each car number
  std::vector<std::string> vehicleNames;           ///< display name of each car
  std::vector<int32_t> price;                      ///< purchase price of each car (currency)
  std::vector<AssetRef<Material>> carMaterial;     ///< body paint material of each car
  std::vector<AssetRef<Material>> brakeMaterial;   ///< brake caliper material of each car
  std::vector<AssetRef<Material>> glassMaterial;   ///< window glass material of each car
  std::vector<AssetRef<Material>> rimMaterial;     ///< wheel rim material of each car
  std::vector<Ref<ParticleSystem>> carGlowLight;   ///< underglow emitter on each car template
  std::vector<BoolFlag> carUnlocked;               ///< true = the player owns the car
  std::vector<int32_t> topSpeedLevel;              ///< top-speed upgrade level, 0 .. 9
  std::vector<int32_t> torqueLevel;                ///< acceleration upgrade level, 0 .. 9
  std::vector<int32_t> brakeTorqueLevel;           ///< brake-power upgrade level, 0 .. 9
  std::vector<int32_t> tireTractionLevel;          ///< tire-traction upgrade level, 0 .. 9
  std::vector<int32_t> steerSensitivityLevel;      ///< steer-sensitivity upgrade level, 0 .. 9

  template <class V>
  void reflect(V& v) {
    v("startingCurrency", startingCurrency)("paintPrice", paintPrice)(
        "brakeColorPrice", brakeColorPrice)("rimColorPrice", rimColorPrice)(
        "glassColorPrice", glassColorPrice)("glowPrice", glowPrice)(
        "upgradeSpeedPrice", upgradeSpeedPrice)("upgradeAccelerationPrice",
                                                upgradeAccelerationPrice)(
        "upgradeBrakesPrice", upgradeBrakesPrice)("upgradeTiresPrice", upgradeTiresPrice)(
        "upgradeSteeringPrice", upgradeSteeringPrice)("currentVehicleNumber",
                                                      currentVehicleNumber)(
        "numberOfCars", numberOfCars)("playerName", playerName)("vehicles", vehicles)(
        "vehicleNames", vehicleNames)("price", price)("carMaterial", carMaterial)(
        "brakeMaterial", brakeMaterial)("glassMaterial", glassMaterial)(
        "rimMaterial", rimMaterial)("carGlowLight", carGlowLight)("carUnlocked", carUnlocked)(
        "topSpeedLevel", topSpeedLevel)("torqueLevel", torqueLevel)(
        "brakeTorqueLevel", brakeTorqueLevel)("tireTractionLevel", tireTractionLevel)(
        "steerSensitivityLevel", steerSensitivityLevel);
  }
  RACER_REFLECT_ASSET()
};

}  // namespace racer
