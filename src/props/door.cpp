/*
 * Runs one clip in both directions: open rewinds and plays at animSpeed, close plays at its
 * negative, and both go through findPlayer, which logs a missing player or clip only once.
 */
#include "props/door.h"

#include "platform/animation/clip_player.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(Door)

void Door::onStart() {
  anim_ = Ref<ClipPlayer>(getComponent<ClipPlayer>());
  if (anim_) animName_ = std::string(anim_->defaultClipName());
}

ClipPlayer* Door::findPlayer() {
  ClipPlayer* p = anim_.get();
  if (!p || !p->currentClip()) {
    if (!reported_)
      Log::error("props", "Door on '" + gameObject().name() + "' has no ClipPlayer with a clip");
    reported_ = true;
    return nullptr;
  }
  return p;
}

void Door::open() {
  ClipPlayer* p = findPlayer();
  if (!p) return;
  p->speed = animSpeed;
  p->setNormalizedTime(0.0f);
  p->play();
}

void Door::close() {
  ClipPlayer* p = findPlayer();
  if (!p) return;
  p->speed = -animSpeed;
  // A time of 0 leaves nothing to play backwards, so closing then starts from the end, 1; leaving
  // at 0.4 plays back from 0.4.
  if (!(p->normalizedTime() > 0.0f)) p->setNormalizedTime(1.0f);
  p->play();
}

void Door::onTriggerEnter(Collider& other) {
  if (other.gameObject().compareTag(kPlayerTag)) open();
}

void Door::onTriggerExit(Collider& other) {
  if (other.gameObject().compareTag(kPlayerTag)) close();
}

}  // namespace racer
