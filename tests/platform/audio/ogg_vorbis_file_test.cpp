#include "platform/audio/ogg_vorbis_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "ogg_vorbis_writer.h"
#include "platform/assets/asset_database.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/wav_file.h"

namespace racer {
namespace {

using testing::TempDir;

std::vector<float> tones(int rate, int channels, size_t frames) {
  std::vector<float> s(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * size_t(channels) + size_t(c)] =
          0.5f * float(std::sin(2.0 * M_PI * (440.0 * (c + 1)) * double(i) / rate));
  return s;
}

std::vector<uint8_t> encoded(const std::vector<float>& samples, int rate, int channels) {
  auto bytes = synth::encodeOggVorbis(samples, rate, channels);
  EXPECT_TRUE(bytes) << bytes.message();
  return bytes ? bytes.value() : std::vector<uint8_t>{};
}

// Ogg's page checksum (CRC-32, polynomial 0x04c11db7, MSB first) over a page whose checksum
// field reads 0, written into the field.
void resealPage(std::vector<uint8_t>& file, size_t page) {
  const size_t segments = file[page + 26];
  size_t length = 27 + segments;
  for (size_t i = 0; i < segments; ++i) length += file[page + 27 + i];
  std::memset(&file[page + 22], 0, 4);
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= uint32_t(file[page + i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) file[page + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
}

double snrDb(const std::vector<float>& a, const std::vector<float>& b) {
  double signal = 0.0, noise = 0.0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    signal += double(a[i]) * a[i];
    noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  return 10.0 * std::log10(signal / noise);
}

// Vorbis keeps the exact length (the last page's position trims the final block), the rate
// and the channels, and a steady tone comes back close to what went in.
TEST(OggVorbisFile, DecodesWhatWasEncodedToTheSample) {
  const struct {
    int rate, channels;
    size_t frames;
  } cases[] = {{22050, 1, 5512}, {44100, 2, 44100}, {8000, 1, 100}, {48000, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
                 std::to_string(c.frames) + " frames");
    const std::vector<float> in = tones(c.rate, c.channels, c.frames);
    auto out = parseOggVorbis(encoded(in, c.rate, c.channels), "tone.ogg");
    ASSERT_TRUE(out) << out.message();
    EXPECT_EQ(out->sampleRate, c.rate);
    EXPECT_EQ(out->channels, c.channels);
    ASSERT_EQ(out->samples.size(), in.size());
    if (c.frames >= 5000) EXPECT_GT(snrDb(in, out->samples), 25.0);
  }
}

TEST(OggVorbisFile, BrokenFilesAreRefusedWithTheReason) {
  const std::vector<uint8_t> good = encoded(tones(22050, 1, 22050), 22050, 1);
  ASSERT_GT(good.size(), 200u);
  // The last page's granule position is the stream's length: claim an hour of sound.
  std::vector<uint8_t> endless = good;
  size_t last = 0;
  for (size_t i = 0; i + 4 <= endless.size(); ++i)
    if (std::memcmp(&endless[i], "OggS", 4) == 0) last = i;
  const uint64_t hour = 3600ull * 22050;
  std::memcpy(&endless[last + 6], &hour, sizeof hour);
  resealPage(endless, last);
  const std::vector<uint8_t> wav = encodeWav(tones(8000, 1, 10), 8000, 1);
  std::vector<uint8_t> garbage(good.begin(), good.begin() + 4);
  garbage.resize(600, 0x5a);

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "not an Ogg Vorbis file (no Ogg header)"},
      {"a WAV file", wav, "not an Ogg Vorbis file (no Ogg header)"},
      {"an Ogg header and then noise", garbage, "not a readable Ogg Vorbis file"},
      {"cut inside the codec headers", std::vector<uint8_t>(good.begin(), good.begin() + 60),
       "not a readable Ogg Vorbis file"},
      {"a length of an hour", endless, "claims to last 3600 s; sounds may last at most 600 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = parseOggVorbis(c.bytes, "sounds/bad.ogg");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message().rfind("sounds/bad.ogg: ", 0), 0u) << r.message();
    EXPECT_NE(r.message().find(c.message), std::string::npos) << r.message();
  }
  // A file cut short in the sound is a shorter sound or a named fault, never more sound.
  for (size_t keep : {good.size() / 2, good.size() - 1}) {
    auto r = parseOggVorbis(std::vector<uint8_t>(good.begin(), good.begin() + long(keep)), "cut.ogg");
    if (r) EXPECT_LE(r->samples.size(), 22050u);
    else EXPECT_EQ(r.message().rfind("cut.ogg: ", 0), 0u) << r.message();
  }
}

// The game's sounds are Ogg Vorbis; a WAV file of the same name is read only where there is
// no .ogg, and a missing sound names both files it looked for.
TEST(AudioClipLoader, PrefersOggVorbisAndFallsBackToWav) {
  TempDir dir;
  const auto sounds = dir.path() / "sounds";
  std::filesystem::create_directories(sounds);
  ASSERT_TRUE(synth::writeOggVorbis(sounds / "both.ogg", tones(22050, 1, 2205), 22050, 1));
  ASSERT_TRUE(writeWav(sounds / "both.wav", std::vector<float>(100, 0.25f), 8000, 1));
  ASSERT_TRUE(writeWav(sounds / "only_wav.wav", std::vector<float>(100, 0.25f), 8000, 1));
  std::ofstream(sounds / "damaged.ogg") << "OggS but nothing more";

  AssetDatabase::registerLoader<AudioClip>(&AudioClip::load);
  AssetDatabase db(dir.path());
  auto both = db.load<AudioClip>("both");
  ASSERT_TRUE(both) << both.message();
  EXPECT_EQ(both.value()->sampleRate(), 22050);
  EXPECT_EQ(both.value()->frameCount(), 2205u);
  auto wav = db.load<AudioClip>("only_wav");
  ASSERT_TRUE(wav) << wav.message();
  EXPECT_EQ(wav.value()->sampleRate(), 8000);

  auto damaged = db.load<AudioClip>("damaged");
  ASSERT_FALSE(damaged);
  EXPECT_NE(damaged.message().find("damaged.ogg: not a readable Ogg Vorbis file"), std::string::npos)
      << damaged.message();
  auto missing = db.load<AudioClip>("nothing");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message().find("nothing.ogg"), std::string::npos) << missing.message();
  EXPECT_NE(missing.message().find("nothing.wav"), std::string::npos) << missing.message();
}

}  // namespace
}  // namespace racer
