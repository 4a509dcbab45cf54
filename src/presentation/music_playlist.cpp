/*
 * Plays an AudioData's music list one track at a time through a single non-looping source on the
 * component's own object. start() makes the source and plays entry 0; keepPlaying() then watches
 * for the track to end and hands over to playNextTrack(), which picks an index and reuses the same
 * source. The current index is kept in the AudioData, not in this component.
 */
#include "presentation/music_playlist.h"

#include <string>

#include "data/audio_data.h"
#include "platform/audio/audio_source.h"
#include "platform/core/errors.h"
#include "platform/math/random.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"

namespace racer {

RACER_REFLECT_IMPL(MusicPlaylist)

AudioSource* MusicPlaylist::source() const { return source_.get(); }

AudioSource* MusicPlaylist::start() {
  AudioData& audio = require(audioData.get(), "audioData");
  if (audio.music.empty()) return nullptr;
  AudioSource& source = gameObject().addComponent<AudioSource>();
  source.spatialBlend = 0.0f;  // music is heard the same wherever the camera is
  source_ = source;
  audio.currentAudioTrack = 0;
  source.setClip(audio.music[0].get());
  // Looping has to stay off: keepPlaying() knows the end of a track by the source no longer
  // playing.
  source.loop = false;
  source.play();
  return &source;
}

void MusicPlaylist::keepPlaying() {
  if (!audioData || audioData->music.empty()) return;
  // start() has to come first once there is music, as source_ is set nowhere else.
  const AudioSource& source = require(source_.get(), "the music's AudioSource");
  if (!source.isPlaying() && !source.isPaused()) playNextTrack();
}

void MusicPlaylist::playNextTrack() {
  AudioData& audio = require(audioData.get(), "audioData");
  const int count = int(audio.music.size());
  if (count == 0) return;
  switch (audio.musicSelection) {
    case MusicSelection::ListOrder:
      // With three tracks the index runs 0, 1, 2, 0; a single track follows itself.
      audio.currentAudioTrack = audio.currentAudioTrack < count - 1 ? audio.currentAudioTrack + 1 : 0;
      break;
    case MusicSelection::Random:
      audio.currentAudioTrack = context().random().range(0, count);
      break;
    default:
      break;
  }
  const int track = audio.currentAudioTrack;
  // A selection outside the two cases above keeps the stored index, so the range is checked before
  // it reaches the list.
  if (track < 0 || track >= count)
    throw MissingReferenceError("AudioData music has no entry " + std::to_string(track));
  AudioSource& source = require(source_.get(), "the music's AudioSource");
  source.setClip(audio.music[size_t(track)].get());
  source.play();
}

}  // namespace racer
