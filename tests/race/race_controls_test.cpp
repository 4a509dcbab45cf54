// Pause, navigation, putting a lost car back, and the level manager's game modes.
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "race/game_mode_setup.h"
#include "race_world.h"
#include "vehicle/car_user_control.h"

namespace racer::test {
namespace {

// Fixture for driving the race manager's controls directly on a small race with 4 checkpoints.
// Tests put the manager into the state they need, call its methods or inject keys, and read back
// its fields, the time scale and the scene.
struct Controls : RaceWorld {
  void setUpRace(int racers = 3) {
    makeManager(racers, 4);
    activateManager();
    placeRacers();
    // The player's input component is added once the cars are placed, and starts switched off as
    // during a countdown.
    CarUserControl& input = car(0).addComponent<CarUserControl>();
    input.setEnabled(false);
    manager->playerController = input;
  }
  /// Back to the countdown with `seconds` left.
  void countdownFrom(float seconds) {
    // These four fields together describe a running countdown, so they are set as a group.
    manager->countUp = false;
    manager->readyTimer = true;
    manager->countDown = true;
    manager->gameTime = seconds;
  }
  AudioSource& sound(const std::string& name, bool enabled) {
    // The static pointer outlives a single test, while the clip belongs to the engine's assets.
    // Asking the assets first means the clip is added again, and the pointer replaced, whenever
    // this engine does not have it.
    static AudioClip* clip = nullptr;
    if (!engine.assets().isLoaded<AudioClip>("test tone"))
      clip = engine.assets().add("test tone", AudioClip::fromSamples(std::vector<float>(48000, 0.1f), 48000));
    AudioSource& s = makeObject(name).addComponent<AudioSource>();
    // Keeps the source silent until a test or the manager starts it.
    s.playOnAwake = false;
    s.setClip(clip);
    s.setEnabled(enabled);
    return s;
  }
};

TEST_F(Controls, PausingDuringTheCountdownHoldsItAndResumingGoesOnFromThere) {
  setUpRace();
  countdownFrom(3.0f);
  simulate(0.5);
  EXPECT_NEAR(manager->gameTime, 2.5f, 1e-4);
  manager->togglePause();
  EXPECT_TRUE(manager->gamePaused);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(manager->managerReference.pauseWindow->activeSelf());
  // With the time scale at zero, a simulated second takes nothing off the 2.5 left.
  simulate(1.0);
  EXPECT_NEAR(manager->gameTime, 2.5f, 1e-4);
  EXPECT_EQ(manager->managerReference.timerText->text, "00:00.000");  // the clock waits for the start
  manager->togglePause();
  EXPECT_FALSE(manager->gamePaused);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(manager->managerReference.pauseWindow->activeSelf());
  // 2.5 less 0.6 leaves 1.9, which crosses the two-second mark where the countdown sound is due.
  simulate(0.6);
  EXPECT_NEAR(manager->gameTime, 1.9f, 1e-3);
  EXPECT_TRUE(manager->readyTimer);
  // Below two seconds the countdown sound object appeared, once.
  EXPECT_EQ(scene.findComponents<AudioSource>().size(), 1u);
  EXPECT_NE(scene.find("Audio Clip - Race Timer"), nullptr);
}

TEST_F(Controls, ThePauseKeyTogglesThePause) {
  setUpRace();
  Input& keys = engine.module<Input>();
  keys.injectKeyDown(Key::Escape);
  // Released before any frame has run: the press must still count. The release also makes the
  // later key down a new press.
  keys.injectKeyUp(Key::Escape);
  // The second frame shows that one press toggles once and does not flip the pause back.
  stepFrames(2);
  EXPECT_TRUE(manager->gamePaused);
  keys.injectKeyDown(Key::Escape);
  stepFrames(1);
  EXPECT_FALSE(manager->gamePaused);
}

TEST_F(Controls, ResumeStartsEveryEnabledSourceAlsoThoseThatWereSilent) {
  setUpRace();
  AudioSource& music = sound("music", true);
  // Enabled but never played, so pausing finds it silent and resuming still has to start it.
  AudioSource& finished = sound("finished one-shot", true);
  AudioSource& off = sound("switched off", false);
  music.play();
  manager->togglePause();
  EXPECT_FALSE(music.isPlaying());
  EXPECT_TRUE(music.isPaused());
  manager->togglePause();
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(finished.isPlaying());
  EXPECT_FALSE(off.isPlaying());
}

TEST_F(Controls, NavigationLoadsTheSceneByName) {
  setUpRace();
  struct Case {
    void (RaceManager::*button)();
    const char* scene;
  };
  const Case cases[] = {{&RaceManager::restartRace, "0TestRace"},
                        {&RaceManager::loadGarage, "Garage"},
                        {&RaceManager::loadNextRace, "1Second"}};
  // Stands for a paused race, from whose window these buttons can be used.
  Time::setTimeScale(0.0f);
  for (const Case& c : cases) {
    (manager->*c.button)();
    // The load is only queued. No frame is stepped in this loop, so the manager stays alive for
    // the next button, whose scene replaces the pending one.
    ASSERT_TRUE(engine.pendingSceneLoad().has_value());
    EXPECT_EQ(*engine.pendingSceneLoad(), c.scene);
  }
  EXPECT_EQ(Time::timeScale(), 0.0f);  // loading leaves the time scale alone
  // The time scale is global and would otherwise stay at zero for later tests.
  Time::setTimeScale(1.0f);
}

TEST_F(Controls, ALostCarGoesBackToTheCheckpointItPassedLast) {
  setUpRace();
  struct Case {
    int racer;
    int passed;  // checkpoints passed on this lap
    int expected;  // checkpoint it is put on
  };
  // A car that has passed nothing on this lap goes to the last checkpoint of the circuit, number
  // 4. Otherwise the number passed is the checkpoint itself, so 3 passed means checkpoint 3.
  const Case cases[] = {{0, 0, 4}, {2, 3, 3}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.racer);
    pass(c.racer, 1, c.passed);
    const Quat heading = Quat::euler(0, 35, 0);
    car(size_t(c.racer)).transform().setRotation(heading);
    car(size_t(c.racer)).transform().setPosition(Vec3{300, 5, -40});
    manager->resetLostRacer(c.racer);
    EXPECT_EQ(car(size_t(c.racer)).transform().position(),
              checkpoints[size_t(c.expected - 1)]->transform().position());
    EXPECT_EQ(car(size_t(c.racer)).transform().rotation(), heading);  // orientation kept
    EXPECT_EQ(info(size_t(c.racer)).checkpointsPassed, c.passed);     // progress kept
  }
}

// ---- Level manager ----------------------------------------------------------------------------------

struct LevelMode : RaceWorld {
  GameObject& openWorld = makeObject("Open World Manager");
  GameObject& pauseText = makeObject("Pause Text");
  GameObject& restart = makeObject("Restart Button");
  GameObject& spawnMarkA = makeObject("Spawn Mesh A");
  GameObject& spawnMarkB = makeObject("Spawn Mesh B");

  // A null mode leaves the key out of the store, which is how a missing game mode is tested.
  void start(const char* mode) {
    if (mode) engine.store().setString(keys::kGameMode, mode);
    // Starts inactive, so finding it active later proves that the setup switched it on.
    openWorld.setActive(false);
    GameObject& holder = makeObject("Level Manager");
    GameModeSetup& level = holder.addComponent<GameModeSetup>();
    level.openWorldManager = openWorld;
    level.pauseText = pauseText;
    level.restartButton = restart;
    level.spawnPointMesh = {spawnMarkA, spawnMarkB};
    // The references are filled in before this first frame, in which the component applies the
    // mode.
    engine.step();
    EXPECT_EQ(level.gameMode, mode ? mode : "");
  }
};

TEST_F(LevelMode, SinglePlayerSwitchesTheFreeRoamControllerOn) {
  start("SINGLE PLAYER");
  EXPECT_TRUE(openWorld.activeSelf());
  EXPECT_TRUE(pauseText.activeSelf());
  EXPECT_TRUE(restart.activeSelf());
  EXPECT_FALSE(spawnMarkA.activeSelf());
  EXPECT_FALSE(spawnMarkB.activeSelf());
}

TEST_F(LevelMode, OtherModesHideThePauseCaptionAndRestart) {
  // The cast gives both list elements one type; a bare nullptr beside a string would not let the
  // list's type be deduced.
  for (const char* mode : {"MULTIPLAYER", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(mode ? mode : "missing");
    // The previous pass hid both objects. Showing them again makes the second pass prove the
    // hiding for itself.
    pauseText.setActive(true);
    restart.setActive(true);
    start(mode);
    EXPECT_FALSE(openWorld.activeSelf());  // stays as authored
    EXPECT_FALSE(pauseText.activeSelf());
    EXPECT_FALSE(restart.activeSelf());
    EXPECT_FALSE(spawnMarkA.activeSelf());
    // Removes the stored mode, so that the null case really starts without the key.
    engine.store().deleteAll();
  }
}

}  // namespace
}  // namespace racer::test
