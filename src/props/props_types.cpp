#include "props/props_types.h"

#include "platform/animation/clip_player.h"
#include "platform/scene/type_registry.h"
#include "props/breakable.h"
#include "props/door.h"
#include "props/movement.h"
#include "props/scene_link.h"
#include "props/scroll_uv.h"

namespace racer {

void registerPropsTypes(TypeRegistry& r) {
  r.add<SceneLink>("SceneLink").method("Load", &SceneLink::load);
  r.add<Door>("Door").method("Open", &Door::open).method("Close", &Door::close);
  r.add<BreakableProp>("Break").alias("BreakableProp");
  r.add<Movement>("Movement");
  r.add<ScrollUv>("ScrollUV").alias("ScrollUv");
}

}  // namespace racer
