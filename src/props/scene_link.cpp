#include "props/scene_link.h"

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(SceneLink)

void SceneLink::onUpdate() {
  if (key != Key::None && Input::get().getKeyDown(key)) load();
}

void SceneLink::load() {
  engine().loadScene(sceneName);
}

}  // namespace racer
