/*
 * On start, reads the game mode from the store and shows or hides the level's objects to match.
 */
#include "race/game_mode_setup.h"

#include "data/saved_keys.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/store/progress_store.h"

namespace racer {

RACER_REFLECT_IMPL(GameModeSetup)

void GameModeSetup::onStart() {
  // The stored mode replaces any value loaded with the scene.
  gameMode = context().store().getString(keys::kGameMode);
  if (gameMode == keys::kSinglePlayer) {
    openWorldManager->setActive(true);
  } else {
    pauseText->setActive(false);
    restartButton->setActive(false);
  }
  for (const Ref<GameObject>& mesh : spawnPointMesh) mesh->setActive(false);
}

}  // namespace racer
