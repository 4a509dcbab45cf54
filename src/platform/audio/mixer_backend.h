#pragma once
// MixerBackend: mixes the audio model in software into a growing stereo buffer,
// one frame's worth of real time per submit (silence while paused). Used for
// recordings (AudioSystem::renderOffline) and to check what a scene sounds like
// without a device.
//
// Each voice is resampled with linear interpolation at pitch × time scale. 2D voices play
// their channels as they are; 3D voices are folded to mono and panned by their direction in
// the listener's frame (constant power, centre = unity gain); spatialBlend cross-fades.
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/result.h"

namespace racer {

class MixerBackend : public AudioBackend {
 public:
  /// sampleRate: output frames per second (Hz, 8000..192000).
  explicit MixerBackend(int sampleRate = 48000);

  const char* name() const override { return "mixer"; }
  void submit(const AudioMix& mix) override;
  void stopAll() override { cursors_.clear(); }

  int sampleRate() const { return sampleRate_; }
  static constexpr int kChannels = 2;
  /// Interleaved stereo output so far, [-1, 1] (clipped).
  const std::vector<float>& samples() const { return out_; }
  std::vector<float> takeSamples();
  /// Writes the output so far as a 16-bit stereo WAV file.
  Status writeTo(const std::filesystem::path& file) const;

 private:
  struct Cursor {
    double frame = 0.0;   // position in the clip (source frames)
    uint32_t serial = 0;
    float gain = 0.0f;    // gain at the end of the last mix (ramped to avoid clicks)
  };
  void mixVoice(const AudioVoice& v, Cursor& c, size_t start, size_t frames, double rate);

  int sampleRate_;
  double carry_ = 0.0;  // fraction of an output frame left over from the last submit
  std::vector<float> out_;
  std::unordered_map<uint64_t, Cursor> cursors_;
};

}  // namespace racer
