/*
 * Turns the state of the race manager and race camera into a phase at each late update, and the
 * phase into what the HUD shows. onLateUpdate takes a RaceMoment, maps it through two functions
 * without side effects, then drives the curtain and the finish sequence. Without a race manager,
 * onStart hides the curtain and banner and later updates return at once.
 */
#include "presentation/race_hud_phases.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "presentation/race_camera.h"
#include "race/race_manager.h"

namespace racer {

RACER_REFLECT_IMPL(RaceHudPhases)

RacePhase racePhaseOf(const RaceMoment& m) {
  // The order of the tests sets the priority: an incomplete set-up hides a finish, and a finish
  // outranks the start signal.
  if (!m.managerRan || !m.cameraOnCar) return RacePhase::Setup;
  if (m.playerFinished) return RacePhase::Finished;
  return m.released ? RacePhase::Racing : RacePhase::Countdown;
}

RaceHudView raceHudView(RacePhase phase) {
  switch (phase) {
    case RacePhase::Setup: return {true, true, false, false};  // the curtain hides the rest
    case RacePhase::Countdown:
    case RacePhase::Racing: return {false, true, true, false};
    case RacePhase::Finished: return {false, false, false, true};
  }
  return {};
}

std::string placeOrdinal(int place) {
  if (place < 1) return {};
  const int tens = place % 100;
  const char* suffix = "th";
  // 112 leaves 12 and stays "112th", while 121 leaves 21, ends in 1 and becomes "121st".
  if (tens < 11 || tens > 13) {
    switch (place % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return std::to_string(place) + suffix;
}

namespace {

void setShown(GameObject* object, bool shown) {
  if (object && object->activeSelf() != shown) object->setActive(shown);
}

}  // namespace

void RaceHudPhases::onStart() {
  if (GameObject* o = scene().find("Race Scene Manager")) manager_ = o->getComponent<RaceManager>();
  if (!manager_) {  // free roam and other scenes: nothing to stage
    setShown(curtain.get(), false);
    setShown(finishBanner.get(), false);
    return;
  }
  const std::vector<RaceCamera*> cameras = scene().findComponents<RaceCamera>(true);
  if (!cameras.empty()) camera_ = cameras.front();
  setShown(curtain.get(), true);
  setShown(finishBanner.get(), false);
}

RaceMoment RaceHudPhases::moment() const {
  const RaceManager& m = *manager_;
  RaceMoment now;
  now.managerRan = sawStarted_;
  const RaceCamera* camera = camera_.get();
  // A scene without a race camera counts as ready, since otherwise the phase would stay at Setup
  // and the curtain would never lift.
  now.cameraOnCar = !camera || (camera->isActiveAndEnabled() && camera->car);
  now.released = !m.readyTimer;
  now.playerFinished = !m.racerInfo.empty() && m.racerInfo[0].finishedRace;
  return now;
}

void RaceHudPhases::onLateUpdate() {
  const RaceManager* m = manager_.get();
  if (!m) return;
  const float dt = Time::unscaledDeltaTime();
  phase_ = racePhaseOf(moment());
  // The manager's per-frame pass runs from the frame after its set-up: count it as run from
  // the second frame end that sees it set up.
  if (m->gameStarted) sawStarted_ = true;
  const RaceHudView view = raceHudView(phase_);

  fadeCurtain(view.curtain, dt);
  const RaceSceneReference& ui = m->managerReference;
  // These steps only hide: a view that allows the live place or the warning leaves their state as
  // it is.
  if (!view.livePosition)
    if (Text* place = ui.playerPositionText.get()) setShown(&place->gameObject(), false);
  if (!view.wrongWay) setShown(ui.wrongWayWarning.get(), false);
  if (phase_ == RacePhase::Finished) finish(dt);
}

void RaceHudPhases::fadeCurtain(bool shown, float dt) {
  GameObject* c = curtain.get();
  if (!c) return;
  if (shown) {
    curtainAlpha_ = 1.0f;
  } else if (curtainAlpha_ > 0.0f) {
    // With a fade of 0.25 s and a frame of 0.05 s, alpha drops by 0.2 a frame; a fade of 0 clears
    // it at once without dividing.
    curtainAlpha_ = curtainFadeSeconds > 0.0f ? curtainAlpha_ - dt / curtainFadeSeconds : 0.0f;
  }
  curtainAlpha_ = std::clamp(curtainAlpha_, 0.0f, 1.0f);
  if (UiImage* image = c->getComponent<UiImage>()) image->color.a = curtainAlpha_;
  setShown(c, curtainAlpha_ > 0.0f);
}

void RaceHudPhases::finish(float dt) {
  const RaceManager& m = *manager_;
  GameObject* results = m.managerReference.raceCompleteWindow.get();
  // A negative time marks the first finished frame, so the place is written once and the clock
  // starts at 0.
  if (sinceFinish_ < 0.0f) {
    sinceFinish_ = 0.0f;
    if (Text* place = finishPlaceText.get())
      place->text = placeOrdinal(m.racerInfo[0].finalStanding) + " place";
    setShown(finishBanner.get(), true);
  } else {
    sinceFinish_ += dt;
  }
  if (bannerDone_) return;
  // Checked every frame of the banner, because the results window may open after the banner does.
  if (results && results->activeSelf()) {
    resultsHeld_ = true;  // opened by the race manager: it waits for the banner
    setShown(results, false);
  }
  // With bannerSeconds at 0 this passes on the first finished frame, so the banner is shown and
  // hidden within one call.
  if (sinceFinish_ < bannerSeconds) return;
  bannerDone_ = true;
  setShown(finishBanner.get(), false);
  if (resultsHeld_) setShown(results, true);
}

}  // namespace racer
