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
// in a WAV file. It runs in real time, so this test sleeps through the frames it plays.
TEST_F(AudioDeviceTest, APlayedClipComesOutOfTheDevice) {
  testing::TempDir dir;
  const auto out = dir.path() / "device.wav";
  const auto conf = dir.path() / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                         "frequency=44100\n[wave]\nfile=" << out.string() << "\n";
  ::setenv("ALSOFT_CONF", conf.c_str(), 1);
  auto device = OpenAlBackend::open();
  ::unsetenv("ALSOFT_CONF");
  if (!device) GTEST_SKIP() << "no OpenAL device: " << device.message();
  audio.setBackend(std::move(device.value()));
  ASSERT_STREQ(audio.backend().name(), "openal");

  synth::ToneSettings tone;
  tone.frequency = 440.0f;
  tone.seconds = 0.5f;
  tone.amplitude = 0.8f;
  tone.sampleRate = 22050;
  AudioClip* clip = engine.assets().add(
      "tone", AudioClip::fromSamples(synth::ToneSynth::render(tone), tone.sampleRate, 1));
  AudioSource& s = makeSource(clip, true);
  s.spatialBlend = 0.0f;
  for (int i = 0; i < 40 && s.isPlaying(); ++i) {
    engine.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  audio.setBackend(nullptr);  // closes the device; the writer finishes the file

  if (!std::filesystem::exists(out)) GTEST_SKIP() << "the wave writer produced no file";
  auto wav = readWav(out);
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
