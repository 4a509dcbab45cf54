/*
 * Makes sound clips, either from samples in memory or by decoding a file from the sounds folder.
 * Both ways end in fromSamples, which sets the samples, rate and channel count together.
 */
#include "platform/audio/audio_clip.h"

#include "platform/assets/asset_database.h"
#include "platform/audio/ogg_vorbis_file.h"
#include "platform/audio/wav_file.h"
#include "platform/core/errors.h"

namespace racer {

std::unique_ptr<AudioClip> AudioClip::fromSamples(std::vector<float> interleaved, int sampleRate,
                                                  int channels) {
  RACER_ASSERT(sampleRate > 0);
  RACER_ASSERT(channels == 1 || channels == 2);
  // Samples must form whole frames: 5 samples in stereo would count as 2 frames and leave one
  // sample over.
  RACER_ASSERT(interleaved.size() % size_t(channels) == 0);
  auto clip = std::make_unique<AudioClip>();
  clip->samples_ = std::move(interleaved);
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  return clip;
}

Result<std::unique_ptr<Asset>> AudioClip::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  // The game's own sounds are Ogg Vorbis; a WAV file of the same name is read when there is
  // no .ogg (sounds being worked on, tests).
  auto ogg = assets.pathOf("sounds", name, ".ogg");
  if (!ogg) return R::failure("sound " + ogg.message());
  auto wav = assets.pathOf("sounds", name, ".wav");
  if (!wav) return R::failure("sound " + wav.message());
  const bool compressed = std::filesystem::exists(ogg.value());
  if (!compressed && !std::filesystem::exists(wav.value()))
    return R::failure("there is no sound named '" + std::string(name) + "' (" + ogg.value().string() +
                      " or " + wav.value().string() + ")");
  // Only the presence of the .ogg decides: one that fails to decode is an error, even with a .wav
  // beside it.
  auto decoded = compressed ? readOggVorbis(ogg.value()) : readWav(wav.value());
  if (!decoded) return R::failure(decoded.message());
  WavData& d = decoded.value();
  // The decoded samples are moved into the clip, so a long sound is not copied.
  return std::unique_ptr<Asset>(fromSamples(std::move(d.samples), d.sampleRate, d.channels));
}

}  // namespace racer
