/*
 * Compresses interleaved float samples into an Ogg Vorbis image in memory, then optionally writes
 * that image to disk. Samples go in chunks into libvorbis's analysis buffer; the drain step pulls
 * finished blocks out as packets, groups them into Ogg pages and appends the pages to the byte
 * vector. One Encoder object owns the library state throughout, so every return path releases it.
 */
#include "ogg_vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace racer::synth {

namespace {

// libvorbis's encoder state, released in reverse order whatever happens.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // These two record how far setup got. When vorbis_encode_init_vbr fails, only info and comment
  // are initialised, and the destructor must not clear the rest.
  bool analysing = false;
  bool streaming = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (streaming) ogg_stream_clear(&stream);
    if (analysing) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  // The library structs hold raw pointers, and dsp also points at info, so a copy would free the
  // same memory twice.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

// A page only points into the stream's own buffers, which later stream calls reuse, so its bytes
// are copied at once.
void append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

Result<std::vector<uint8_t>> encodeOggVorbis(std::span<const float> samples, int sampleRate, int channels,
                                             const OggVorbisSettings& settings) {
  using R = Result<std::vector<uint8_t>>;
  if (channels != 1 && channels != 2) return R::failure("Ogg Vorbis: channels must be 1 or 2");
  if (sampleRate < 8000 || sampleRate > 192000)
    return R::failure("Ogg Vorbis: sample rate must be 8000 to 192000 Hz");
  // Relies on the channel check above to rule out a zero divisor. Five samples in stereo leave a
  // remainder of 1 and are refused.
  if (samples.size() % size_t(channels) != 0) return R::failure("Ogg Vorbis: not a whole number of frames");
  if (samples.empty()) return R::failure("Ogg Vorbis: no samples");
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, channels, sampleRate, std::clamp(settings.quality, -0.1f, 1.0f)) != 0)
    return R::failure("Ogg Vorbis: the encoder takes no such rate, channel count and quality");
  vorbis_comment_add_tag(&e.comment, "ENCODER", "racer make_sounds");
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  e.analysing = true;
  ogg_stream_init(&e.stream, int(settings.serial));
  e.streaming = true;

  std::vector<uint8_t> out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  ogg_page page;
  // The headers stand on pages of their own, as decoders expect.
  while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);

  // Runs after each chunk until libvorbis wants more input. pageout yields only pages that are
  // full enough, so packets may stay queued in the stream between calls.
  const auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) != 0) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page) != 0) append(out, page);
      }
    }
  };
  const size_t frames = samples.size() / size_t(channels);
  constexpr size_t kChunk = 1024;
  // 2500 frames go in as 1024, 1024 and 452.
  for (size_t at = 0; at < frames; at += kChunk) {
    const size_t n = std::min(kChunk, frames - at);
    float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
    for (int c = 0; c < channels; ++c)
      for (size_t i = 0; i < n; ++i)
        buffer[c][i] = std::clamp(samples[(at + i) * size_t(channels) + size_t(c)], -1.0f, 1.0f);
    vorbis_analysis_wrote(&e.dsp, int(n));
    drain();
  }
  vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
  // Collects the blocks held back until the end was known; the flush after it forces out the last,
  // partly filled page.
  drain();
  while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);
  return out;
}

Status writeOggVorbis(const std::filesystem::path& file, std::span<const float> samples, int sampleRate,
                      int channels, const OggVorbisSettings& settings) {
  auto bytes = encodeOggVorbis(samples, sampleRate, channels, settings);
  // Returns before the file is opened, so a failed encode leaves an existing file untouched.
  if (!bytes) return Status::error(file.string() + ": " + bytes.message());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
  if (!out) return Status::error(file.string() + ": cannot write");
  return Status::ok();
}

}  // namespace racer::synth
