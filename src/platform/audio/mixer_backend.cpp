/*
 * Mixes the submitted voices in software into a growing buffer of interleaved stereo. Each
 * submit() appends as many frames as the unscaled time calls for and lets mixVoice() add every
 * audible voice on top. A cursor per voice id remembers the read position and last gain, so sound
 * runs on smoothly from one submit to the next. takeSamples() empties the buffer; writeTo() leaves
 * it as it is.
 */
#include "platform/audio/mixer_backend.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/audio/audio_clip.h"
#include "platform/audio/wav_file.h"
#include "platform/core/errors.h"

namespace racer {

MixerBackend::MixerBackend(int sampleRate) : sampleRate_(sampleRate) {
  RACER_ASSERT(sampleRate >= 8000 && sampleRate <= 192000);
}

std::vector<float> MixerBackend::takeSamples() {
  std::vector<float> out;
  out.swap(out_);
  return out;
}

Status MixerBackend::writeTo(const std::filesystem::path& file) const {
  return writeWav(file, out_, sampleRate_, kChannels);
}

void MixerBackend::submit(const AudioMix& mix) {
  const double exact = mix.unscaledSeconds * sampleRate_ + carry_;
  const auto frames = size_t(std::max(0.0, std::floor(exact)));
  // The fraction is kept for the next call so that output length does not drift: 80.8 frames give
  // 80 now, then 81.6 gives 81.
  carry_ = exact - double(frames);
  const size_t start = out_.size() / kChannels;
  out_.resize(out_.size() + frames * kChannels, 0.0f);

  std::unordered_set<uint64_t> present;
  for (const AudioVoice& v : mix.voices) {
    present.insert(v.id);
    if (!v.clip || v.clip->frameCount() == 0) continue;
    const double clipRate = v.clip->sampleRate();
    const double rate = double(v.pitch) * mix.timeRate;  // clip seconds per output second
    auto it = cursors_.find(v.id);
    if (it == cursors_.end() || it->second.serial != v.seekSerial) {
      // New or moved: it stood at (end position - what this frame played).
      Cursor c;
      c.serial = v.seekSerial;
      const double startTime = v.time - mix.frameSeconds * v.pitch;
      c.frame = std::max(0.0, startTime) * clipRate;
      // After a seek the ramp continues from the gain last heard; a new voice starts at its full
      // gain.
      c.gain = it == cursors_.end() ? v.gain : it->second.gain;
      it = cursors_.insert_or_assign(v.id, c).first;
    }
    if (!mix.paused && rate > 0.0) mixVoice(v, it->second, start, frames, rate);
  }
  // A voice missing from this mix loses its cursor, so a source that resumes later is placed
  // afresh from its time.
  std::erase_if(cursors_, [&](const auto& kv) { return !present.count(kv.first); });
  // Clamped after all voices are summed, and only over the frames added by this call.
  for (size_t i = start * kChannels; i < out_.size(); ++i) out_[i] = std::clamp(out_[i], -1.0f, 1.0f);
}

void MixerBackend::mixVoice(const AudioVoice& v, Cursor& c, size_t start, size_t frames,
                            double rate) {
  const AudioClip& clip = *v.clip;
  const size_t length = clip.frameCount();
  const int ch = clip.channels();
  // Clip frames per output frame: a 44100 Hz clip at rate 1 into 48000 Hz output steps by 0.91875.
  const double step = rate * clip.sampleRate() / sampleRate_;

  // Pan of the 3D part: constant power, normalised so straight ahead is unity on both sides.
  float panL = 1.0f, panR = 1.0f;
  const float dist = v.listenerSpacePosition.length();
  if (dist > 1e-4f) {
    const float pan = std::clamp(v.listenerSpacePosition.x / dist, -1.0f, 1.0f);
    // Maps pan -1..1 to 0..90 degrees. Straight ahead is 45 degrees and gives 1 on both sides;
    // fully right gives 0 and about 1.41.
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    panL = std::cos(angle) * 1.41421356f;
    panR = std::sin(angle) * 1.41421356f;
  }
  const float b = v.spatialBlend;
  const float fromGain = c.gain;
  // The gain moves evenly to its new value, reached on the last frame, since a sudden jump would
  // click.
  const float gainStep = frames > 0 ? (v.gain - fromGain) / float(frames) : 0.0f;
  c.gain = v.gain;

  for (size_t i = 0; i < frames; ++i) {
    double pos = c.frame;
    if (pos >= double(length)) {
      if (!v.loop) break;
      pos = std::fmod(pos, double(length));
      c.frame = pos;
    }
    const auto i0 = size_t(pos);
    const float t = float(pos - double(i0));
    size_t i1 = i0 + 1;
    // The last frame blends into the first when looping and into itself otherwise, as sample()
    // would read 0 past the end.
    if (i1 >= length) i1 = v.loop ? 0 : i0;
    float l = clip.sample(i0, 0) * (1 - t) + clip.sample(i1, 0) * t;
    float r = ch > 1 ? clip.sample(i0, 1) * (1 - t) + clip.sample(i1, 1) * t : l;
    const float mono = ch > 1 ? 0.5f * (l + r) : l;
    const float outL = (1 - b) * l + b * mono * panL;
    const float outR = (1 - b) * r + b * mono * panR;
    const float gain = fromGain + gainStep * float(i + 1);
    out_[(start + i) * kChannels] += gain * outL;
    out_[(start + i) * kChannels + 1] += gain * outR;
    c.frame += step;
  }
}

}  // namespace racer
