#pragma once
// Door: opens when the player walks (or drives) into its trigger zone and closes when the
// player leaves. The opening is the default clip of the ClipPlayer on the same object: it
// plays forwards from the closed pose on every entry, and backwards from where it is on
// leaving (from fully open once the opening has finished). Only colliders tagged "Player"
// count.
//
// Scene file: {"type": "Door", "AnimSpeed": 1} beside a trigger collider and a
//             {"type": "ClipPlayer", "clip": "Door Open", "playOnStart": false}.
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class ClipPlayer;

class Door : public Behaviour {
 public:
  static constexpr const char* kPlayerTag = "Player";

  float animSpeed = 1.0f;  ///< playback speed factor of the opening (1 = as authored, > 0)

  template <class V>
  void reflect(V& v) {
    v("AnimSpeed", animSpeed);
  }
  RACER_REFLECT()

  void onStart() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  /// Opening from the closed pose (what a player entering does).
  void open();
  /// Closing from the current pose (what a player leaving does).
  void close();

  /// The clip player found at start (unset before, or when the object has none).
  ClipPlayer* player() const { return anim_.get(); }
  const std::string& clipName() const { return animName_; }

 private:
  ClipPlayer* findPlayer();

  Ref<ClipPlayer> anim_;
  std::string animName_;
  bool reported_ = false;
};

}  // namespace racer
