#pragma once
// Ogg Vorbis encoding for the content tools (Debian's libvorbisenc): the game ships its sounds
// compressed. The same samples and settings give the same bytes on every run.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/core/result.h"

namespace racer::synth {

struct OggVorbisSettings {
  float quality = 0.4f;  ///< variable-bit-rate quality, -0.1 .. 1 (oggenc's -q divided by 10)
  uint32_t serial = 1;   ///< the stream's serial number (fixed, for the same bytes every run)
};

/// Encodes interleaved samples (clamped to [-1, 1]; sampleRate 8000..192000 Hz, channels 1
/// or 2, a whole number of frames) as an Ogg Vorbis file image; a failure names the fault.
Result<std::vector<uint8_t>> encodeOggVorbis(std::span<const float> samples, int sampleRate, int channels,
                                             const OggVorbisSettings& settings = {});
/// Encodes and writes `file`. Errors name the file.
Status writeOggVorbis(const std::filesystem::path& file, std::span<const float> samples, int sampleRate,
                      int channels, const OggVorbisSettings& settings = {});

}  // namespace racer::synth
