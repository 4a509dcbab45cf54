// The colour shop and the performance upgrades.
#include <gtest/gtest.h>

#include "garage_world.h"

namespace racer::test {
namespace {

using Shop = GarageWorld;

// Plays the colour shop and the upgrade dialogs as a player would and compares the sliders,
// materials, neon lights, money and store afterwards. Colours go one way: a toggle opens a window,
// the sliders are moved, a frame from run(1) previews them on the car, a select call opens the
// confirm dialog and a buy call keeps the colour. Upgrades skip the preview: an ask call chooses
// the upgrade and buyUpgrade() pays for it. Saved progress has to be in the store before start(),
// together with the current version, or the start wipes it.
void setRgb(const Ref<Slider>& r, const Ref<Slider>& g, const Ref<Slider>& b, float vr, float vg, float vb) {
  r->setValue(vr);
  g->setValue(vg);
  b->setValue(vb);
}

// The paint window is closed again before the neon one opens, as a player would do it. The neon
// sliders are summed, so a single check covers the three channels at 0.
TEST_F(Shop, ANewPlayersCarPreviewsWhitePaintAndNoNeon) {
  start();
  gm->togglePaint();
  EXPECT_FLOAT_EQ(ui().redSlider->value(), 1.0f);
  EXPECT_FLOAT_EQ(ui().greenSlider->value(), 1.0f);
  EXPECT_FLOAT_EQ(ui().blueSlider->value(), 1.0f);
  gm->togglePaint();
  gm->toggleGlow();
  EXPECT_FLOAT_EQ(ui().redGlowSlider->value() + ui().greenGlowSlider->value() + ui().blueGlowSlider->value(), 0);
}

TEST_F(Shop, ClosingAWindowPutsTheOwnedColourBack) {
  // Pointers to members let one loop body drive four windows that differ only in their toggle,
  // sliders and material list. A null alpha marks a window checked without an opacity slider, and
  // owned is the colour the material must return to.
  struct Case {
    const char* group;
    void (GarageManager::*toggle)();
    Ref<Slider> GarageSceneReference::*red;
    Ref<Slider> GarageSceneReference::*alpha;
    std::vector<AssetRef<Material>> PlayableVehicles::*material;
    Color owned;
  } cases[] = {
      {"paint",
       &GarageManager::togglePaint,
       &GarageSceneReference::redSlider,
       nullptr,
       &PlayableVehicles::carMaterial,
       {1, 1, 1, 0}},
      {"tint",
       &GarageManager::toggleGlassColor,
       &GarageSceneReference::redGlassSlider,
       &GarageSceneReference::alphaGlassSlider,
       &PlayableVehicles::glassMaterial,
       {1, 1, 1, 0.5f}},
      {"brake",
       &GarageManager::toggleBrakeColor,
       &GarageSceneReference::redBrakeSlider,
       nullptr,
       &PlayableVehicles::brakeMaterial,
       {1, 1, 1, 0}},
      {"rim",
       &GarageManager::toggleRimColor,
       &GarageSceneReference::redRimSlider,
       nullptr,
       &PlayableVehicles::rimMaterial,
       {1, 1, 1, 0}},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // A new player is shown car 0, so entry 0 is the material that the preview paints. The
    // reference is taken before the window opens and read again after it closes.
    Material& material = *(cars->*c.material)[0];
    (gm->*c.toggle)();
    EXPECT_FALSE(active(ui().garageWindow));
    EXPECT_FALSE(active(ui().nextCarButton));
    (ui().*c.red)->setValue(0.3f);
    // 0.9 differs from the tint's owned 0.5, so the later checks can tell the preview from the
    // restored colour.
    if (c.alpha) (ui().*c.alpha)->setValue(0.9f);
    run(1);  // the per-frame preview
    EXPECT_FLOAT_EQ(material.color().r, 0.3f);
    if (c.alpha) {
      EXPECT_FLOAT_EQ(material.color().a, 0.9f);
    }
    (gm->*c.toggle)();
    EXPECT_EQ(material.color(), c.owned);
    EXPECT_TRUE(active(ui().garageWindow));
    EXPECT_TRUE(active(ui().previousCarButton));
    run(1);  // closed: the preview no longer runs
    EXPECT_EQ(material.color(), c.owned);
    // Closing must not save anything. Either key being present makes the left side true and fails
    // the check, and the pair is tested after each window, not just after its own.
    EXPECT_EQ(store.hasKey("Red0") || store.hasKey("RedGlass0"), false);
  }
}

TEST_F(Shop, BuyingKeepsThePreviewedColourForThatCarOnly) {
  // Without the current version the start would wipe the store, and the 175 would become a new
  // player's 5000.
  store.setString("CURRENTVERSION", "1.04");
  store.setInt("Currency", 175);  // exactly the tint's price
  start();
  gm->toggleGlassColor();
  // Four different values are used, counting the alpha below, so that two swapped channels would
  // show up.
  setRgb(ui().redGlassSlider, ui().greenGlassSlider, ui().blueGlassSlider, 0.1f, 0.2f, 0.3f);
  ui().alphaGlassSlider->setValue(0.8f);
  run(1);
  gm->selectGlassColor();
  ASSERT_TRUE(active(ui().glassColorConfirmWindow));
  gm->buyGlassColor();
  EXPECT_EQ(gm->money(), 0);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(store.getInt("Currency", -1), 0);
  EXPECT_FLOAT_EQ(store.getFloat("RedGlass0"), 0.1f);
  EXPECT_FLOAT_EQ(store.getFloat("GreenGlass0"), 0.2f);
  EXPECT_FLOAT_EQ(store.getFloat("BlueGlass0"), 0.3f);
  EXPECT_FLOAT_EQ(store.getFloat("AlphaGlass0"), 0.8f);
  // The bought colour has to agree in three places: the store for the next start, the prefs lists
  // for this run and the material on the car.
  EXPECT_FLOAT_EQ(prefs->greenGlassValues[0], 0.2f);
  EXPECT_FLOAT_EQ(prefs->alphaGlassValues[0], 0.8f);
  EXPECT_EQ(cars->glassMaterial[0]->color(), Color(0.1f, 0.2f, 0.3f, 0.8f));
  EXPECT_FALSE(active(ui().glassColorWindow));
  EXPECT_FALSE(active(ui().glassColorConfirmWindow));
  EXPECT_TRUE(active(ui().garageWindow));
  EXPECT_EQ(text(ui().currencyText), "0");
  // The other cars keep theirs.
  EXPECT_FALSE(store.hasKey("RedGlass1"));
  EXPECT_FLOAT_EQ(prefs->redGlassValues[1], 1.0f);
  EXPECT_EQ(cars->glassMaterial[1]->color(), Color(1, 1, 1, 0.5f));
  // Reopening starts from the bought colour.
  gm->toggleGlassColor();
  // Alpha is the channel to look at here: 0.8 was bought, while a car without a bought tint has
  // 0.5.
  EXPECT_FLOAT_EQ(ui().alphaGlassSlider->value(), 0.8f);
}

// Declining is not the same as closing the window. The window stays open and the preview goes on,
// so after one more frame the paint still has the slider's 0.4 and not the owned 1.
TEST_F(Shop, DeclineClosesOnlyTheDialog) {
  start();
  gm->togglePaint();
  ui().redSlider->setValue(0.4f);
  gm->selectPaint();
  gm->declinePurchase();
  EXPECT_FALSE(active(ui().paintConfirmWindow));
  EXPECT_TRUE(active(ui().paintWindow));
  run(1);
  EXPECT_FLOAT_EQ(cars->carMaterial[0]->color().r, 0.4f);
}

// A car has two neon lights, one on the showroom model and one on the race car. The preview may
// touch only the first, and the purchase has to reach the second. Unlit neon is black with alpha
// 0.1, and that alpha stays the same when a colour is set.
TEST_F(Shop, NeonPreviewLightsTheShowroomOnlyAndPurchaseTheRaceCar) {
  start();
  gm->toggleGlow();
  setRgb(ui().redGlowSlider, ui().greenGlowSlider, ui().blueGlowSlider, 0.0f, 0.9f, 0.5f);
  run(1);
  EXPECT_EQ(gm->sceneCarGlowLight[0]->startColor, Color(0, 0.9f, 0.5f, 0.1f));
  EXPECT_EQ(raceCarGlow[0]->startColor, Color(0, 0, 0, 0.1f));
  gm->toggleGlow();  // closed unbought: the showroom shows the owned neon again
  EXPECT_EQ(gm->sceneCarGlowLight[0]->startColor, Color(0, 0, 0, 0.1f));

  gm->toggleGlow();
  // The window was closed unbought, so the sliders are moved again before the purchase.
  setRgb(ui().redGlowSlider, ui().greenGlowSlider, ui().blueGlowSlider, 0.0f, 0.9f, 0.5f);
  run(1);
  gm->selectGlow();
  gm->buyGlow();
  EXPECT_EQ(raceCarGlow[0]->startColor, Color(0, 0.9f, 0.5f, 0.1f));
  EXPECT_EQ(raceCarGlow[1]->startColor, Color(0, 0, 0, 0.1f));
  EXPECT_FLOAT_EQ(store.getFloat("GreenGlow0"), 0.9f);
  // A new player's 5000 less 300 for the neon leaves 4700.
  EXPECT_EQ(gm->money(), 5000 - 300);
}

// The first frame takes up the change to 0.6, so the 50 particles are emitted only after that
// restart is over. The count is compared with a bound and not an exact number, because the running
// emitter may add particles of its own.
TEST_F(Shop, NeonPreviewRestartsTheEmitterOnlyWhenASliderMoved) {
  start();
  gm->toggleGlow();
  ParticleSystem& glow = *gm->sceneCarGlowLight[0];
  ui().redGlowSlider->setValue(0.6f);
  run(1);
  glow.emit(50);
  run(1);  // sliders unchanged: the particles stay
  EXPECT_GE(glow.particleCount(), 50u);
  ui().redGlowSlider->setValue(0.7f);
  run(1);  // moved: the emitter restarted (cleared) with the new colour
  EXPECT_LT(glow.particleCount(), 50u);
  EXPECT_EQ(glow.startColor, Color(0.7f, 0, 0, 0.1f));
}

// Describes one upgrade for car 1: level points to the list of levels per car, and key is the
// store key for that car, hence the 1 at its end. The price must equal the amount in the question,
// because the test hands the player exactly that much.
struct UpgradeCase {
  const char* name;
  void (GarageManager::*button)();
  std::vector<int32_t> PlayableVehicles::*level;
  const char* key;
  Ref<GameObject> GarageSceneReference::*upgradeButton;
  const char* question;
  int price;
};

const UpgradeCase kUpgradeCases[] = {
    {"top speed", &GarageManager::askTopSpeedUpgrade, &PlayableVehicles::topSpeedLevel,
     "CarTopSpeedLevel1", &GarageSceneReference::upgradeTopSpeedButton,
     "Upgrade Top Speed\nfor\n$500", 500},
    {"acceleration", &GarageManager::askAccelerationUpgrade, &PlayableVehicles::torqueLevel,
     "CarTorqueLevel1", &GarageSceneReference::upgradeAccelerationButton,
     "Upgrade Acceleration\nfor\n$450", 450},
    {"brakes", &GarageManager::askBrakePowerUpgrade, &PlayableVehicles::brakeTorqueLevel,
     "CarBrakeLevel1", &GarageSceneReference::upgradeBrakePowerButton,
     "Upgrade Brake Power\nfor\n$400", 400},
    {"tyres", &GarageManager::askTireTractionUpgrade, &PlayableVehicles::tireTractionLevel,
     "CarTireTractionLevel1", &GarageSceneReference::upgradeTireTractionButton,
     "Upgrade Tire Traction\nfor\n$400", 400},
    {"steering", &GarageManager::askSteerSensitivityUpgrade,
     &PlayableVehicles::steerSensitivityLevel, "CarSteerSensitivityLevel1",
     &GarageSceneReference::upgradeSteerSensitivityButton, "Upgrade Steer Sensitivity\nfor\n$350",
     350},
};

// Level 9 is the top. At 8 the button still shows; the purchase moves the level to 9 and the
// button goes. Starting with exactly the price catches a wrong charge both ways: a higher one
// would be refused, and a lower one would leave money over.
TEST_F(Shop, UpgradeFromEightToNineHidesItsButton) {
  for (const UpgradeCase& c : kUpgradeCases) {
    SCOPED_TRACE(c.name);
    store.deleteAll();
    store.setString("CURRENTVERSION", "1.04");
    store.setInt("Currency", c.price);  // exactly enough
    // Upgrades apply to the car on show, so car 1 has to be both owned and chosen before the
    // start.
    store.setInt("Car Unlocked1", 1);
    store.setInt("Vehicle Number", 1);
    store.setInt(c.key, 8);
    // The scene of the previous pass is dropped so that start() builds the garage again from the
    // store just filled.
    scene = nullptr;
    start();
    EXPECT_TRUE(active(ui().*c.upgradeButton));
    gm->toggleUpgrades();
    (gm->*c.button)();
    EXPECT_EQ(text(ui().upgradeConfirmText), c.question);
    ASSERT_TRUE(active(ui().upgradesConfirmWindow));
    gm->buyUpgrade();
    EXPECT_EQ((cars->*c.level)[1], 9);
    EXPECT_EQ(store.getInt(c.key), 9);
    EXPECT_EQ(store.getInt("Currency", -1), 0);
    EXPECT_FALSE(active(ui().*c.upgradeButton));
    EXPECT_FALSE(active(ui().upgradesConfirmWindow));
    EXPECT_TRUE(active(ui().upgradesWindow));  // stays open for more
    gm->toggleUpgrades();
  }
}

TEST_F(Shop, TheUpgradeLastAskedForIsBought) {
  start();
  gm->toggleUpgrades();
  gm->askTopSpeedUpgrade();
  gm->askAccelerationUpgrade();  // the dialog stays open; the question now names acceleration
  gm->buyUpgrade();
  EXPECT_EQ(cars->topSpeedLevel[0], 0);
  EXPECT_EQ(cars->torqueLevel[0], 1);
  EXPECT_EQ(gm->money(), 5000 - 450);

  // The question's text is only what the player reads: another text buys the same upgrade.
  ui().upgradeConfirmText->text = "Upgrade Top Speed\nfor\n$499";
  // The chosen upgrade outlives its purchase. With no new ask, this call takes the torque level
  // from 1 to 2 and the money from 4550 to 4100.
  gm->buyUpgrade();
  EXPECT_EQ(cars->topSpeedLevel[0], 0);
  EXPECT_EQ(cars->torqueLevel[0], 2);
  EXPECT_EQ(store.getInt("Currency"), 5000 - 2 * 450);

  // Without enough money the question still changes, but no dialog opens.
  store.setInt("Currency", 100);
  // The first start wrote the current version into the store, so this one keeps the 100 instead of
  // resetting it.
  scene = nullptr;
  start();
  gm->toggleUpgrades();
  gm->askBrakePowerUpgrade();
  EXPECT_EQ(text(ui().upgradeConfirmText), "Upgrade Brake Power\nfor\n$400");
  EXPECT_FALSE(active(ui().upgradesConfirmWindow));
}

// One level adds 5 to car 0's 150, which gives 155, while the bar shows the level itself. The ask
// and the purchase work here without the upgrades window being opened.
TEST_F(Shop, TopSpeedLevelRaisesTheSpeedLabel) {
  start();
  EXPECT_EQ(text(ui().carSpeedText), "150 MPH");
  gm->askTopSpeedUpgrade();
  gm->buyUpgrade();
  EXPECT_EQ(text(ui().carSpeedText), "155 MPH");
  EXPECT_FLOAT_EQ(ui().topSpeedSlider->value(), 1.0f);
}

TEST_F(Shop, EveryPurchaseTooDearSaysNotEnoughMoneyInsteadOfOpeningItsDialog) {
  struct Case {
    const char* name;
    void (GarageManager::*ask)();
    Ref<GameObject> GarageSceneReference::*dialog;
  };
  const Case cases[] = {
      {"car", &GarageManager::askCarPurchase, &GarageSceneReference::carConfirmWindow},
      {"paint", &GarageManager::selectPaint, &GarageSceneReference::paintConfirmWindow},
      {"neon", &GarageManager::selectGlow, &GarageSceneReference::glowConfirmWindow},
      {"tint", &GarageManager::selectGlassColor, &GarageSceneReference::glassColorConfirmWindow},
      {"brakes", &GarageManager::selectBrakeColor, &GarageSceneReference::brakeColorConfirmWindow},
      {"rims", &GarageManager::selectRimColor, &GarageSceneReference::rimColorConfirmWindow},
      {"upgrade", &GarageManager::askBrakePowerUpgrade, &GarageSceneReference::upgradesConfirmWindow},
      {"race unlock", &GarageManager::askRaceUnlock, &GarageSceneReference::unlockRaceConfirmWindow},
  };
  store.setString("CURRENTVERSION", "1.04");
  store.setInt("Currency", 149);  // below every price
  start();
  // Car 0 and race 0 are available from the start, so both selections move on to give the car and
  // race dialogs something to sell. The colour and upgrade asks then run on a car that is not
  // owned, and still have to answer about the money.
  gm->nextCar();      // car 1, not owned
  gm->nextRace();     // race 1, locked
  GameObject& notice = ui().purchaseNoticeText->gameObject();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hidden before each ask, so that a notice left by the previous case cannot pass the check.
    notice.setActive(false);
    (gm->*c.ask)();
    EXPECT_FALSE(active(ui().*c.dialog));
    EXPECT_TRUE(notice.activeSelf());
    EXPECT_EQ(text(ui().purchaseNoticeText), "Not enough money");
  }
  // With the money the dialog opens and nothing is said; a refusal still showing goes.
  store.setInt("Currency", 5000);
  // There is no restart after the store changed, so the asks have to see the new amount at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shown on purpose: the check below then proves that the ask itself hides the notice.
    notice.setActive(true);
    (gm->*c.ask)();
    EXPECT_TRUE(active(ui().*c.dialog));
    EXPECT_FALSE(notice.activeSelf());
  }
}

TEST(PurchaseNotice, EachRefusalSaysWhyAndABuySaysNothing) {
  using O = Purchase::Outcome;
  const std::pair<O, const char*> cases[] = {{O::Bought, ""},
                                             {O::NotEnoughMoney, "Not enough money"},
                                             {O::AlreadyOwned, "Owned already"},
                                             {O::AtTopLevel, "Fully upgraded"},
                                             {O::NoSuchItem, "Not for sale"}};
  for (const auto& [outcome, notice] : cases) {
    // Only the outcome is filled in, so the text may not depend on the other fields of a purchase.
    Purchase p;
    p.outcome = outcome;
    EXPECT_EQ(purchaseNotice(p), notice) << int(outcome);
  }
}

}  // namespace
}  // namespace racer::test
