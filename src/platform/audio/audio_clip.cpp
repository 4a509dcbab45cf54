/*
 * Builds clips from WAV files or from samples already in memory. load() resolves the name to a
 * path, reads the file and passes the decoded samples on to fromSamples(), so clips from both
 * routes meet the same checks.
 */
#include "platform/audio/audio_clip.h"

#include "platform/assets/asset_database.h"
#include "platform/audio/wav_file.h"
#include "platform/core/errors.h"

namespace racer {

std::unique_ptr<AudioClip> AudioClip::fromSamples(std::vector<float> interleaved, int sampleRate,
                                                  int channels) {
  RACER_ASSERT(sampleRate > 0);
  RACER_ASSERT(channels == 1 || channels == 2);
  // Whole frames only: 5 samples in 2 channels would leave half a frame, which frameCount() drops
  // by integer division.
  RACER_ASSERT(interleaved.size() % size_t(channels) == 0);
  auto clip = std::make_unique<AudioClip>();
  clip->samples_ = std::move(interleaved);
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  return clip;
}

Result<std::unique_ptr<Asset>> AudioClip::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  auto path = assets.pathOf("sounds", name, ".wav");
  if (!path) return R::failure("sound " + path.message());
  if (!std::filesystem::exists(path.value()))
    return R::failure("there is no sound named '" + std::string(name) + "' (" +
                      path.value().string() + ")");
  auto wav = readWav(path.value());
  if (!wav) return R::failure(wav.message());
  // A reference into wav, so the sample buffer is moved into the clip, not copied.
  WavData& d = wav.value();
  return std::unique_ptr<Asset>(fromSamples(std::move(d.samples), d.sampleRate, d.channels));
}

}  // namespace racer
