/*
 * Gives garage code one place from which to reach the scene's labels, sliders, windows and
 * buttons, plus two web addresses. The struct has no behaviour of its own: reflect passes each
 * member by reference, under a string key, to a visitor, which can therefore fill the members or
 * read them. The visits run in the order of the declarations: addresses, texts, sliders, then game
 * objects. Each member and its pair in reflect have to be kept in step, because a member without a
 * pair compiles but stays unseen by every visitor.
 */
#pragma once
// GarageSceneReference: every label, slider, window and button of the garage
// scene that the garage manager drives, authored with the scene. A plain
// record: references only, nothing set by a constructor.
//
// Several names keep the spelling the scenes were authored with
// (steerSensetivityPriceText, steerSensitivitySlidetr).
#include <string>

#include "platform/scene/ref.h"

namespace racer {

// Declarations are enough here because the members use these types only as the argument of Ref.
// Code that calls into a label, slider or object through its Ref has to include the full type
// itself.
class GameObject;
class Slider;
class Text;

struct GarageSceneReference {
  // Web addresses
  std::string developerAddress;  ///< opened by the developer-page button
  std::string reviewAddress;     ///< opened by the review button

  // Text labels
  Ref<Text> currencyText;
  Ref<Text> raceNameText;
  Ref<Text> carNameText;
  Ref<Text> carSpeedText;
  Ref<Text> rewardText;
  Ref<Text> lapText;
  Ref<Text> numberOfRacersText;
  Ref<Text> selectRaceText;
  Ref<Text> selectCarText;
  // Paint, glow, brakes, rims and glass each have a select label here, and further down a buy
  // label, a set of channel sliders, a window and a confirm window. Another colour part would need
  // a member in each of those groups and a pair for each in reflect.
  Ref<Text> selectPaintText;
  Ref<Text> selectGlowText;
  Ref<Text> selectBrakeColorText;
  Ref<Text> selectRimColorText;
  Ref<Text> selectGlassTintText;
  // The five upgrades each have a price label here, a bar among the sliders and a button among the
  // game objects. Nothing but the names ties the three together, and the steering names are
  // spelled differently in each group.
  Ref<Text> topSpeedPriceText;
  Ref<Text> accelerationPriceText;
  Ref<Text> brakePowerPriceText;
  Ref<Text> tireTractionPriceText;
  Ref<Text> steerSensetivityPriceText;
  Ref<Text> buyCarText;
  // The buy labels run paint, glow, glass, brakes, rims, while the select labels above run paint,
  // glow, brakes, rims, glass. Pair them by name, not by position.
  Ref<Text> buyPaintText;
  Ref<Text> buyGlowText;
  Ref<Text> buyGlassTintText;
  Ref<Text> buyBrakeColorText;
  Ref<Text> buyRimColorText;
  Ref<Text> unlockLevelButtonText;
  Ref<Text> unlockLevelText;
  Ref<Text> upgradeConfirmText;
  /// Says why a purchase cannot be made ("Not enough money"); its object shows for a moment.
  Ref<Text> purchaseNoticeText;

  // Sliders (colour channels 0..1, upgrade bars 0..9)
  Ref<Slider> redSlider;
  // Blue is declared before green in each colour group. Sliders standing at 0.2, 0.5 and 0.8 in
  // declaration order therefore mean the colour red 0.2, green 0.8, blue 0.5; taking them by
  // position would swap two channels.
  Ref<Slider> blueSlider;
  Ref<Slider> greenSlider;
  Ref<Slider> redGlowSlider;
  Ref<Slider> blueGlowSlider;
  Ref<Slider> greenGlowSlider;
  Ref<Slider> redBrakeSlider;
  Ref<Slider> blueBrakeSlider;
  Ref<Slider> greenBrakeSlider;
  Ref<Slider> redGlassSlider;
  Ref<Slider> blueGlassSlider;
  Ref<Slider> greenGlassSlider;
  // Glass is the one colour part with an alpha channel, so it has four sliders where the others
  // have three.
  Ref<Slider> alphaGlassSlider;
  Ref<Slider> redRimSlider;
  Ref<Slider> blueRimSlider;
  Ref<Slider> greenRimSlider;
  Ref<Slider> topSpeedSlider;
  Ref<Slider> accelerationSlider;
  Ref<Slider> brakePowerSlider;
  Ref<Slider> tireTractionSlider;
  Ref<Slider> steerSensitivitySlidetr;

  // Windows and buttons, shown and hidden
  Ref<GameObject> mainMenuWindow;
  Ref<GameObject> menuWindow;
  Ref<GameObject> garageWindow;
  Ref<GameObject> settingsMenuWindow;
  Ref<GameObject> garageUi;
  Ref<GameObject> quitConfirmWindow;
  Ref<GameObject> buyCarConfirmWindow;
  Ref<GameObject> priceUi;
  Ref<GameObject> buyCarButton;
  Ref<GameObject> unlockedVehicleOptions;
  Ref<GameObject> carConfirmWindow;
  Ref<GameObject> paintWindow;
  Ref<GameObject> rimColorWindow;
  Ref<GameObject> glassColorWindow;
  Ref<GameObject> brakeColorWindow;
  Ref<GameObject> paintConfirmWindow;
  Ref<GameObject> rimColorConfirmWindow;
  Ref<GameObject> glassColorConfirmWindow;
  Ref<GameObject> brakeColorConfirmWindow;
  Ref<GameObject> glowWindow;
  Ref<GameObject> glowConfirmWindow;
  Ref<GameObject> upgradesWindow;
  Ref<GameObject> upgradesConfirmWindow;
  Ref<GameObject> raceDetailsWindow;
  Ref<GameObject> unlockRaceConfirmWindow;
  Ref<GameObject> loadingWindow;
  // A separate reference from raceDetailsWindow, with its own key; setting one leaves the other as
  // it was.
  Ref<GameObject> raceDetails;
  Ref<GameObject> racesWindow;
  Ref<GameObject> multiplayerWindow;
  Ref<GameObject> raceLockedIcon;
  Ref<GameObject> unlockRaceButton;
  Ref<GameObject> upgradeTopSpeedButton;
  Ref<GameObject> upgradeAccelerationButton;
  Ref<GameObject> upgradeBrakePowerButton;
  Ref<GameObject> upgradeTireTractionButton;
  Ref<GameObject> upgradeSteerSensitivityButton;
  Ref<GameObject> previousCarButton;
  Ref<GameObject> nextCarButton;

  template <class V>
  void reflect(V& v) {
    // Each call on the visitor has to return something that can be called the same way, since the
    // pairs are chained. Any visitor that offers this works, because V is a template parameter.
    v("developerAddress", developerAddress)("reviewAddress", reviewAddress);
    v("currencyText", currencyText)("raceNameText", raceNameText)("carNameText", carNameText)
        ("carSpeedText", carSpeedText)("rewardText", rewardText)("lapText", lapText)
        ("numberOfRacersText", numberOfRacersText)("selectRaceText", selectRaceText)
        ("selectCarText", selectCarText)("selectPaintText", selectPaintText)
        ("selectGlowText", selectGlowText)("selectBrakeColorText", selectBrakeColorText)
        ("selectRimColorText", selectRimColorText)("selectGlassTintText", selectGlassTintText)
        ("topSpeedPriceText", topSpeedPriceText)("accelerationPriceText", accelerationPriceText)
        ("brakePowerPriceText", brakePowerPriceText)
        ("tireTractionPriceText", tireTractionPriceText)
        ("steerSensetivityPriceText", steerSensetivityPriceText)("buyCarText", buyCarText)
        ("buyPaintText", buyPaintText)("buyGlowText", buyGlowText)
        ("buyGlassTintText", buyGlassTintText)("buyBrakeColorText", buyBrakeColorText)
        ("buyRimColorText", buyRimColorText)("unlockLevelButtonText", unlockLevelButtonText)
        ("unlockLevelText", unlockLevelText)("upgradeConfirmText", upgradeConfirmText)
        ("purchaseNoticeText", purchaseNoticeText);
    // The keys are plain strings that the compiler does not compare with the members. A member can
    // be renamed freely while its key stays, but a changed key, even one with its spelling put
    // right, no longer matches scenes written with the old one.
    v("redSlider", redSlider)("blueSlider", blueSlider)("greenSlider", greenSlider)
        ("redGlowSlider", redGlowSlider)("blueGlowSlider", blueGlowSlider)
        ("greenGlowSlider", greenGlowSlider)("redBrakeSlider", redBrakeSlider)
        ("blueBrakeSlider", blueBrakeSlider)("greenBrakeSlider", greenBrakeSlider)
        ("redGlassSlider", redGlassSlider)("blueGlassSlider", blueGlassSlider)
        ("greenGlassSlider", greenGlassSlider)("alphaGlassSlider", alphaGlassSlider)
        ("redRimSlider", redRimSlider)("blueRimSlider", blueRimSlider)
        ("greenRimSlider", greenRimSlider)("topSpeedSlider", topSpeedSlider)
        ("accelerationSlider", accelerationSlider)("brakePowerSlider", brakePowerSlider)
        ("tireTractionSlider", tireTractionSlider)
        ("steerSensitivitySlidetr", steerSensitivitySlidetr);
    // Two keys differ from their members in letter case: "garageUI" fills garageUi and "priceUI"
    // fills priceUi. The other keys in this chain equal the member names.
    v("mainMenuWindow", mainMenuWindow)("menuWindow", menuWindow)("garageWindow", garageWindow)(
        "settingsMenuWindow", settingsMenuWindow)("garageUI", garageUi)(
        "quitConfirmWindow", quitConfirmWindow)("buyCarConfirmWindow", buyCarConfirmWindow)(
        "priceUI", priceUi)("buyCarButton", buyCarButton)(
        "unlockedVehicleOptions", unlockedVehicleOptions)("carConfirmWindow", carConfirmWindow)(
        "paintWindow", paintWindow)("rimColorWindow", rimColorWindow)(
        "glassColorWindow", glassColorWindow)("brakeColorWindow", brakeColorWindow)(
        "paintConfirmWindow", paintConfirmWindow)("rimColorConfirmWindow", rimColorConfirmWindow)(
        "glassColorConfirmWindow", glassColorConfirmWindow)(
        "brakeColorConfirmWindow", brakeColorConfirmWindow)("glowWindow", glowWindow)(
        "glowConfirmWindow", glowConfirmWindow)("upgradesWindow", upgradesWindow)(
        "upgradesConfirmWindow", upgradesConfirmWindow)("raceDetailsWindow", raceDetailsWindow)(
        "unlockRaceConfirmWindow", unlockRaceConfirmWindow)("loadingWindow", loadingWindow)(
        "raceDetails", raceDetails)("racesWindow", racesWindow)(
        "multiplayerWindow", multiplayerWindow)("raceLockedIcon", raceLockedIcon)(
        "unlockRaceButton", unlockRaceButton)("upgradeTopSpeedButton", upgradeTopSpeedButton)(
        "upgradeAccelerationButton", upgradeAccelerationButton)("upgradeBrakePowerButton",
                                                                upgradeBrakePowerButton)(
        "upgradeTireTractionButton", upgradeTireTractionButton)("upgradeSteerSensitivityButton",
                                                                upgradeSteerSensitivityButton)(
        "previousCarButton", previousCarButton)("nextCarButton", nextCarButton);
  }
};

}  // namespace racer
