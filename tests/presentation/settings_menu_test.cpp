// The settings window: sound toggle and quality level, kept in the store.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/services/quality_settings.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "presentation/settings_menu.h"

namespace racer::test {
namespace {

// Runs a SettingsMenu against an in-memory store and checks that toggle, audio pause state,
// quality level and label agree with the stored values. A test prepares the store or quality
// level, then open builds the menu and steps one frame, after which the results can be read. The
// engine is declared first because the store, quality and scene references come from it. The audio
// pause state is static, so the destructor clears it for whatever test runs next.
struct Settings : ::testing::Test {
  StandardEngine engine{[] {
    registerGameTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  ProgressStore& store = engine.store();
  QualitySettings& quality = *engine.findModule<QualitySettings>();
  Scene& scene = engine.newScene("Garage");
  GameObject& window = scene.createObject("Settings Menu Window");
  Toggle& toggle = scene.createObject("Sound Toggle").addComponent<Toggle>();
  Text& label = scene.createObject("Quality Text").addComponent<Text>();
  SettingsMenu* settings = nullptr;

  void open(bool authoredOn = true) {
    toggle.setIsOnWithoutNotify(authoredOn);
    settings = &window.addComponent<SettingsMenu>();
    // The references must be set before the step below, since the menu needs them when it first
    // runs.
    settings->audioToggle = toggle;
    settings->qualityText = label;
    settings->qualityTextPrefix = "Quality: ";
    engine.step();
  }
  ~Settings() override { AudioSystem::setPaused(false); }
};

TEST_F(Settings, FirstRunTurnsSoundOnAtTheLowestQuality) {
  // Level 2 and a toggle authored off are the opposite of the expected defaults, so neither check
  // can pass by leaving things alone.
  quality.setLevel(2);
  open(/*authoredOn=*/false);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_FALSE(AudioSystem::paused());
  EXPECT_EQ(store.getString("Audio"), "ON");
  EXPECT_EQ(quality.currentLevel(), 0);
  EXPECT_EQ(label.text, "Quality: " + quality.names()[0]);
}

// Only the exact upper-case texts decide the state. With "off" the authored toggle wins, so "off"
// authored on ends as sound on and "ON" in the store.
TEST_F(Settings, StoredAudioText) {
  struct Case {
    const char* stored;
    bool authored;
    bool on;
    const char* rewritten;
  } cases[] = {{"OFF", true, false, "OFF"},
               {"ON", false, true, "ON"},
               {"off", true, true, "ON"},
               {"off", false, false, "OFF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.stored << (c.authored ? " authored on" : " authored off"));
    store.setString("Audio", c.stored);
    // Null on the first pass; later the previous menu goes before another is added to the same
    // window.
    if (settings) scene.destroy(*settings);
    open(c.authored);
    EXPECT_EQ(toggle.isOn(), c.on);
    EXPECT_EQ(AudioSystem::paused(), !c.on);
    EXPECT_EQ(store.getString("Audio"), c.rewritten);
  }
}

TEST_F(Settings, TheToggleAndTheQualityButtons) {
  store.setInt("Quality", 1);
  open();
  EXPECT_EQ(quality.currentLevel(), 1);
  toggle.setIsOn(false);
  settings->updateAudio();
  EXPECT_TRUE(AudioSystem::paused());
  EXPECT_EQ(store.getString("Audio"), "OFF");

  const int top = quality.levelCount() - 1;
  // From level 1 the top takes top - 1 presses, so the last three press against the upper limit.
  for (int i = 0; i < top + 2; ++i) settings->qualityUp();
  EXPECT_EQ(quality.currentLevel(), top);
  EXPECT_EQ(store.getInt("Quality"), top);
  EXPECT_EQ(label.text, "Quality: " + quality.names()[size_t(top)]);
  for (int i = 0; i < top + 2; ++i) settings->qualityDown();
  EXPECT_EQ(quality.currentLevel(), 0);
  // The default of -1 keeps a missing key from passing as a stored 0.
  EXPECT_EQ(store.getInt("Quality", -1), 0);
}

}  // namespace
}  // namespace racer::test
