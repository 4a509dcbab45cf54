/*
 * Converts between WAV files and interleaved float samples, in 16-bit PCM or 32-bit float. Reading
 * checks the file on disk, loads it whole and walks its chunks until the sample data is found; the
 * format fields are validated together after that walk, and only then are samples converted.
 * Writing checks the arguments, builds the complete file image in memory and stores it in one go.
 * The small byte helpers at the top fix the little-endian layout for both directions. Errors are
 * returned as messages that start with the label or path.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace racer {

namespace {

// Shared by parseWav and writeWav, so a rate that can be written is also accepted when read back.
constexpr int kMaxSampleRate = 384000;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// Marks a longer 'fmt ' chunk that carries the real format tag further in; parseWav replaces it
// with that tag.
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. Bytes
// 44 AC (hex) give 0xAC44 = 44100. The caller must make sure the bytes exist.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  // Each byte is widened before the shift; a plain int would overflow when the top byte is 0x80 or
  // more.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Takes exactly four characters, so shorter tags need padding, as in "fmt " with its trailing
// space.
void putTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// Unprintable bytes become '?', which keeps error messages readable. The result also serves as the
// chunk id in parseWav; neither id looked for there contains a '?', so the replacement cannot
// cause a false match.
std::string tagText(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = char(p[i]);
    s += (p[i] >= 0x20 && p[i] < 0x7f) ? c : '?';
  }
  return s;
}

// Raw fields of the 'fmt ' chunk, held unchecked until parseWav has found the samples.
struct Format {
  uint16_t tag = 0;
  int channels = 0;
  int sampleRate = 0;
  int blockAlign = 0;
  int bits = 0;
};

}  // namespace

Result<WavData> parseWav(std::span<const uint8_t> bytes, std::string_view label) {
  const std::string where(label);
  auto fail = [&](const std::string& what) { return Result<WavData>::failure(where + ": " + what); };

  // Twelve bytes hold the RIFF tag, the size and the type. A shorter file that does start with
  // RIFF is reported as truncated rather than as another kind of file.
  if (bytes.size() < 12) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
      return fail("truncated: the file ends inside the RIFF header (" +
                  std::to_string(bytes.size()) + " bytes)");
    return fail(bytes.empty() ? "not a WAV file (the file is empty)"
                              : "not a WAV file (no RIFF header)");
  }
  if (std::memcmp(bytes.data(), "RIFF", 4) != 0) return fail("not a WAV file (no RIFF header)");
  if (std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (RIFF type is '" + tagText(bytes.data() + 8) + "', not 'WAVE')");

  // Some writers leave the RIFF size at 0 or too large (streamed files); the chunks decide.
  const size_t end = bytes.size();
  size_t pos = 12;
  bool haveFormat = false;
  Format fmt;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;

  // A chunk header takes 8 bytes; fewer left over at the end are ignored. The condition also keeps
  // body within the file, so the subtraction for available cannot wrap.
  while (pos + 8 <= end) {
    const uint8_t* chunk = bytes.data() + pos;
    const std::string id = tagText(chunk);
    const size_t size = u32(chunk + 4);
    const size_t body = pos + 8;
    const size_t available = end - body;
    if (id == "fmt ") {
      if (size < 16) return fail("the 'fmt ' chunk is too short (" + std::to_string(size) + " bytes)");
      if (size > available) return fail("truncated: the file ends inside the 'fmt ' chunk");
      const uint8_t* f = bytes.data() + body;
      fmt.tag = u16(f);
      fmt.channels = u16(f + 2);
      // Rates of 2^31 and up turn negative here and are then caught by the range check after the
      // loop.
      fmt.sampleRate = int(u32(f + 4));
      fmt.blockAlign = u16(f + 12);
      fmt.bits = u16(f + 14);
      if (fmt.tag == kFormatExtensible) {
        if (size < 40) return fail("the extensible 'fmt ' chunk is too short");
        // The sub-format starts at byte 24 of the chunk body, which is why the longer minimum size
        // is checked first.
        fmt.tag = u16(f + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (id == "data") {
      // The walk stops at the first 'data' chunk, so a format that came later would not be seen.
      if (!haveFormat) return fail("the 'data' chunk comes before the 'fmt ' chunk");
      if (size > available)
        return fail("truncated: the 'data' chunk declares " + std::to_string(size) +
                    " bytes but only " + std::to_string(available) + " follow");
      // Points into the caller's bytes and is not null even for an empty chunk, so a WAV with no
      // samples parses successfully into an empty result.
      data = bytes.data() + body;
      dataSize = size;
      break;
    }
    if (size > available) break;  // a damaged trailing chunk we do not need
    // With pos 36 and size 5, body is 44 and the next chunk starts at 44 + 5 + 1 = 50.
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }

  if (!haveFormat) return fail("no 'fmt ' chunk");
  if (!data) return fail("no 'data' chunk");
  if (fmt.tag != kFormatPcm && fmt.tag != kFormatFloat)
    return fail("unsupported sample format " + std::to_string(fmt.tag) +
                " (only 16-bit PCM and 32-bit float are read)");
  if (fmt.tag == kFormatPcm && fmt.bits != 16)
    return fail("unsupported PCM sample size: " + std::to_string(fmt.bits) + " bits (expected 16)");
  if (fmt.tag == kFormatFloat && fmt.bits != 32)
    return fail("unsupported float sample size: " + std::to_string(fmt.bits) + " bits (expected 32)");
  if (fmt.channels != 1 && fmt.channels != 2)
    return fail("unsupported channel count " + std::to_string(fmt.channels) + " (expected 1 or 2)");
  if (fmt.sampleRate <= 0 || fmt.sampleRate > kMaxSampleRate)
    return fail("sample rate " + std::to_string(fmt.sampleRate) + " Hz is out of range (1.." +
                std::to_string(kMaxSampleRate) + ")");
  const int bytesPerSample = fmt.bits / 8;
  // 16-bit stereo needs 2 × 2 = 4 bytes per block. Passing this check also guarantees that the
  // divisor in the next one is not zero.
  if (fmt.blockAlign != fmt.channels * bytesPerSample)
    return fail("block size " + std::to_string(fmt.blockAlign) + " does not match " +
                std::to_string(fmt.channels) + " channel(s) of " + std::to_string(fmt.bits) + " bits");
  if (dataSize % size_t(fmt.blockAlign) != 0)
    return fail("the 'data' chunk (" + std::to_string(dataSize) +
                " bytes) is not a whole number of sample frames");

  WavData out;
  out.sampleRate = fmt.sampleRate;
  out.channels = fmt.channels;
  const size_t count = dataSize / size_t(bytesPerSample);
  out.samples.resize(count);
  if (fmt.tag == kFormatPcm) {
    // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while the largest
    // value, 32767, ends just below 1.0.
    for (size_t i = 0; i < count; ++i)
      out.samples[i] = float(int16_t(u16(data + 2 * i))) / 32768.0f;
  } else {
    for (size_t i = 0; i < count; ++i) {
      uint32_t bits = u32(data + 4 * i);
      float v;
      // Copies the bit pattern without reinterpreting a pointer. NaN and infinity are refused, but
      // finite values beyond ±1 are kept as they are.
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v))
        return fail("sample " + std::to_string(i) + " is not a finite number");
      out.samples[i] = v;
    }
  }
  return out;
}

Result<WavData> readWav(const std::filesystem::path& file) {
  // Checked before opening: a FIFO or a device would block the read, a huge file exhaust memory.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return Result<WavData>::failure(file.string() + ": cannot open");
  if (!std::filesystem::is_regular_file(status))
    return Result<WavData>::failure(file.string() + ": is not a regular file");
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxWavFileBytes)
    return Result<WavData>::failure(file.string() + ": the file is " + std::to_string(size >> 20) +
                                    " MB; sound files may be at most " +
                                    std::to_string(kMaxWavFileBytes >> 20) + " MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result<WavData>::failure(file.string() + ": cannot open");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reached after the stream has been drained; without it a failed read would go to the parser as
  // a shorter file.
  if (in.bad()) return Result<WavData>::failure(file.string() + ": read error");
  return parseWav(bytes, file.string());
}

// Builds the 44-byte header followed by the samples. It does not check channels or rate; writeWav
// does so before calling. Both sample sizes are even, so the data needs no padding byte.
std::vector<uint8_t> encodeWav(std::span<const float> samples, int sampleRate, int channels,
                               WavEncoding encoding) {
  const bool isFloat = encoding == WavEncoding::Float32;
  const uint16_t bytesPerSample = isFloat ? 4 : 2;
  const uint32_t dataBytes = uint32_t(samples.size() * bytesPerSample);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 4 for WAVE, 24 for the 'fmt ' chunk and 8
  // for the data header make 36. For 100 stereo frames of 16 bits, dataBytes is 400, this field
  // 436 and the file 444 bytes.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, isFloat ? kFormatFloat : kFormatPcm);
  put16(out, uint16_t(channels));
  put32(out, uint32_t(sampleRate));
  // Bytes per second, for example 48000 × 2 × 2 = 192000 for 16-bit stereo; the block size written
  // next is 4.
  put32(out, uint32_t(sampleRate) * uint32_t(channels) * bytesPerSample);
  put16(out, uint16_t(channels * bytesPerSample));
  put16(out, uint16_t(bytesPerSample * 8));
  putTag(out, "data");
  put32(out, dataBytes);
  for (float s : samples) {
    // NaN and infinity become silence, which also keeps float files acceptable to parseWav.
    // Clamping applies to both encodings.
    float v = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    if (isFloat) {
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      put32(out, bits);
    } else {
      // Scaling by 32767 keeps +1.0 within int16_t; -1.0 becomes -32767.
      put16(out, uint16_t(int16_t(std::lround(v * 32767.0f))));
    }
  }
  return out;
}

Status writeWav(const std::filesystem::path& file, std::span<const float> samples, int sampleRate,
                int channels, WavEncoding encoding) {
  // The arguments are checked before the file is opened, since opening truncates it: a refused
  // call leaves an existing file as it was. This test also keeps zero out of the modulo below.
  if (channels != 1 && channels != 2)
    return Status::error(file.string() + ": channel count " + std::to_string(channels) +
                         " is not 1 or 2");
  if (sampleRate <= 0 || sampleRate > kMaxSampleRate)
    return Status::error(file.string() + ": sample rate " + std::to_string(sampleRate) +
                         " Hz is out of range");
  if (samples.size() % size_t(channels) != 0)
    return Status::error(file.string() + ": " + std::to_string(samples.size()) +
                         " samples are not a whole number of frames");
  std::vector<uint8_t> bytes = encodeWav(samples, sampleRate, channels, encoding);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return Status::error(file.string() + ": cannot create");
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes what is still buffered, so the stream is tested afterwards to catch a write
  // that fails only at that point, such as on a full disk.
  out.close();
  if (!out) return Status::error(file.string() + ": write error");
  return Status::ok();
}

}  // namespace racer
