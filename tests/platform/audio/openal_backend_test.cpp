#include "platform/audio/openal_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio_test_support.h"
#include "platform/audio/wav_file.h"
#include "platform/core/log.h"
#include "tone_synth.h"

namespace racer {
namespace {

using AudioDeviceTest = testing::AudioFixture;

// OpenAL Soft's wave writer stands in for a sound card: whatever the device plays ends up
// in a WAV file. It runs in real time, so these tests sleep through the frames they play.
// OpenAL Soft reads its configuration once per process, so every test of the process shares
// one configuration file and one output file (rewritten by each device that opens).
struct RecordedDevice {
  static const testing::TempDir& dir() {
    static testing::TempDir d;
    return d;
  }
  std::filesystem::path out = dir().path() / "device.wav";
  Result<std::unique_ptr<AudioBackend>> open() {
    const auto conf = dir().path() / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                           "frequency=44100\n[wave]\nfile=" << out.string() << "\n";
    std::filesystem::remove(out);
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    auto device = OpenAlBackend::open();
    ::unsetenv("ALSOFT_CONF");
    return device;
  }
};

AudioClip* toneClip(Engine& engine) {
  synth::ToneSettings tone;
  tone.frequency = 440.0f;
  tone.seconds = 0.5f;
  tone.amplitude = 0.8f;
  tone.sampleRate = 22050;
  return engine.assets().add(
      "tone", AudioClip::fromSamples(synth::ToneSynth::render(tone), tone.sampleRate, 1));
}

void realFrames(Engine& engine, int frames) {
  for (int i = 0; i < frames; ++i) {
    engine.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

/// Per 10 ms block of the recording: true when something is heard.
std::vector<bool> loudBlocks(const WavData& wav) {
  const size_t block = size_t(wav.sampleRate / 100) * size_t(wav.channels);
  std::vector<bool> out;
  for (size_t i = 0; i + block <= wav.samples.size(); i += block) {
    float peak = 0;
    for (size_t j = i; j < i + block; ++j) peak = std::max(peak, std::abs(wav.samples[j]));
    out.push_back(peak > 0.05f);
  }
  return out;
}

TEST_F(AudioDeviceTest, APlayedClipComesOutOfTheDevice) {
  RecordedDevice rec;
  auto device = rec.open();
  if (!device) GTEST_SKIP() << "no OpenAL device: " << device.message();
  audio.setBackend(std::move(device.value()));
  ASSERT_STREQ(audio.backend().name(), "openal");

  AudioSource& s = makeSource(toneClip(engine), true);
  s.spatialBlend = 0.0f;
  for (int i = 0; i < 40 && s.isPlaying(); ++i) realFrames(engine, 1);
  realFrames(engine, 5);
  audio.setBackend(nullptr);  // closes the device; the writer finishes the file

  if (!std::filesystem::exists(rec.out)) GTEST_SKIP() << "the wave writer produced no file";
  auto wav = readWav(rec.out);
  ASSERT_TRUE(wav) << wav.message();
  double peak = 0, sum = 0;
  for (float v : wav->samples) {
    peak = std::max(peak, double(std::abs(v)));
    sum += double(v) * v;
  }
  const double rms = std::sqrt(sum / double(std::max<size_t>(1, wav->samples.size())));
  EXPECT_GT(peak, 0.3) << "the tone should be heard";
  EXPECT_GT(rms, 0.01);
}

TEST_F(AudioDeviceTest, TheGlobalPauseSilencesTheDeviceUntilResumed) {
  RecordedDevice rec;
  auto device = rec.open();
  if (!device) GTEST_SKIP() << "no OpenAL device: " << device.message();
  audio.setBackend(std::move(device.value()));
  AudioSource& s = makeSource(toneClip(engine), true);
  s.spatialBlend = 0.0f;
  s.loop = true;
  realFrames(engine, 15);
  AudioSystem::setPaused(true);
  realFrames(engine, 25);
  AudioSystem::setPaused(false);
  realFrames(engine, 15);
  audio.setBackend(nullptr);

  if (!std::filesystem::exists(rec.out)) GTEST_SKIP() << "the wave writer produced no file";
  auto wav = readWav(rec.out);
  ASSERT_TRUE(wav) << wav.message();
  auto loud = loudBlocks(wav.value());
  auto first = std::find(loud.begin(), loud.end(), true);
  auto last = std::find(loud.rbegin(), loud.rend(), true).base();
  ASSERT_LT(first, last) << "nothing was heard";
  // Between the first and the last sound there is a long quiet stretch: the pause.
  int longestQuiet = 0, run = 0;
  for (auto it = first; it != last; ++it) {
    run = *it ? 0 : run + 1;
    longestQuiet = std::max(longestQuiet, run);
  }
  EXPECT_GE(longestQuiet, 30) << "about half a second of silence while paused (10 ms blocks)";
  EXPECT_LE(longestQuiet, 80);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioDeviceTest, WithoutADeviceTheModelPlaysSilentlyAfterOneLine) {
  const char* bogus = "no such device, surely";
  if (OpenAlBackend::open(bogus)) GTEST_SKIP() << "this OpenAL opens any name";
  LogCapture log;
  AudioSystem windowed(/*openDevice=*/true, bogus);
  EXPECT_STREQ(windowed.backend().name(), "silent");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].message.find("no audio device"), std::string::npos);
  EXPECT_NE(log.lines()[0].message.find("playing silently"), std::string::npos);
}

}  // namespace
}  // namespace racer
