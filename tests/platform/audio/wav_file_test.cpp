/*
 * Checks the WAV writer and parser against each other, the parser against files assembled byte by
 * byte, and the clip loader that sits on top. The builders nest: the integer and tag helpers fill
 * chunk bodies, `chunk` adds id, size and padding, and `riff` wraps the finished chunks in the
 * file header. Hand-made bytes go straight to `parseWav` along with a name for its error messages,
 * while the round-trip and loader tests use real files in a temporary folder.
 */
#include "platform/audio/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "audio_test_support.h"
#include "platform/assets/asset_database.h"

namespace racer {
namespace {

using testing::TempDir;

// Little builders for hand-made files.
void put16(std::vector<uint8_t>& b, uint16_t v) {
  // WAV numbers are little-endian: the low byte goes first, so 0x1234 is stored as 34 12 on a host
  // of either byte order.
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void tag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}
// The declared size leaves out the pad byte that keeps chunks on even offsets: a 5-byte body
// declares 5 but takes up 6 after its 8-byte header.
void chunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
  tag(b, id);
  put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}
// Gives the 16-byte base format body. A negative `blockAlign` means derive it, e.g. 2 channels at
// 16 bits make 4. Pass it explicitly to declare a wrong size, or for 4-bit mono, where the
// division would give 0.
std::vector<uint8_t> fmtBody(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                             int blockAlign = -1) {
  std::vector<uint8_t> f;
  put16(f, format);
  put16(f, channels);
  put32(f, rate);
  const uint16_t align = blockAlign >= 0 ? uint16_t(blockAlign) : uint16_t(channels * bits / 8);
  put32(f, rate * align);
  put16(f, align);
  put16(f, bits);
  return f;
}
std::vector<uint8_t> riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> b;
  tag(b, "RIFF");
  // The RIFF size covers everything after itself: the 4 bytes of "WAVE" plus the chunks, but not
  // the first 8 bytes of the file.
  put32(b, uint32_t(4 + chunks.size()));
  tag(b, "WAVE");
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}
std::vector<uint8_t> pcm16(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> d;
  // The cast keeps the two's complement bits, so -32768 becomes 0x8000 and is stored as 00 80.
  for (int16_t v : values) put16(d, uint16_t(v));
  return d;
}

TEST(WavFile, WrittenFilesReadBackInEveryEncoding) {
  // Six values divide evenly by one and by two channels, so the same data serves as 6 mono or 3
  // stereo frames.
  const std::vector<float> stereo = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
  struct Case {
    WavEncoding encoding;
    int channels;
    int rate;
    // Largest error allowed per sample: about two 16-bit steps for Pcm16, and none for Float32,
    // which must come back exactly.
    float tolerance;
  } cases[] = {
      {WavEncoding::Pcm16, 1, 22050, 1.0f / 16000},
      {WavEncoding::Pcm16, 2, 44100, 1.0f / 16000},
      {WavEncoding::Float32, 2, 48000, 0.0f},
      {WavEncoding::Float32, 1, 8000, 0.0f},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.rate) + " Hz");
    auto file = dir.path() / "clip.wav";
    ASSERT_TRUE(writeWav(file, stereo, c.rate, c.channels, c.encoding));
    auto r = readWav(file);
    ASSERT_TRUE(r) << r.message();
    EXPECT_EQ(r->sampleRate, c.rate);
    EXPECT_EQ(r->channels, c.channels);
    ASSERT_EQ(r->samples.size(), stereo.size());
    for (size_t i = 0; i < stereo.size(); ++i) EXPECT_NEAR(r->samples[i], stereo[i], c.tolerance);
  }
}

TEST(WavFile, WritingClampsAndRefusesBadShapes) {
  TempDir dir;
  auto file = dir.path() / "loud.wav";
  const std::vector<float> loud = {3.0f, -3.0f};
  ASSERT_TRUE(writeWav(file, loud, 1000, 1));
  auto r = readWav(file);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->samples[0], 1.0f, 1e-3f);
  EXPECT_NEAR(r->samples[1], -1.0f, 1e-3f);

  // Three samples cannot fill whole stereo frames. With 3 channels they do make one whole frame,
  // so that refusal is about the channel count itself.
  const std::vector<float> three = {0, 0, 0};
  Status s = writeWav(file, three, 1000, 2);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("loud.wav"), std::string::npos) << s.message();
  EXPECT_FALSE(writeWav(file, three, 1000, 3));
  EXPECT_FALSE(writeWav(file, three, 0, 1));
  // The writer does not create missing folders; it reports failure instead.
  EXPECT_FALSE(writeWav(dir.path() / "no-such-dir" / "x.wav", three, 1000, 1));
}

TEST(WavFile, ReadsFilesOtherWritersMake) {
  // Unknown chunks before and after the format, an odd-sized chunk with its pad byte, and a
  // RIFF size that is wrong (streaming writers leave it at 0).
  std::vector<uint8_t> chunks;
  // Five bytes force a pad byte. A reader that skipped only the declared 5 would look for the next
  // chunk id one byte too early and miss the format.
  chunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});
  chunk(chunks, "fmt ", fmtBody(1, 2, 11025, 16));
  chunk(chunks, "fact", {1, 0, 0, 0});
  chunk(chunks, "data", pcm16({16384, -16384, 32767, -32768}));
  auto bytes = riff(chunks);
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0;
  auto r = parseWav(bytes, "other.wav");
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->channels, 2);
  EXPECT_EQ(r->sampleRate, 11025);
  ASSERT_EQ(r->samples.size(), 4u);
  // 16-bit samples are divided by 32768: 16384 gives 0.5 and -32768 gives exactly -1.
  EXPECT_FLOAT_EQ(r->samples[0], 0.5f);
  EXPECT_FLOAT_EQ(r->samples[1], -0.5f);
  EXPECT_FLOAT_EQ(r->samples[3], -1.0f);

  // WAVE_FORMAT_EXTENSIBLE with a float sub-format.
  std::vector<uint8_t> ext = fmtBody(0xFFFE, 1, 8000, 32);
  // Counts the bytes that follow this field: 2 for valid bits, 4 for the mask and 16 for the GUID.
  put16(ext, 22);            // extension size
  put16(ext, 32);            // valid bits
  put32(ext, 4);             // channel mask
  put16(ext, 3);             // sub-format: IEEE float ...
  ext.resize(ext.size() + 14, 0);  // ... rest of the GUID
  std::vector<uint8_t> data;
  float half = 0.5f;
  uint32_t bits;
  // Copying the bits and storing them through `put32` fixes the byte order in the file whatever
  // the host uses.
  std::memcpy(&bits, &half, 4);
  put32(data, bits);
  std::vector<uint8_t> c2;
  chunk(c2, "fmt ", ext);
  chunk(c2, "data", data);
  auto r2 = parseWav(riff(c2), "extensible.wav");
  ASSERT_TRUE(r2) << r2.message();
  EXPECT_FLOAT_EQ(r2->samples.at(0), 0.5f);
}

TEST(WavFile, BrokenFilesAreRefusedWithTheReason) {
  // 52 bytes in all: a 12-byte header, 24 for the format chunk and 16 for the data chunk. The
  // damaged variants below are copies of it.
  auto good = [] {
    std::vector<uint8_t> c;
    chunk(c, "fmt ", fmtBody(1, 1, 8000, 16));
    chunk(c, "data", pcm16({1, 2, 3, 4}));
    return riff(c);
  }();
  // The default data is 4 bytes, which is not a whole frame for every format. Cases with wider
  // frames pass their own, such as 12 bytes for six 16-bit channels, so that the fault under test
  // is the one reported.
  auto withFmt = [](std::vector<uint8_t> fmt, std::vector<uint8_t> data = pcm16({0, 0})) {
    std::vector<uint8_t> c;
    chunk(c, "fmt ", fmt);
    chunk(c, "data", data);
    return riff(c);
  };
  std::vector<uint8_t> nanData;
  // The bit pattern of a 32-bit float NaN.
  put32(nanData, 0x7FC00000u);
  std::vector<uint8_t> dataFirst;
  chunk(dataFirst, "data", pcm16({0}));
  chunk(dataFirst, "fmt ", fmtBody(1, 1, 8000, 16));
  std::vector<uint8_t> noData;
  chunk(noData, "fmt ", fmtBody(1, 1, 8000, 16));
  std::vector<uint8_t> noFmt;
  // There is no data chunk here either, so the expected message also fixes that the absent format
  // is reported first.
  chunk(noFmt, "LIST", {1, 2});
  std::vector<uint8_t> riffx = good;
  riffx[3] = 'X';
  std::vector<uint8_t> avi = good;
  for (size_t i = 0; i < 4; ++i) avi.at(8 + i) = uint8_t("AVI "[i]);
  std::vector<uint8_t> cut = good;
  // Takes 3 of the 8 data bytes away and leaves the declared size alone, hence "only 5 follow".
  cut.resize(cut.size() - 3);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // A part of the expected error, searched for anywhere in the message, so the wording around it
    // may change.
    const char* message;
  } cases[] = {
      {"empty", {}, "not a WAV file (the file is empty)"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "no RIFF header"},
      {"big-endian RIFX", riffx, "no RIFF header"},
      {"RIFF of another type", avi, "RIFF type is 'AVI ', not 'WAVE'"},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 8), "ends inside the RIFF header"},
      {"cut in the data", cut, "the 'data' chunk declares 8 bytes but only 5 follow"},
      {"no fmt chunk", riff(noFmt), "no 'fmt ' chunk"},
      {"no data chunk", riff(noData), "no 'data' chunk"},
      {"data before fmt", riff(dataFirst), "the 'data' chunk comes before the 'fmt ' chunk"},
      {"short fmt", withFmt({1, 0, 1, 0}), "the 'fmt ' chunk is too short (4 bytes)"},
      {"ADPCM", withFmt(fmtBody(2, 1, 8000, 4, 1)), "unsupported sample format 2"},
      {"8-bit PCM", withFmt(fmtBody(1, 1, 8000, 8)), "8 bits (expected 16)"},
      {"24-bit PCM", withFmt(fmtBody(1, 1, 8000, 24), {0, 0, 0}), "24 bits (expected 16)"},
      {"64-bit float", withFmt(fmtBody(3, 1, 8000, 64), std::vector<uint8_t>(8)), "64 bits (expected 32)"},
      {"six channels", withFmt(fmtBody(1, 6, 8000, 16), std::vector<uint8_t>(12)), "channel count 6"},
      {"rate 0", withFmt(fmtBody(1, 1, 0, 16)), "sample rate 0 Hz is out of range"},
      {"wrong block size", withFmt(fmtBody(1, 2, 8000, 16, 2)), "block size 2 does not match"},
      {"half a frame", withFmt(fmtBody(1, 2, 8000, 16), pcm16({1, 2, 3})), "not a whole number of sample frames"},
      {"NaN sample", withFmt(fmtBody(3, 1, 8000, 32), nanData), "sample 0 is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = parseWav(c.bytes, "sounds/bad.wav");
    ASSERT_FALSE(r);
    // `rfind` with position 0 can match only at the start, so the message has to begin with the
    // file name.
    EXPECT_EQ(r.message().rfind("sounds/bad.wav: ", 0), 0u) << r.message();
    EXPECT_NE(r.message().find(c.message), std::string::npos) << r.message();
  }
}

TEST(AudioClipLoader, LoadsByNameAndNamesTheFileOnErrors) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "sounds" / "engine");
  const std::vector<float> samples(300, 0.25f);
  ASSERT_TRUE(writeWav(dir.path() / "sounds" / "engine" / "idle.wav", samples, 100, 2));
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // loader reads it.
  std::ofstream(dir.path() / "sounds" / "broken.wav") << "not a sound";

  // The loader is registered on the class, not on one database, and has to be in place before the
  // first load.
  AssetDatabase::registerLoader<AudioClip>(&AudioClip::load);
  AssetDatabase db(dir.path());
  auto clip = db.load<AudioClip>("engine/idle");
  ASSERT_TRUE(clip) << clip.message();
  EXPECT_EQ(clip.value()->channels(), 2);
  // 300 samples over 2 channels are 150 frames, which last 1.5 s at 100 Hz.
  EXPECT_EQ(clip.value()->frameCount(), 150u);
  EXPECT_DOUBLE_EQ(clip.value()->length(), 1.5);
  EXPECT_EQ(clip.value()->assetName(), "engine/idle");

  auto broken = db.load<AudioClip>("broken");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.message().find("broken.wav: not a WAV file"), std::string::npos) << broken.message();
  auto missing = db.load<AudioClip>("nothing");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.message().find("nothing.wav"), std::string::npos) << missing.message();
  EXPECT_FALSE(db.load<AudioClip>("../escape"));
}

}  // namespace
}  // namespace racer
