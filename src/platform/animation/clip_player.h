#pragma once
// ClipPlayer: plays animation clips on the object it sits on and the objects below it (a
// door swinging on its hinge, a flag, a driver's idle sway).
//
// Scene file: {"type": "ClipPlayer", "clip": "Door Open", "clips": ["Door Rattle"],
//              "playOnStart": false, "speed": 1}
// `clip` is the default clip; `clips` are further clips that playClip() switches to by
// name. Every frame (after the late updates) a playing clip advances by the game's frame
// time times `speed` and writes the local poses its curves name; a negative speed plays
// backwards. A "once" clip stops at its end (its start, playing backwards) and keeps that
// pose; a "loop" clip wraps. Events fire once each time play passes their time, calling
// the named operation on every behaviour of this object that has one (in either direction).
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/assets/asset.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class ClipPlayer : public Behaviour {
 public:
  AssetRef<AnimationClip> clip;                ///< the default clip (may be empty)
  std::vector<AssetRef<AnimationClip>> clips;  ///< further clips, played by name
  bool playOnStart = true;  ///< play the default clip from its start when the object comes alive
  float speed = 1.0f;       ///< playback rate (1 = as authored, negative = backwards)

  template <class V>
  void reflect(V& v) {
    v("clip", clip)("clips", clips)("playOnStart", playOnStart)("speed", speed);
  }
  RACER_REFLECT()

  /// Plays the current clip (the default clip until another was chosen) from where it is;
  /// a clip that has run to its end (to its start, backwards) starts over.
  void play();
  /// Switches to the clip called `name` (the default clip or one of `clips`) and plays it
  /// from its start (its end, backwards). False, and a log line, for an unknown name.
  bool playClip(std::string_view name);
  /// Stops advancing; the pose and the time stay.
  void stop();
  bool isPlaying() const { return playing_; }

  /// Play position in seconds, 0..length.
  float time() const { return time_; }
  void setTime(float seconds);
  /// Play position as a fraction of the clip's length, 0..1.
  float normalizedTime() const;
  void setNormalizedTime(float fraction);

  const AnimationClip* currentClip() const { return current_ ? current_ : clip.get(); }
  /// The default clip's asset name (empty when there is none).
  std::string_view defaultClipName() const { return clip.name(); }

  /// Advances by `dt` seconds of game time, fires the events passed and writes the pose
  /// (the animation system calls it once per frame while the player is active and enabled).
  void advance(float dt);
  /// Writes the current clip's pose at the current time now (no events).
  void sample();

  void onCreate() override;
  void onStart() override;

 private:
  void bind();
  void fireEvents(float from, float to, bool includeFrom);
  void fire(const ClipEvent& event);

  const AnimationClip* current_ = nullptr;  // null: the default clip
  const AnimationClip* bound_ = nullptr;    // the clip targets_ was resolved for
  std::vector<Ref<GameObject>> targets_;    // per curve of bound_ (unset: not found)
  std::vector<std::string> missingNamed_;   // paths and functions already reported
  float time_ = 0.0f;
  bool playing_ = false;
  bool fresh_ = false;  // the next advance also fires events at the time it starts from
};

}  // namespace racer
