#pragma once
// Reading Ogg Vorbis files (the game ships its sounds compressed), decoded with stb_vorbis into
// the same interleaved float samples as a WAV file: mono or stereo, 8 to 192 kHz.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/audio/wav_file.h"
#include "platform/core/result.h"

namespace racer {

/// Compressed files larger than this are refused before they are read (bytes).
constexpr uintmax_t kMaxOggFileBytes = 16u << 20;
/// Longest sound decoded (s): a small file cannot claim to hold hours of sound.
constexpr double kMaxOggSeconds = 600.0;

/// Decodes a whole Ogg Vorbis stream held in memory. `label` (usually the file path) starts
/// every error message: "<label>: not an Ogg Vorbis file".
Result<WavData> parseOggVorbis(std::span<const uint8_t> bytes, std::string_view label);
/// Reads and decodes `file`: a regular file of at most kMaxOggFileBytes.
Result<WavData> readOggVorbis(const std::filesystem::path& file);

}  // namespace racer
