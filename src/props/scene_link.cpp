/*
 * Asks the scene context to load sceneName, either through load() directly or when the configured
 * key goes down.
 */
#include "props/scene_link.h"

#include "platform/input/input.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"

namespace racer {

RACER_REFLECT_IMPL(SceneLink)

void SceneLink::onUpdate() {
  if (key != Key::None && context().module<Input>().getKeyDown(key)) load();
}

void SceneLink::load() {
  context().loadScene(sceneName);
}

}  // namespace racer
