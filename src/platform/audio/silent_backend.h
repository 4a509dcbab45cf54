#pragma once
// SilentBackend: the back end of headless runs, CI and machines without an audio device.
#include <cstdint>

#include "platform/audio/audio_backend.h"

namespace racer {

/// Plays nothing. Counts frames so tests can see it was fed.
class SilentBackend : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }
  void submit(const AudioMix& /*mix*/) override { ++frames_; }
  uint64_t frames() const { return frames_; }

 private:
  uint64_t frames_ = 0;
};

}  // namespace racer
