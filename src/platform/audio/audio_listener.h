#pragma once
// AudioListener: the ears of the scene, usually on the camera object. 3D sources are
// attenuated and panned by their distance and direction from the first active listener.
// The global audio pause lives in the audio model: AudioSystem::setPaused / paused
// (the static helpers here forward to it).
#include "platform/scene/component.h"

namespace racer {

class AudioListener : public Component {
 public:
  /// Same as AudioSystem::setPaused / AudioSystem::paused.
  static void setPause(bool paused);
  static bool pause();

  void onCreate() override;
  void onDestroy() override;
};

}  // namespace racer
