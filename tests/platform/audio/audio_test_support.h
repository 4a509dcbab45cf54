#pragma once
// Shared helpers of the audio tests: a temporary folder and an engine fixture with a
// listener and a few generated clips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "support/temp_dir.h"

namespace racer::testing {

/// A constant-level mono clip of `seconds` at 1000 Hz (easy to reason about positions).
inline std::unique_ptr<AudioClip> flatClip(double seconds, float level = 0.5f, int rate = 1000) {
  return AudioClip::fromSamples(std::vector<float>(size_t(seconds * rate + 0.5), level), rate, 1);
}

struct AudioFixture : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Test");
  AudioSystem& audio = engine.module<AudioSystem>();
  AudioClip* oneSecond = engine.assets().add("one second", flatClip(1.0));
  GameObject& ears = [this]() -> GameObject& {
    GameObject& o = scene.createObject("Camera");
    o.addComponent<AudioListener>();
    return o;
  }();

  void simulate(double seconds) {
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }
  /// A source that comes alive with `clip` set (the object is activated after the fields).
  AudioSource& makeSource(AudioClip* clip, bool playOnAwake = true, Vec3 position = {},
                          const std::string& name = "Sound") {
    GameObject& o = scene.createObject(name);
    o.transform().setPosition(position);
    o.setActive(false);
    AudioSource& s = o.addComponent<AudioSource>();
    s.clip.set(clip);
    s.playOnAwake = playOnAwake;
    o.setActive(true);
    return s;
  }
};

}  // namespace racer::testing
