#pragma once
// OpenAlBackend: plays the audio model on the system's audio device through
// OpenAL (OpenAL Soft). One OpenAL source per playing voice, one buffer per clip.
// The model has already worked out gain and Doppler pitch, so OpenAL's own distance
// model and Doppler are off; it only pans (the listener sits at the origin and voices
// are placed in the listener's frame). Positions are re-synchronised when the model
// seeks or when the device drifts more than `kResyncSeconds` from the model.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/audio/audio_backend.h"
#include "platform/core/result.h"

namespace racer {

class OpenAlBackend : public AudioBackend {
 public:
  static constexpr double kResyncSeconds = 0.15;  ///< allowed drift from the model (s)

  /// Opens the default device (or `deviceName`). Fails with a message when there is none.
  static Result<std::unique_ptr<AudioBackend>> open(const char* deviceName = nullptr);
  ~OpenAlBackend() override;

  const char* name() const override { return "openal"; }
  void submit(const AudioMix& mix) override;
  void stopAll() override;

  /// Number of OpenAL sources in use (playing or playing out).
  size_t activeSources() const { return voices_.size(); }

 private:
  struct Device;
  struct Voice {
    unsigned source = 0;
    const void* clip = nullptr;
    uint32_t serial = 0;
    bool ending = false;
  };
  explicit OpenAlBackend(std::unique_ptr<Device> device);
  unsigned bufferFor(const AudioClip& clip);
  void release(Voice& v);

  std::unique_ptr<Device> device_;
  std::unordered_map<uint64_t, Voice> voices_;
  struct Buffer {
    unsigned id = 0;
    size_t frames = 0;
    int rate = 0;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace racer
