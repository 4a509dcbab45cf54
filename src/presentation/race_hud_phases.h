#pragma once
// What the race screen shows as the race goes through its phases, and the behaviour that
// shows it.
//
//   Setup      from the scene's load until the race manager has placed the cars, filled the
//              standings once and the race camera rides the player's car: a black curtain
//              hides the whole screen (no empty standings rows, no "1/1", no camera off
//              the car); it fades out once all of that is there.
//   Countdown  the cars wait for the start signal (CountdownLabel); everything shows.
//   Racing     everything shows; the race manager raises the wrong-way warning.
//   Finished   the player is over the line: a finish banner with the place, then the
//              results window the race manager opened; the live place and the wrong-way
//              warning stay hidden behind them while the car drives on.
//
// RaceHudPhases (on the race HUD) reads the race manager ("Race Scene Manager") and the
// race camera after every frame update and sets the HUD to the view of the phase; in a
// scene without a race manager it does nothing. The race manager's own work (the standings
// panel and the minimap going at the finish, the results' text) is left to it.
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class RaceCamera;
class RaceManager;
class Text;
class UiImage;

enum class RacePhase { Setup, Countdown, Racing, Finished };

/// Where the race stands, as the screen sees it.
struct RaceMoment {
  bool managerRan = false;      ///< the race is set up and its per-frame pass has run once
  bool cameraOnCar = false;     ///< the race camera has been put on the player's car
  bool released = false;        ///< the start signal has let the cars go
  bool playerFinished = false;  ///< the player has finished
};
RacePhase racePhaseOf(const RaceMoment& moment);

/// What the race screen shows in a phase.
struct RaceHudView {
  bool curtain = false;       ///< the black curtain hides the whole screen
  bool livePosition = true;   ///< the player's live place ("3/6")
  bool wrongWay = true;       ///< the wrong-way warning may show
  bool finishBanner = false;  ///< the finish banner, before the results
};
RaceHudView raceHudView(RacePhase phase);

/// "1st", "2nd", "3rd", "4th" .. "11th", "12th", "13th" .. "21st"; "" below 1.
std::string placeOrdinal(int place);

class RaceHudPhases : public Behaviour {
 public:
  Ref<GameObject> curtain;        ///< full-screen black image over the whole HUD
  Ref<GameObject> finishBanner;   ///< shown at the player's finish
  Ref<Text> finishPlaceText;      ///< the banner's place line ("2nd place")
  float bannerSeconds = 1.6f;     ///< the banner alone, before the results show (s, real time, >= 0)
  float curtainFadeSeconds = 0.25f;  ///< the curtain's fade once the race is ready (s, >= 0)

  void onStart() override;
  void onLateUpdate() override;

  RacePhase phase() const { return phase_; }

  template <class V>
  void reflect(V& v) {
    v("curtain", curtain)("finishBanner", finishBanner)("finishPlaceText", finishPlaceText)(
        "bannerSeconds", bannerSeconds)("curtainFadeSeconds", curtainFadeSeconds);
  }
  RACER_REFLECT()

 private:
  RaceMoment moment() const;
  void fadeCurtain(bool shown, float dt);
  void finish(float dt);

  Ref<RaceManager> manager_;
  Ref<RaceCamera> camera_;
  bool sawStarted_ = false;  // the manager was set up at an earlier frame's end
  RacePhase phase_ = RacePhase::Setup;
  float curtainAlpha_ = 1.0f;
  float sinceFinish_ = -1.0f;  // real time since the finish (s); < 0 before it
  bool resultsHeld_ = false;  // the results window was opened and waits for the banner
  bool bannerDone_ = false;
};

}  // namespace racer
