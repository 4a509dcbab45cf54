#pragma once
// AudioBackend: where the audio model's mix goes once per frame. The model
// (AudioSystem) decides which sources sound, at what gain, pitch and place;
// a back end makes it audible (OpenAlBackend), records it (MixerBackend) or
// drops it (SilentBackend: headless runs and CI).
#include <cstdint>
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace racer {

class AudioClip;

/// One source that is playing this frame, as the back end needs it.
struct AudioVoice {
  uint64_t id = 0;                ///< stable identity of the source while it plays
  const AudioClip* clip = nullptr;
  double time = 0.0;              ///< play position at the end of this frame (s)
  uint32_t seekSerial = 0;        ///< changes when the position jumped: seek to `time`
  float gain = 1.0f;              ///< final gain: volume × distance attenuation × master (0..1)
  float pitch = 1.0f;             ///< final pitch: source pitch × Doppler (> 0)
  bool loop = false;
  bool ending = false;            ///< reached the end of its clip this frame: let the rest play
                                  ///< out; it is missing from the next mix
  float spatialBlend = 1.0f;      ///< 0 = 2D, 1 = 3D
  Vec3 listenerSpacePosition;     ///< source position in the listener's frame (m; +x right, +z ahead)
  Vec3 worldPosition;             ///< source position in the world (m)
};

/// What the model hands over each frame.
struct AudioMix {
  double frameSeconds = 0.0;      ///< game time this frame advanced the model (s, 0 when paused)
  double unscaledSeconds = 0.0;   ///< real length of the frame (s)
  float timeRate = 1.0f;          ///< game seconds per real second (time scale; 0 when paused)
  bool paused = false;            ///< global pause: hold every voice, output silence
  bool hasListener = false;
  Vec3 listenerPosition;
  Quat listenerRotation;
  std::vector<AudioVoice> voices; ///< playing, audible-or-not sources (muted ones have gain 0)
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Short name for logs ("silent", "openal", "mixer").
  virtual const char* name() const = 0;
  /// Called once per frame, after the model advanced. Voices missing from `mix` stopped.
  virtual void submit(const AudioMix& mix) = 0;
  /// Stop everything at once (scene change).
  virtual void stopAll() {}
};

}  // namespace racer
