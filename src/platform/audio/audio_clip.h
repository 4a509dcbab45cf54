#pragma once
// AudioClip: a decoded sound, loaded by name from assets/sounds/<name>.ogg (Ogg Vorbis, how
// the game ships its sounds) or, where there is none, <name>.wav (16-bit PCM or 32-bit float),
// mono or stereo, and shared for the whole process.
// Samples are kept as interleaved floats in [-1, 1].
#include <memory>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/core/result.h"

namespace racer {

class AssetDatabase;

class AudioClip : public Asset {
 public:
  /// A clip made in code (tests, generated sounds). `interleaved` holds channels × frames
  /// samples; sampleRate > 0 (Hz); channels 1 or 2.
  static std::unique_ptr<AudioClip> fromSamples(std::vector<float> interleaved, int sampleRate,
                                                int channels = 1);
  /// The AssetDatabase loader: assets/sounds/<name>.ogg, else <name>.wav. Errors name the file
  /// and the fault.
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  /// Number of sample frames (one sample per channel each).
  size_t frameCount() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
  /// Duration in seconds.
  double length() const { return sampleRate_ > 0 ? double(frameCount()) / sampleRate_ : 0.0; }
  /// Interleaved samples, [-1, 1].
  const std::vector<float>& samples() const { return samples_; }
  /// One sample; frames past the end read as 0.
  float sample(size_t frame, int channel) const {
    size_t i = frame * size_t(channels_) + size_t(channel);
    return i < samples_.size() ? samples_[i] : 0.0f;
  }

 private:
  std::vector<float> samples_;
  int sampleRate_ = 0;
  int channels_ = 0;
};

}  // namespace racer
