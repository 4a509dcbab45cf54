#pragma once
// Reading and writing RIFF/WAVE files: 16-bit PCM or 32-bit float, mono or stereo.
// The content tools write clips with writeWav; the engine reads them with readWav.
// Samples are interleaved floats in [-1, 1] in both directions.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace racer {

/// Sample encoding of a written file.
enum class WavEncoding { Pcm16, Float32 };

struct WavData {
  std::vector<float> samples;  ///< interleaved, [-1, 1]
  int sampleRate = 0;          ///< frames per second (Hz)
  int channels = 0;            ///< 1 or 2
};

/// Decodes a whole WAV file held in memory. `label` (usually the file path) starts every
/// error message: "<label>: not a WAV file (no RIFF header)".
Result<WavData> parseWav(std::span<const uint8_t> bytes, std::string_view label);
/// Sound files larger than this are refused before they are read (bytes): 64 MB holds over six
/// minutes of stereo 16-bit sound at 44.1 kHz, far more than any clip of the game.
constexpr uintmax_t kMaxWavFileBytes = 64u << 20;

/// Reads and decodes `file`: a regular file of at most kMaxWavFileBytes.
Result<WavData> readWav(const std::filesystem::path& file);

/// Encodes interleaved samples (clamped to [-1, 1]) as a WAV file image.
std::vector<uint8_t> encodeWav(std::span<const float> samples, int sampleRate, int channels,
                               WavEncoding encoding = WavEncoding::Pcm16);
/// Writes a WAV file (sampleRate 1..384000 Hz, channels 1 or 2, samples a whole number of
/// frames). Errors name the file.
Status writeWav(const std::filesystem::path& file, std::span<const float> samples, int sampleRate,
                int channels, WavEncoding encoding = WavEncoding::Pcm16);

}  // namespace racer
