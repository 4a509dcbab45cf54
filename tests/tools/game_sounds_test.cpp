// Every sound the game ships: present under the names the game uses, audible, unclipped,
// seamless when looped, silent at the ends when not, reproducible, and committed as made:
// the committed Ogg Vorbis file, decoded, is the synthesiser's sound up to the coding noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine_styles.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/ogg_vorbis_file.h"
#include "platform/core/errors.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/services/resources.h"
#include "platform/startup/standard_engine.h"
#include "sound_analysis.h"
#include "sound_catalog.h"
#include "support/test_names.h"

namespace racer::synth {
namespace {

/// Each sound rendered once per test program.
const std::vector<float>& rendered(const SoundEntry& e) {
  // Keyed by name, with references that stay valid as the map grows. A test that needs a fresh
  // rendering has to call render() itself.
  static std::map<std::string, std::vector<float>> cache;
  auto it = cache.find(e.name);
  if (it == cache.end()) it = cache.emplace(e.name, e.render()).first;
  return it->second;
}

/// The committed file of each sound, decoded once per test program.
const Result<WavData>& shipped(const SoundEntry& e) {
  static std::map<std::string, Result<WavData>> cache;
  auto it = cache.find(e.name);
  if (it == cache.end())
    it = cache.emplace(e.name, readOggVorbis(std::filesystem::path(RACER_SOUNDS_DIR) / (e.name + ".ogg"))).first;
  return it->second;
}

const SoundEntry& entry(const std::string& name) {
  // The lookup gives null for an unknown name, so the pointer is checked before it is
  // dereferenced.
  const SoundEntry* e = SoundCatalog::find(name);
  RACER_ASSERT(e != nullptr);
  return *e;
}

std::vector<std::string> catalogNames() {
  std::vector<std::string> names;
  for (const SoundEntry& e : SoundCatalog::all()) names.push_back(e.name);
  return names;
}

TEST(SoundCatalog, HasEverySoundTheGameRefersTo) {
  // Six single sounds are listed here, and the loops below add 3 styles × 2 revs × 2 throttle
  // states = 12 engine names.
  std::vector<std::string> wanted = {"tyre_screech", "nitro",       "countdown",
                                     "gear_shift",   "menu_select", "menu_back"};
  for (const char* style : {"four", "v8", "sports"})
    for (const char* revs : {"low", "high"})
      for (const char* throttle : {"on", "off"})
        wanted.push_back(std::string("engine_") + style + "_" + revs + "_" + throttle);
  for (const std::string& name : wanted) EXPECT_NE(SoundCatalog::find(name), nullptr) << name;

  std::vector<std::string> names = catalogNames();
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  const auto music = std::count_if(names.begin(), names.end(),
                                   [](const std::string& n) { return n.rfind("music_", 0) == 0; });
  EXPECT_GE(music, 3);
  // adjacent_find sees only neighbours, so the sort must come first to bring equal names together.
  // Names have to be unique because the rendering cache, the test names and the .wav files are all
  // keyed by them.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name is used twice";
  for (const SoundEntry& e : SoundCatalog::all()) {
    EXPECT_FALSE(e.usedBy.empty()) << e.name;
    EXPECT_FALSE(e.description.empty()) << e.name;
    // The comparison below works both ways: a looping sound marked as a one-shot fails, and so
    // does a one-shot marked as a loop. A new looping sound outside these prefixes has to be added
    // here.
    const bool looped = e.name.rfind("engine_", 0) == 0 || e.name.rfind("music_", 0) == 0 || e.name == "tyre_screech";
    EXPECT_EQ(e.kind == SoundKind::Loop, looped) << e.name;
  }
}

class EverySound : public ::testing::TestWithParam<std::string> {
 protected:
  const SoundEntry& sound() const { return entry(GetParam()); }
};

TEST_P(EverySound, IsAudibleMonoAndUnclipped) {
  const SoundEntry& e = sound();
  const std::vector<float>& s = rendered(e);
  EXPECT_TRUE(e.sampleRate == 22050 || e.sampleRate == 44100) << e.sampleRate;
  ASSERT_GT(s.size(), size_t(e.sampleRate / 20)) << "shorter than 50 ms";
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); }));
  EXPECT_GT(SoundAnalysis::rms(s), 0.03) << "too quiet to hear over the game";
  // As shipped: mono at the sound's rate, and the codec's overshoot reaches no full scale.
  const Result<WavData>& file = shipped(e);
  ASSERT_TRUE(file) << file.message() << " (build the `sounds` target)";
  EXPECT_EQ(file->channels, 1);
  EXPECT_EQ(file->sampleRate, e.sampleRate);
  EXPECT_LT(SoundAnalysis::peak(file->samples), 0.99);
  EXPECT_EQ(SoundAnalysis::countAtOrAbove(file->samples, 0.999), 0u);
}

TEST_P(EverySound, LoopsSeamlesslyOrStartsAndEndsInSilence) {
  const SoundEntry& e = sound();
  const Result<WavData>& file = shipped(e);
  ASSERT_TRUE(file) << file.message();
  // The synthesiser's sound, and the shipped one, whose coding noise lies on every step.
  const struct {
    const char* what;
    const std::vector<float>& samples;
    double seamSlack;  // how far the joint may exceed a typical step
    float silence;     // the largest end sample that does not click (the codec's pre-echo
                       // leaves a few thousandths before an attack that rises in a millisecond)
  } versions[] = {{"as made", rendered(e), 1.5, 1e-3f}, {"as shipped", file->samples, 2.0, 5e-3f}};
  for (const auto& v : versions) {
    SCOPED_TRACE(v.what);
    const std::vector<float>& s = v.samples;
    if (e.kind == SoundKind::OneShot) {
      EXPECT_LT(std::abs(s.front()), v.silence) << "clicks as it starts";
      EXPECT_LT(std::abs(s.back()), v.silence) << "clicks as it stops";
      continue;
    }
    EXPECT_GE(double(s.size()) / e.sampleRate, 1.0) << "too short a loop to hide its repeats";
    // The joint is no larger than an ordinary step (a pure tone's steps spread up to √2 × RMS).
    const LoopSeam seam = SoundAnalysis::seam(s);
    EXPECT_LE(seam.jump, v.seamSlack * seam.typicalStep)
        << "jump " << seam.jump << ", typical step " << seam.typicalStep;
    // And the level does not dip there: 50 ms across the joint against the loop's 50 ms windows.
    const size_t window = size_t(e.sampleRate / 20);
    std::vector<double> levels;
    for (size_t at = 0; at + window <= s.size(); at += window) levels.push_back(SoundAnalysis::loopRms(s, long(at), window));
    std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
    const double median = levels[levels.size() / 2];
    EXPECT_GE(SoundAnalysis::loopRms(s, -long(window / 2), window), 0.5 * median);
  }
}

TEST_P(EverySound, IsTheSameEveryTimeAndTheCommittedFileHoldsIt) {
  const SoundEntry& e = sound();
  const std::vector<float>& s = rendered(e);
  EXPECT_TRUE(s == e.render()) << "two renders differ";

  // The committed file is lossy: it must hold this very sound, to every sample of its length,
  // with its level in each octave, and no more than the codec's noise besides (a sound the
  // synthesiser makes differently now, or another sound, falls far short of both).
  const Result<WavData>& file = shipped(e);
  ASSERT_TRUE(file) << file.message() << " (build the `sounds` target)";
  ASSERT_EQ(file->samples.size(), s.size()) << "out of date: build the `sounds` target";
  double signal = 0.0, noise = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double d = double(file->samples[i]) - double(s[i]);
    signal += double(s[i]) * double(s[i]);
    noise += d * d;
  }
  EXPECT_GT(10.0 * std::log10(signal / noise), 10.0) << "out of date: build the `sounds` target";
  const Spectrum made = SoundAnalysis::spectrum(s, e.sampleRate);
  const Spectrum kept = SoundAnalysis::spectrum(file->samples, e.sampleRate);
  const double total = made.energy(20.0, e.sampleRate / 2.0);
  for (double low = 62.5; low < e.sampleRate / 4.0; low *= 2.0) {
    const double a = made.energy(low, 2.0 * low), b = kept.energy(low, 2.0 * low);
    if (a < 1e-4 * total) continue;  // too little there to hear
    EXPECT_NEAR(10.0 * std::log10(b / a), 0.0, 1.0) << "the octave from " << low << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Catalog, EverySound, ::testing::ValuesIn(catalogNames()),
                         racer::test::NameByText{});

TEST(Countdown, ThreeEqualBeepsThenAHigherStartToneTwoSecondsIn) {
  const SoundEntry& e = entry("countdown");
  const std::vector<ToneSegment> tones = SoundAnalysis::toneSegments(rendered(e), e.sampleRate);
  // The checks below index up to tones[3], so a wrong count must end the test.
  ASSERT_EQ(tones.size(), 4u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(tones[k].frequency, tones[0].frequency, tones[0].frequency * 0.01);
    // The beeps start at 0, 0.667 and 1.333 s, each within 15 ms, which leaves the same gap before
    // the start tone at 2 s.
    EXPECT_NEAR(tones[k].start, double(k) * 2.0 / 3.0, 0.015);
    EXPECT_LT(tones[k].end - tones[k].start, 0.3);
  }
  EXPECT_NEAR(tones[3].start, 2.0, 0.015) << "the start tone lands as the cars are let go";
  EXPECT_GT(tones[3].frequency, 1.3 * tones[0].frequency);
  EXPECT_GT(tones[3].end - tones[3].start, 2.0 * (tones[0].end - tones[0].start));
}

TEST(TyreScreech, IsATonalSquealOverBroadbandNoise) {
  const SoundEntry& e = entry("tyre_screech");
  const Spectrum bands = SoundAnalysis::spectrum(rendered(e), e.sampleRate);
  // The search range is wider than the accepted 800 to 3000 Hz, so a stronger line elsewhere fails
  // the test instead of being overlooked. The two bands compared next are both 60 Hz wide, so
  // their energies need no scaling.
  const double squeal = bands.peakFrequency(100.0, 10000.0);
  EXPECT_GT(squeal, 800.0);
  EXPECT_LT(squeal, 3000.0);
  // The squeal line towers over the spectrum just beside it...
  EXPECT_GT(bands.energy(squeal - 30.0, squeal + 30.0), 10.0 * bands.energy(squeal + 150.0, squeal + 210.0));
  // ...and the scrub noise fills the top end.
  EXPECT_GT(bands.energy(4000.0, 10000.0), 0.02 * bands.energy(20.0, 10000.0));
}

TEST(SoundTemplates, RaceTimerAndNitroPlayTheirSoundsByThemselves) {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Test");
  struct Case {
    const char* templ;
    const char* clip;
  };
  for (const Case& c : {Case{"Audio Clip - Race Timer", "countdown"}, Case{"Audio Clip - Nitro", "nitro"}}) {
    SCOPED_TRACE(c.templ);
    GameObject* object = Resources::instantiate(scene, c.templ);
    ASSERT_NE(object, nullptr);
    auto* source = object->getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip.name(), c.clip);
    ASSERT_TRUE(source->clip) << "the clip does not load";
    EXPECT_EQ(source->clip->frameCount(), rendered(entry(c.clip)).size());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(source->loop);
    EXPECT_EQ(source->spatialBlend, 0.0f);
  }
}

}  // namespace
}  // namespace racer::synth
