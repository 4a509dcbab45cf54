#pragma once
// MusicPlaylist: a scene's music. Added by the garage and the race managers to their music
// object ("Audio Clip: Music"), it owns a 2D source there (music is heard the same wherever the
// camera is) and plays the AudioData's music list track after track, in list order or at
// random as the data says. The manager that owns it calls keepPlaying() once a frame, at the
// point of its own update where the next track is picked, so the shared random source is
// drawn from in the same order as ever.
#include "platform/assets/asset.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class AudioData;
class AudioSource;

class MusicPlaylist : public Behaviour {
 public:
  AssetRef<AudioData> audioData;  ///< the music list and its next-track rule

  template <class V>
  void reflect(V& v) {
    v("audioData", audioData);
  }
  RACER_REFLECT()

  /// Makes the source on this object and starts the first track (nothing without music).
  /// Returns the source, or null when there is no music.
  AudioSource* start();
  /// Goes on to the next track when the current one has ended. A paused source (the game is
  /// paused) has not ended: it stays on its track.
  void keepPlaying();
  /// Picks the next track by the data's rule and plays it.
  void playNextTrack();
  /// The music's source (null before start() or without music).
  AudioSource* source() const;

 private:
  Ref<AudioSource> source_;
};

}  // namespace racer
