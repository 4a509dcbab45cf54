/*
 * Checks how a source's play state and position follow game time, and when a source belongs to the
 * audio system. Most tests create a source on a clip of one second, let simulated time pass, and
 * compare the position with elapsed time × pitch. Pausing one source, pausing all audio and a time
 * scale of zero each hold the position, but only the first changes what isPlaying reports. Global
 * pause and time scale are shared by everything, so the tests that change them also set them back.
 * Objects destroyed in a scene leave the system only when the engine steps.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio_test_support.h"
#include "platform/scene/scene.h"

namespace racer {
namespace {

using AudioSourceTest = testing::AudioFixture;
constexpr float kFrame = 0.02f;

// Compares addresses only, so it can still be asked about a source that has since been destroyed.
bool listed(const AudioSystem& audio, const AudioSource* s) {
  const auto& v = audio.sources();
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Pitch also sets how fast the clip is used up: it lasts 1 / pitch seconds, so pitch 2 ends after
// 0.5 s and pitch 0.5 after 2 s.
TEST_F(AudioSourceTest, OneShotStopsAtTheEndOfItsClipInGameTime) {
  struct Case {
    float pitch;
    double playsFor;  // game seconds until the end of the one-second clip
  } cases[] = {{1.0f, 1.0}, {2.0f, 0.5}, {0.5f, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    AudioSource& s = makeSource(oneSecond, /*playOnAwake=*/false);
    s.pitch = c.pitch;
    s.play();
    simulate(c.playsFor - 0.1);
    EXPECT_TRUE(s.isPlaying());
    // At pitch 0.5, for example, 1.9 s of game time puts the position at 0.95 s.
    EXPECT_NEAR(s.time(), (c.playsFor - 0.1) * c.pitch, 1e-3);
    // Goes 0.04 s past the end, which leaves room for the end to fall between two frames. A
    // finished source then reads position 0.
    simulate(0.14);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    scene.destroy(s.gameObject());
  }
}

// A paused source resumes only through unPause; play() always begins a new run. That run starts at
// 0 unless setTime chose a position after stop().
TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayStartsOver) {
  AudioSource& s = makeSource(oneSecond);
  simulate(0.3);
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  simulate(0.5);
  EXPECT_NEAR(s.time(), 0.3, 1e-3);
  s.unPause();
  simulate(0.2);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-3);

  s.pause();
  s.play();  // from a pause: starts over
  EXPECT_FLOAT_EQ(s.time(), 0.0f);
  EXPECT_TRUE(s.isPlaying());

  s.stop();
  s.setTime(0.75f);  // while stopped: where the next play starts
  EXPECT_FALSE(s.isPlaying());
  s.play();
  simulate(0.1);
  // 0.75 s from setTime plus 0.1 s played.
  EXPECT_NEAR(s.time(), 0.85, 1e-3);
  s.setTime(5.0f);  // clamped to the clip
  EXPECT_FLOAT_EQ(s.time(), 1.0f);
  s.unPause();      // not paused: nothing happens
  s.pause();
  s.stop();
  EXPECT_FALSE(s.isPaused());
  EXPECT_FLOAT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, TimeScaleZeroFreezesThePosition) {
  AudioSource& s = makeSource(oneSecond);
  simulate(0.2);
  Time::setTimeScale(0.0f);
  simulate(1.0);
  // Unlike pause(), a frozen clock leaves the source playing; it just doesn't advance.
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.2, 1e-3);
  Time::setTimeScale(0.5f);
  // 0.4 s at half speed adds 0.2 s to the position.
  simulate(0.4);
  EXPECT_NEAR(s.time(), 0.4, 1e-3);
  // The time scale is global, so it is set back rather than left at half speed for whatever runs
  // next.
  Time::setTimeScale(1.0f);
}

TEST_F(AudioSourceTest, GlobalPauseHoldsEverySourceUntilResumed) {
  AudioSource& a = makeSource(oneSecond, true, {}, "A");
  AudioSource& b = makeSource(oneSecond, true, {}, "B");
  b.loop = true;
  simulate(0.2);
  AudioSystem::setPaused(true);
  EXPECT_TRUE(AudioListener::pause());
  // Twice the length of the clip: without the pause, the source that doesn't loop would have ended
  // here.
  simulate(2.0);
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
  EXPECT_NEAR(a.time(), 0.2, 1e-3);
  EXPECT_NEAR(b.time(), 0.2, 1e-3);
  EXPECT_TRUE(audio.lastMix().paused);
  EXPECT_DOUBLE_EQ(audio.lastMix().frameSeconds, 0.0);

  // The listener's switch and the audio system's are the same one, so either can undo the other.
  AudioListener::setPause(false);
  simulate(0.3);
  EXPECT_NEAR(a.time(), 0.5, 1e-3);
  EXPECT_NEAR(b.time(), 0.5, 1e-3);
  EXPECT_FALSE(audio.lastMix().paused);
}

TEST_F(AudioSourceTest, LoopingSourceWrapsAround) {
  AudioSource& s = makeSource(oneSecond, false);
  s.loop = true;
  s.pitch = 1.5f;
  s.play();
  simulate(1.0);  // 1.5 s of clip
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-3);
  // 2 s at pitch 1.5 is exactly three rounds, so the position comes back to 0.5.
  simulate(2.0);  // 3 s more: three times round
  EXPECT_NEAR(s.time(), 0.5, 1e-3);
}

// Deactivating the object and disabling the component both stop the source and rewind it; neither
// acts as a pause.
TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectComesAliveAndDisablingStops) {
  AudioSource& awake = makeSource(oneSecond, true, {}, "Awake");
  AudioSource& quiet = makeSource(oneSecond, false, {}, "Quiet");
  EXPECT_TRUE(awake.isPlaying());
  EXPECT_FALSE(quiet.isPlaying());

  simulate(0.2);
  awake.gameObject().setActive(false);
  EXPECT_FALSE(awake.isPlaying());
  awake.gameObject().setActive(true);  // alive again: from the start
  EXPECT_TRUE(awake.isPlaying());
  EXPECT_FLOAT_EQ(awake.time(), 0.0f);

  awake.setEnabled(false);
  EXPECT_FALSE(awake.isPlaying());
  simulate(0.1);
  EXPECT_FLOAT_EQ(awake.time(), 0.0f);

  // No clip: playOnAwake and play() do nothing.
  AudioSource& empty = makeSource(nullptr, true, {}, "Empty");
  EXPECT_FALSE(empty.isPlaying());
  empty.play();
  EXPECT_FALSE(empty.isPlaying());
}

TEST_F(AudioSourceTest, SourcesJoinAndLeaveTheSystemsList) {
  AudioSource& a = makeSource(oneSecond, true, {}, "A");
  AudioSource& b = makeSource(oneSecond, true, {}, "B");
  GameObject& later = scene.createObject("Later");
  later.setActive(false);
  // Added while its object is inactive, so the source doesn't join the list yet.
  AudioSource& c = later.addComponent<AudioSource>();
  EXPECT_TRUE(listed(audio, &a));
  EXPECT_TRUE(listed(audio, &b));
  EXPECT_FALSE(listed(audio, &c)) << "joins when it comes alive";
  later.setActive(true);
  EXPECT_TRUE(listed(audio, &c));

  scene.destroy(a.gameObject());
  EXPECT_TRUE(listed(audio, &a)) << "destruction waits for the end of the frame";
  engine.step();
  // The two that remain are b and c.
  EXPECT_EQ(audio.sources().size(), 2u);
  EXPECT_FALSE(listed(audio, &a));
  // Destroying only the component also waits for the step, after which the source has neither a
  // list entry nor a voice.
  scene.destroy(b);  // just the component
  engine.step();
  EXPECT_FALSE(listed(audio, &b));
  EXPECT_EQ(audio.voiceOf(b), nullptr);

  // Replacing the scene removes the remaining source and the listener with it.
  engine.newScene("Next");
  EXPECT_TRUE(audio.sources().empty());
  EXPECT_EQ(audio.listener(), nullptr);
}

TEST_F(AudioSourceTest, ClipChangesAndOperationsByName) {
  AudioSource& s = makeSource(oneSecond);
  simulate(0.2);
  AudioClip* shortClip = engine.assets().add("short", testing::flatClip(0.1));
  s.setClip(shortClip);
  // Changing the clip stops playback, so the new one has to be started explicitly.
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(TypeRegistry::instance().call(s, "Play"));
  // Still inside the new clip of 0.1 s, so Stop has something to end.
  simulate(0.06);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(TypeRegistry::instance().call(s, "Stop"));
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.clip.name(), "short");
}

TEST_F(AudioSourceTest, SourcesReadFromSceneFiles) {
  // The extra braces matter: a list of pairs that begin with strings becomes a JSON object, and
  // one more pair around it makes an array with that single object.
  nlohmann::json doc = {{"objects",
                         {{{"id", 1},
                           {"name", "Horn"},
                           {"components",
                            {{{"type", "AudioSource"},
                              {"clip", "one second"},
                              {"volume", 0.25},
                              {"loop", true},
                              {"rolloff", "Linear"},
                              {"maxDistance", 40}}}}}}}};
  ASSERT_TRUE(scene.loadObjects(doc, "horn.json"));
  auto* s = scene.find("Horn")->getComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  // The clip is given by its asset name and must resolve to the very clip already loaded, not to a
  // copy.
  EXPECT_EQ(s->clip.get(), oneSecond);
  EXPECT_EQ(s->rolloff, AudioRolloff::Linear);
  EXPECT_TRUE(s->loop);
  // The document doesn't mention playOnAwake, so this also shows that it is on by default.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(listed(audio, s));
}

}  // namespace
}  // namespace racer
