#pragma once
// AudioData: the music tracks, how the next one is chosen, and the garage's
// menu sounds. One shared instance for the whole run.
#include <cstdint>
#include <vector>

#include "platform/assets/data_asset.h"
#include "platform/audio/audio_clip.h"
#include "platform/json/enum_names.h"

namespace racer {

/// How the next music track is chosen when one ends.
enum class MusicSelection : int32_t {
  ListOrder = 0,  ///< the next index, from the last track back to 0
  Random = 1,     ///< a uniformly random index (may repeat the track just played)
};
RACER_ENUM_NAMES(MusicSelection, "ListOrder", "Random")

class AudioData : public DataAsset {
 public:
  MusicSelection musicSelection = MusicSelection::ListOrder;  ///< next-track rule
  std::vector<AssetRef<AudioClip>> music;  ///< music tracks; empty = no music
  AssetRef<AudioClip> menuSelect;          ///< forward / confirm sound of the garage menus
  AssetRef<AudioClip> menuBack;            ///< back / cancel sound of the garage menus
  int32_t currentAudioTrack = 0;           ///< index into music of the track playing

  template <class V>
  void reflect(V& v) {
    v("musicSelection", musicSelection)("music", music)("menuSelect", menuSelect)(
        "menuBack", menuBack)("currentAudioTrack", currentAudioTrack);
  }
  RACER_REFLECT_ASSET()
};

}  // namespace racer
