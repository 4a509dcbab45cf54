#pragma once
// GameModeSetup: adapts a level scene to the game mode chosen in the garage.
// In single-player mode it switches the free-roam controller on; otherwise it
// hides the pause caption and the restart button. The spawn point markers are
// hidden in every mode.
//
// Scene and template files name this type "Vek_LevelManager" (docs/type-names.md).
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class GameModeSetup : public Behaviour {
 public:
  std::string gameMode;                         ///< the game mode read from the store
  Ref<GameObject> openWorldManager;             ///< free-roam controller, on in single player
  Ref<GameObject> pauseText;                    ///< hidden outside single player
  Ref<GameObject> restartButton;                ///< hidden outside single player
  std::vector<Ref<GameObject>> spawnPointMesh;  ///< spawn point markers, hidden at start

  template <class V>
  void reflect(V& v) {
    v("gameMode", gameMode)("openWorldManager", openWorldManager)("pauseText", pauseText)(
        "restartButton", restartButton)("spawnPointMesh", spawnPointMesh);
  }
  RACER_REFLECT()

  void onStart() override;
};

}  // namespace racer
