// Garage menus, music and scene changes, and the shipped Garage scene itself.
#include <gtest/gtest.h>

#include <set>

#include "garage_world.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/type_registry.h"
#include "platform/services/web_links.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/button.h"

namespace racer::test {
namespace {

using Menus = GarageWorld;

// Opening the window stores the mode, and neither closing nor leaving takes it back. Only loading
// the open world changes it to single player here.
TEST_F(Menus, MultiplayerWindowLeavesTheGameModeAtMultiplayer) {
  start();
  // The builder creates this window active, so it is closed first to make the first toggle an
  // opening one.
  ui().multiplayerWindow->setActive(false);
  gm->toggleMultiplayer();
  EXPECT_EQ(store.getString("Game Mode"), "MULTIPLAYER");
  EXPECT_TRUE(active(ui().multiplayerWindow));
  EXPECT_FALSE(active(ui().garageWindow));
  EXPECT_FALSE(active(ui().nextCarButton));
  EXPECT_EQ(soundObjects("Audio Clip: Menu Back"), 1);  // opening sounds "back"
  gm->toggleMultiplayer();
  EXPECT_FALSE(active(ui().multiplayerWindow));
  EXPECT_TRUE(active(ui().garageWindow));
  EXPECT_EQ(store.getString("Game Mode"), "MULTIPLAYER");
  EXPECT_EQ(soundObjects("Audio Clip: Menu Select"), 1);
  // Opened once more so that leaveMultiplayer() has an open window to leave.
  gm->toggleMultiplayer();
  gm->leaveMultiplayer();
  EXPECT_TRUE(active(ui().previousCarButton));
  EXPECT_EQ(store.getString("Game Mode"), "MULTIPLAYER");
  gm->loadOpenWorld();
  EXPECT_EQ(store.getString("Game Mode"), "SINGLE PLAYER");
  EXPECT_TRUE(active(ui().loadingWindow));
}

TEST_F(Menus, ReloadFromTheLobbyMarksTheStoreAndDropsTheLobby) {
  start();
  // Keeps its own reference, so the check below still reaches the old lobby whatever happens to
  // the manager's field.
  Ref<GameObject> lobby = gm->lobbyManager;
  gm->reloadGarage();
  EXPECT_EQ(store.getString("HOSTDROP"), "SCENERELOADED");
  // No frame has run since the reload, so the object still exists and only carries the request.
  EXPECT_TRUE(lobby->destroyRequested());
}

TEST_F(Menus, TogglesForSettingsQuitAndRaces) {
  start();
  ui().settingsMenuWindow->setActive(false);
  gm->toggleSettings();
  EXPECT_TRUE(active(ui().settingsMenuWindow));
  EXPECT_FALSE(active(ui().menuWindow));
  gm->toggleSettings();
  EXPECT_FALSE(active(ui().settingsMenuWindow));
  EXPECT_TRUE(active(ui().menuWindow));

  // The builder already closes this one because of its name; setting it here keeps the test
  // independent of that rule.
  ui().quitConfirmWindow->setActive(false);
  gm->toggleQuitConfirm();
  EXPECT_TRUE(active(ui().quitConfirmWindow));
  gm->toggleQuitConfirm();
  EXPECT_FALSE(active(ui().quitConfirmWindow));

  // The builder creates racesWindow active and the test does not close it, so the first toggle
  // relies on the state start() leaves.
  gm->toggleRaceSelection();
  EXPECT_TRUE(active(ui().racesWindow));
  EXPECT_FALSE(active(ui().garageWindow));
  EXPECT_FALSE(active(ui().previousCarButton));
  gm->toggleRaceSelection();
  EXPECT_FALSE(active(ui().racesWindow));
  EXPECT_TRUE(active(ui().nextCarButton));
}

TEST_F(Menus, WebButtonsOpenTheirAddresses) {
  start();
  // The mode is static, not part of the fixture, and has to be in force before either handler
  // runs.
  WebLinks::setMode(WebLinks::Mode::RecordOnly);
  ui().reviewAddress = "https://racer.example.com/review";
  ui().developerAddress = "https://racer.example.com/games";
  gm->openReviewPage();
  EXPECT_EQ(WebLinks::lastOpenedUrl(), "https://racer.example.com/review");
  gm->openDeveloperPage();
  EXPECT_EQ(WebLinks::lastOpenedUrl(), "https://racer.example.com/games");
}

TEST_F(Menus, MenuSoundsRemoveThemselvesOnceFinished) {
  start();
  for (int i = 0; i < 5; ++i) gm->playSelectSound();
  // Declining a purchase is the handler used here to sound "back".
  gm->declinePurchase();
  // Each call gets an object of its own, so quick presses overlap instead of cutting each other
  // off.
  EXPECT_EQ(soundObjects("Audio Clip: Menu Select"), 5);
  EXPECT_EQ(soundObjects("Audio Clip: Menu Back"), 1);
  run(5);  // the clips last 10 ms
  // Counts every child, including those that soundObjects() skips, so finished sounds must really
  // be gone and not just marked.
  EXPECT_EQ(gm->soundContainer()->transform().childCount(), 0u);
}

// The length is turned into samples at 48000 per second: 0.1 s gives 4800 and 0.02 s gives 960.
std::unique_ptr<AudioClip> clip(double seconds) {
  return AudioClip::fromSamples(std::vector<float>(size_t(48000 * seconds), 0.1f), 48000);
}

// Follows the playlist as tracks run out. In list order three tracks go from 0 to 1, 2, back to 0
// and on to 1; a single track has to start again in either mode.
TEST_F(Menus, MusicPlaylist) {
  struct Case {
    const char* name;
    int tracks;
    MusicSelection selection;
    std::vector<int> expected;  ///< currentAudioTrack after each track ends
  } cases[] = {
      {"list order wraps", 3, MusicSelection::ListOrder, {1, 2, 0, 1}},
      {"one track restarts", 1, MusicSelection::ListOrder, {0, 0}},
      {"random with one track", 1, MusicSelection::Random, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New data for each case gives an empty music list; otherwise the tracks of the case before
    // would still be in it.
    makeData();
    for (int t = 0; t < c.tracks; ++t)
      audio->music.emplace_back(engine.assets().add("track" + std::to_string(t), clip(0.1)));
    audio->musicSelection = c.selection;
    // Makes start() build a new manager, which then picks up this case's playlist.
    scene = nullptr;
    start();
    // Fetched once per case: the same source is expected to carry on with each following clip.
    AudioSource* music = gm->musicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->gameObject().name(), "Audio Clip: Music");
    EXPECT_EQ(audio->currentAudioTrack, 0);
    for (int expected : c.expected) {
      run(6);  // past the end of a 0.1 s track
      EXPECT_EQ(audio->currentAudioTrack, expected);
      // Checks the clip itself as well as the number, since the two could drift apart.
      EXPECT_EQ(music->clip.get(), audio->music[size_t(expected)].get());
    }
  }
}

TEST_F(Menus, RandomMusicDrawsEveryTrackInRange) {
  makeData();
  for (int t = 0; t < 3; ++t) audio->music.emplace_back(engine.assets().add("track" + std::to_string(t), clip(0.02)));
  audio->musicSelection = MusicSelection::Random;
  start();
  std::set<int> seen;
  // Sixty rounds with a clip of 0.02 s leave next to no chance that a fair draw misses one of
  // three tracks.
  for (int i = 0; i < 60; ++i) {
    run(2);
    ASSERT_GE(audio->currentAudioTrack, 0);
    ASSERT_LT(audio->currentAudioTrack, 3);
    seen.insert(audio->currentAudioTrack);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Menus, NoMusicMeansNoMusicObject) {
  start();
  // A few frames more, so that a music object created late would show as well.
  run(3);
  EXPECT_EQ(gm->musicSource(), nullptr);
  EXPECT_EQ(soundObjects("Audio Clip: Music"), 0);
}

/// Collects the reference fields of a record that are not set.
struct UnsetRefs {
  // Names are collected instead of failing at the first one, so a single run lists every gap in
  // the scene.
  std::vector<std::string> unset;
  template <class T>
  UnsetRefs& operator()(const char* name, T& field) {
    // Has to be decided at compile time: std::string has no operator !, so a plain if would not
    // compile for the string fields.
    if constexpr (!std::is_same_v<T, std::string>)
      if (!field) unset.push_back(name);
    return *this;
  }
};

// The shipped scene: loads with the shipped data, every reference set, every control bound to a
// handler that exists.
TEST(GarageScene, ShippedSceneIsCompleteAndBound) {
  // The scene file can only be loaded once its component types are registered.
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  Status loaded = engine.loadSceneNow("Garage");
  ASSERT_TRUE(loaded) << loaded.message();
  // Runs the garage's start-up, which stores the version checked further down; the in-memory store
  // began empty.
  engine.step();
  Scene& scene = engine.scene();
  GameObject* manager = scene.find("Garage Manager");
  ASSERT_NE(manager, nullptr);
  GarageManager& gm = *manager->getComponent<GarageManager>();

  UnsetRefs check;
  gm.ui.reflect(check);
  EXPECT_TRUE(check.unset.empty()) << ::testing::PrintToString(check.unset);
  // The scene's lists run parallel to the data and are indexed by car or race number, so their
  // sizes must agree exactly.
  const int cars = gm.playableVehicles->numberOfCars;
  // Re-run tests/garage/make_garage_scene.py when the roster or the race list grows.
  ASSERT_EQ(int(gm.sceneCarModel.size()), cars);
  ASSERT_EQ(int(gm.sceneCarGlowLight.size()), cars);
  ASSERT_EQ(int(gm.raceImage.size()), gm.raceData->numberOfRaces);
  EXPECT_EQ(gm.openWorldName, "FreeRoam");
  EXPECT_EQ(engine.store().getString("CURRENTVERSION"), "1.04");

  // Every button's binding names a registered operation of its target.
  int buttons = 0;
  // Walks the whole hierarchy with a stack instead of recursion: each object taken off puts its
  // children on.
  std::vector<GameObject*> todo = scene.roots();
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    for (size_t i = 0; i < o->transform().childCount(); ++i) todo.push_back(&o->transform().child(i)->gameObject());
    if (Button* b = o->getComponent<Button>()) {
      ++buttons;
      // Exactly one binding per button, which also makes the access to onClick[0] valid.
      ASSERT_EQ(b->onClick.size(), 1u) << o->name();
      const UiBinding& bind = b->onClick[0];
      ASSERT_TRUE(bind.target) << o->name();
      // typeid is applied to the object, not the pointer, so the lookup uses the component's
      // actual class.
      const TypeInfo* type = TypeRegistry::instance().findByTypeId(typeid(*bind.target.get()));
      ASSERT_NE(type, nullptr) << o->name();
      // Methods are bound by name in the scene file, so renaming a handler in the code compiles
      // and only shows up here.
      EXPECT_NE(type->findMethod(bind.method), nullptr) << o->name() << ": " << bind.method;
    }
  }
  // Without a lower bound the test would pass with nothing checked if the walk found no buttons.
  EXPECT_GT(buttons, 50);
}

}  // namespace
}  // namespace racer::test
