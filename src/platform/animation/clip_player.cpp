/*
 * Moves a play position through a clip, fires the events it passes and writes the clip's curves
 * into local transforms. advance turns frame time into a signed step, hands each stretch covered
 * to fireEvents, then calls sample, which has bind look the target objects up again when the clip
 * has changed or a target is gone. The position, the playing flag and fresh_ carry over between
 * frames.
 */
#include "platform/animation/clip_player.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_system.h"
#include "platform/core/log.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"

namespace racer {

RACER_REFLECT_IMPL(ClipPlayer)

namespace {
/// Passes of a looping clip worked through in one frame at most (a tiny clip at a huge
/// speed skips the rest rather than firing its events thousands of times).
constexpr int kMaxPassesPerFrame = 64;

// Walks down one name per slash and gives null at the first step not found. An empty path is the
// owner itself, and an empty step stays put, so "a//b" leads to the same object as "a/b".
GameObject* findPath(GameObject& owner, std::string_view path) {
  GameObject* at = &owner;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    Transform* child = step.empty() ? &at->transform() : at->transform().find(step);
    at = child ? &child->gameObject() : nullptr;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return at;
}
}  // namespace

void ClipPlayer::onCreate() { scene().system<AnimationSystem>().add(*this); }

void ClipPlayer::onStart() {
  if (playOnStart && clip) {
    // Back to the default clip before setTime, which clamps to the current clip's length. A clip
    // chosen earlier through playClip is dropped here.
    current_ = nullptr;
    setTime(speed < 0.0f ? clip->length : 0.0f);
    playing_ = true;
  }
}

void ClipPlayer::play() {
  const AnimationClip* c = currentClip();
  if (!c) return;
  // The end depends on the direction of play; at speed 0 there is none, so the position is kept.
  const bool atEnd = speed > 0.0f ? time_ >= c->length : (speed < 0.0f && time_ <= 0.0f);
  if (!playing_ && atEnd) setTime(speed > 0.0f ? 0.0f : c->length);
  if (!playing_) fresh_ = true;
  playing_ = true;
}

bool ClipPlayer::playClip(std::string_view name) {
  const AnimationClip* found = nullptr;
  if (clip && clip.name() == name) found = clip.get();
  // The default clip wins over the list, and the first match wins within it.
  for (const auto& c : clips)
    if (!found && c && c.name() == name) found = c.get();
  if (!found) {
    Log::error("animation", "ClipPlayer on '" + gameObject().name() + "' has no clip named '" +
                                std::string(name) + "'");
    return false;
  }
  // Set before setTime so that the new clip's length is the limit. An unknown name returns earlier
  // and leaves the current playback as it was.
  current_ = found;
  setTime(speed < 0.0f ? found->length : 0.0f);
  playing_ = true;
  return true;
}

void ClipPlayer::stop() { playing_ = false; }

// Clamps to the clip, so 2.5 on a 2 second clip gives 2; a non-finite time or a missing clip gives
// 0. The pose is not written until the next sample.
void ClipPlayer::setTime(float seconds) {
  const AnimationClip* c = currentClip();
  const float length = c ? c->length : 0.0f;
  time_ = std::isfinite(seconds) ? mathf::clamp(seconds, 0.0f, length) : 0.0f;
  fresh_ = true;
}

float ClipPlayer::normalizedTime() const {
  const AnimationClip* c = currentClip();
  return c && c->length > 0.0f ? time_ / c->length : 0.0f;
}

void ClipPlayer::setNormalizedTime(float fraction) {
  const AnimationClip* c = currentClip();
  setTime(c ? fraction * c->length : 0.0f);
}

void ClipPlayer::advance(float dt) {
  const AnimationClip* c = currentClip();
  if (!playing_ || !c) return;
  const float length = c->length;
  const float step = dt * speed;
  if (!std::isfinite(step)) return;
  if (c->wrap == ClipWrap::Once) {
    // The last step is cut at the clip's end, and sample below still runs after playing_ goes
    // false, so the final pose is written.
    const float to = mathf::clamp(time_ + step, 0.0f, length);
    fireEvents(time_, to, fresh_);
    time_ = to;
    if ((speed > 0.0f && to >= length) || (speed < 0.0f && to <= 0.0f)) playing_ = false;
  } else if (step >= 0.0f) {
    // With length 2, time 1.5 and step 1, the first pass fires 1.5 to 2 and leaves 0.5, then the
    // second fires 0 to 0.5. Landing exactly on the length wraps to 0 in the same frame.
    float left = step;
    for (int pass = 0;; ++pass) {
      if (time_ + left < length) {
        fireEvents(time_, time_ + left, fresh_);
        time_ += left;
        break;
      }
      fireEvents(time_, length, fresh_);
      left -= length - time_;
      time_ = 0.0f;
      fresh_ = true;  // the start of the next pass is a moment of its own
      if (pass + 1 >= kMaxPassesPerFrame) {
        // Jumps to where the remaining passes would have ended, without their events: 5 seconds
        // left on a 2 second clip gives 1.
        time_ = std::fmod(left, length);
        break;
      }
    }
  } else {
    // The mirror of the loop above: with length 2, time 0.5 and step -1, it fires 0.5 down to 0,
    // then 2 down to 1.5.
    float left = -step;
    for (int pass = 0;; ++pass) {
      if (time_ - left > 0.0f) {
        fireEvents(time_, time_ - left, fresh_);
        time_ -= left;
        break;
      }
      fireEvents(time_, 0.0f, fresh_);
      left -= time_;
      time_ = length;
      fresh_ = true;
      if (pass + 1 >= kMaxPassesPerFrame) {
        time_ = length - std::fmod(left, length);
        break;
      }
    }
  }
  // The next frame starts where this one ended, and events at that moment have already fired.
  fresh_ = false;
  sample();
}

void ClipPlayer::fireEvents(float from, float to, bool includeFrom) {
  const AnimationClip* c = currentClip();
  if (!c || c->events.empty()) return;
  if (to >= from) {
    for (const ClipEvent& e : c->events)
      if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to) fire(e);
  } else {
    // Walks from the back, so events listed by rising time fire in the order backward play meets
    // them.
    for (auto it = c->events.rbegin(); it != c->events.rend(); ++it)
      if ((it->time < from || (includeFrom && it->time == from)) && it->time >= to) fire(*it);
  }
}

void ClipPlayer::fire(const ClipEvent& event) {
  bool heard = false;
  // A copy: an operation may add components to this object.
  std::vector<Behaviour*> behaviours;
  gameObject().appendComponents(behaviours);
  for (Behaviour* b : behaviours) {
    if (!b->type() || !b->type()->findMethod(event.function) || !b->isActiveAndEnabled()) continue;
    heard = true;
    TypeRegistry::instance().call(*b, event.function, event.argument);
  }
  // The "()" prefix keeps function names apart from object paths in the shared list, which limits
  // the warning to one per name.
  if (!heard && std::find(missingNamed_.begin(), missingNamed_.end(), "()" + event.function) ==
                    missingNamed_.end()) {
    missingNamed_.push_back("()" + event.function);
    Log::warning("animation", "clip '" + std::string(currentClip()->assetName()) + "' on '" +
                                  gameObject().name() + "': no behaviour has an operation named '" +
                                  event.function + "'");
  }
}

// Leaves one entry in targets_ for each curve, in the same order; sample relies on this when it
// indexes both. A path without an object keeps an unset entry.
void ClipPlayer::bind() {
  const AnimationClip* c = currentClip();
  bound_ = c;
  targets_.assign(c ? c->curves.size() : 0, Ref<GameObject>());
  if (!c) return;
  for (size_t i = 0; i < c->curves.size(); ++i) {
    const std::string& path = c->curves[i].path;
    if (GameObject* o = findPath(gameObject(), path)) {
      targets_[i] = Ref<GameObject>(o);
    } else if (std::find(missingNamed_.begin(), missingNamed_.end(), path) == missingNamed_.end()) {
      missingNamed_.push_back(path);
      Log::warning("animation", "clip '" + std::string(c->assetName()) + "' on '" +
                                    gameObject().name() + "': there is no object at '" + path +
                                    "'");
    }
  }
}

void ClipPlayer::sample() {
  const AnimationClip* c = currentClip();
  if (!c) return;
  bool stale = bound_ != c;
  // Only a target that was found and has since gone calls for a new bind. Counting unset entries
  // too would repeat the whole lookup every frame for a path that has no object.
  for (size_t i = 0; !stale && i < targets_.size(); ++i)
    stale = targets_[i].handle() != Handle{} && !targets_[i].isSet();
  if (stale) bind();
  for (size_t i = 0; i < c->curves.size(); ++i) {
    GameObject* o = targets_[i].get();
    if (!o) continue;
    const ClipCurve& curve = c->curves[i];
    Transform& t = o->transform();
    switch (curve.property) {
      case ClipProperty::Position: t.setLocalPosition(curve.sampleVector(time_)); break;
      case ClipProperty::Rotation: t.setLocalRotation(curve.sampleRotation(time_)); break;
      case ClipProperty::Scale: t.setLocalScale(curve.sampleVector(time_)); break;
    }
  }
}

}  // namespace racer
