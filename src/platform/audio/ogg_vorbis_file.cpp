/*
 * Turns a compressed Ogg Vorbis sound into interleaved float samples, either from a file or from
 * bytes already in memory. The file path is checked for kind and size, read whole into memory and
 * then passed to the in-memory decoder, which also does the final validation. Decoding runs in
 * order: signature, stream header, declared length, then chunks until the decoder yields no more.
 * Failures come back as a Result whose message starts with the label or path, so partly decoded
 * audio is not handed out.
 */
#include "platform/audio/ogg_vorbis_file.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The implementation is in Debian's libstb (desktop) or in the browser build's stb file.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace racer {

namespace {

// Lets unique_ptr close the decoder on each early return of parseOggVorbis; unique_ptr does not
// call it for a null handle.
struct Closer {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// Gives the text that goes in brackets in parseOggVorbis's messages; a code without a case is
// shown as its number.
std::string reason(int error) {
  switch (error) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_unexpected_eof: return "the file ends early";
    case VORBIS_invalid_setup: return "damaged codec setup";
    case VORBIS_invalid_stream: return "damaged stream";
    case VORBIS_missing_capture_pattern: return "no Ogg page where one should start";
    case VORBIS_invalid_stream_structure_version: return "unknown Ogg version";
    case VORBIS_continued_packet_flag_invalid: return "damaged Ogg page";
    case VORBIS_incorrect_stream_serial_number: return "pages of another stream";
    case VORBIS_invalid_first_page: return "the first page is not a Vorbis header";
    case VORBIS_bad_packet_type: return "damaged packet";
    case VORBIS_cant_find_last_page: return "no last page";
    case VORBIS_seek_failed: return "cannot find the end";
    case VORBIS_ogg_skeleton_not_supported: return "an Ogg skeleton stream";
    default: return "error " + std::to_string(error);
  }
}

}  // namespace

Result<WavData> parseOggVorbis(std::span<const uint8_t> bytes, std::string_view label) {
  using R = Result<WavData>;
  const std::string name(label);
  // The size test comes first because the comparison reads four bytes.
  if (bytes.size() < 4 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "OggS")
    return R::failure(name + ": not an Ogg Vorbis file (no Ogg header)");
  // The decoder takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > size_t(std::numeric_limits<int>::max()))
    return R::failure(name + ": the file is too large");
  int error = 0;
  std::unique_ptr<stb_vorbis, Closer> v(
      stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, nullptr));
  if (!v) return R::failure(name + ": not a readable Ogg Vorbis file (" + reason(error) + ")");
  const stb_vorbis_info info = stb_vorbis_get_info(v.get());
  if (info.channels != 1 && info.channels != 2)
    return R::failure(name + ": " + std::to_string(info.channels) +
                      " channels; sounds must be mono or stereo");
  // Passing this range also makes the later division by the rate and its cast to int well defined.
  if (info.sample_rate < 8000 || info.sample_rate > 192000)
    return R::failure(name + ": sample rate " + std::to_string(info.sample_rate) +
                      " Hz; sounds must be 8000 to 192000 Hz");
  // At 48000 Hz the limit is 600 × 48000 = 28,800,000 frames; a stream declaring 28,848,000 is
  // refused as 601 s.
  const auto maxFrames = size_t(kMaxOggSeconds * info.sample_rate);
  // This is only what the stream claims. It serves to refuse early and to size the reserve; the
  // loop below counts what is really decoded.
  const unsigned declared = stb_vorbis_stream_length_in_samples(v.get());
  if (declared > maxFrames)
    return R::failure(name + ": the sound claims to last " + std::to_string(declared / info.sample_rate) +
                      " s; sounds may last at most " + std::to_string(int(kMaxOggSeconds)) + " s");

  WavData out;
  out.channels = info.channels;
  out.sampleRate = int(info.sample_rate);
  out.samples.reserve(size_t(declared) * size_t(info.channels));
  // Room for 4096 frames per call: 4096 floats for mono, 8192 for stereo.
  std::vector<float> chunk(4096 * size_t(info.channels));
  for (;;) {
    // The call is given the buffer size in floats but returns frames per channel, hence the
    // multiplication by the channel count when copying.
    const int frames = stb_vorbis_get_samples_float_interleaved(v.get(), info.channels, chunk.data(),
                                                                int(chunk.size()));
    if (frames <= 0) break;
    out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + frames * info.channels);
    // Checked after each chunk, so a stream that declares too little overshoots the limit by at
    // most one chunk before it is refused.
    if (out.samples.size() / size_t(info.channels) > maxFrames)
      return R::failure(name + ": the sound lasts more than " + std::to_string(int(kMaxOggSeconds)) + " s");
  }
  // The loop ends the same way at the end of the sound and on damage; only the decoder's error
  // tells them apart. Tested before the empty check so that damage is reported as such.
  if (const int e = stb_vorbis_get_error(v.get()); e != VORBIS__no_error && e != VORBIS_need_more_data)
    return R::failure(name + ": damaged after " + std::to_string(out.samples.size() / size_t(info.channels)) +
                      " samples (" + reason(e) + ")");
  if (out.samples.empty()) return R::failure(name + ": the sound holds no samples");
  return out;
}

Result<WavData> readOggVorbis(const std::filesystem::path& file) {
  using R = Result<WavData>;
  // Checked before opening: a FIFO or a device would block the read, a huge file exhaust memory.
  std::error_code ec;
  // status follows symbolic links, so a link to a regular file is accepted.
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return R::failure(file.string() + ": cannot open");
  if (!std::filesystem::is_regular_file(status)) return R::failure(file.string() + ": is not a regular file");
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxOggFileBytes)
    return R::failure(file.string() + ": the file is " + std::to_string(size >> 20) +
                      " MB; compressed sounds may be at most " + std::to_string(kMaxOggFileBytes >> 20) + " MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) return R::failure(file.string() + ": cannot open");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseOggVorbis(bytes, file.string());
}

}  // namespace racer
