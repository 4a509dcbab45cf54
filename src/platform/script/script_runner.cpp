/*
 * Plays a parsed script against the running engine, a little on each gui() call. gui() hands the
 * current step to run(), which answers Done, Running or Failed; index_ says which step is current
 * and state_ holds what that step must remember between calls. sceneLoaded() only counts loads,
 * and a loadScene step waits for that count to rise. The end of the script is kept in outcome_,
 * passed to the engine as a quit request, and turned into an exit status by finishRun().
 */
#include "platform/script/script_runner.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/json/json_file.h"
#include "platform/render/renderer.h"
#include "platform/script/state_dump.h"
#include "platform/time/time.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_system.h"

namespace racer {

namespace {

// Written as a JSON string, so quotes and line breaks inside a label show up escaped in the
// message.
std::string quoted(const std::string& s) { return nlohmann::json(s).dump(); }

// Six significant digits at most, for messages only: 1000.001 and 1000.002 both print as 1000,
// though a comparison may tell them apart.
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string activeWord(bool active) { return active ? "active" : "inactive"; }

}  // namespace

// The script must have a step, since gui() reads the one at index 0 without asking. parseScript()
// guarantees this for the scripts it returns.
ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {
  RACER_ASSERT(!script_.steps.empty());
  // Receives dumps addressed to "-". The flush sends each one out at once instead of leaving it in
  // the stream's buffer.
  output_ = [](const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
}

// `index` counts from 0 and must be in range; the text counts from 1. Index 3 of five steps gives
// "step 4 of 5 (/steps/3)" and then the step's source.
std::string ScriptRunner::describe(size_t index) const {
  const ScriptStep& s = script_.steps[index];
  return "step " + std::to_string(index + 1) + " of " + std::to_string(script_.steps.size()) +
         " (" + s.pointer + ") " + s.source;
}

// Only a passed script gives 0. One that is still running when the game ends, for instance because
// the run was stopped early, counts as a failure and names the step it had reached.
int ScriptRunner::finishRun() const {
  switch (outcome_) {
    case Outcome::Passed: return 0;
    case Outcome::Failed:
      std::fprintf(stderr, "racer: %s\n", failure_.c_str());
      return 1;
    case Outcome::Running:
      std::fprintf(stderr, "racer: script %s stopped at %s before it ended\n",
                   script_.file.c_str(),
                   index_ < script_.steps.size() ? describe(index_).c_str() : "its end");
      return 1;
  }
  return 1;
}

// A counter rather than a flag, so each step can compare it with the value it saw at its own
// start.
void ScriptRunner::sceneLoaded(Engine&, Scene&) { ++sceneLoads_; }

// Stores the reason for gui() to build the full message from, and lets run() fail in a single
// return.
ScriptRunner::StepResult ScriptRunner::fail(std::string what) {
  stepError_ = std::move(what);
  return StepResult::Failed;
}

// Finds an object whether active or not. `why` is written only when the result is null.
GameObject* ScriptRunner::anyObject(Engine& engine, const std::string& name, std::string& why) const {
  if (!engine.hasScene()) {
    why = "no scene is loaded";
    return nullptr;
  }
  GameObject* o = engine.scene().findIncludingInactive(name);
  if (!o) why = "there is no object named " + quoted(name) + " in scene " + quoted(engine.activeSceneName());
  return o;
}

// The first lookup tells a missing object from an inactive one. The object returned is the second
// lookup's, so when several share a name, an inactive one does not hide an active one.
GameObject* ScriptRunner::activeObject(Engine& engine, const std::string& name, std::string& why) const {
  GameObject* o = anyObject(engine, name, why);
  if (!o) return nullptr;
  if (GameObject* active = engine.scene().find(name)) return active;
  why = quoted(name) + " is inactive";
  return nullptr;
}

// Unscaled time keeps the timeout running when game time is slowed or paused. The small margin
// absorbs rounding: ten additions of 0.1 give 0.9999999999999999, which still counts as 1 second.
bool ScriptRunner::timedOut(const ScriptStep& step) const {
  return Time::state().unscaledTime - state_.startUnscaled >= double(step.timeout) - 1e-9;
}

// A step that finishes on its first call ends this frame's work. One that finishes after waiting
// lets the loop start the next step at once: keyPress sends down in frame 1 and up in frame 2, and
// the step after it also begins in frame 2.
void ScriptRunner::gui(Engine& engine) {
  while (outcome_ == Outcome::Running) {
    const bool first = !state_.started;
    if (first) {
      // The starting times, frame and load count are taken once per step; later calls measure
      // against them.
      state_.started = true;
      state_.startTime = Time::timeAsDouble();
      state_.startUnscaled = Time::state().unscaledTime;
      state_.startFrame = Time::frameCount();
      state_.loadsAtStart = sceneLoads_;
    }
    const ScriptStep& step = script_.steps[index_];
    // Preset to Failed, so a step that throws takes the same path as one that reports failure.
    StepResult r = StepResult::Failed;
    try {
      r = run(engine, step);
    } catch (const std::exception& e) {
      stepError_ = std::string("it threw: ") + e.what();
    }
    // state_ is kept, so the next call resumes the same step.
    if (r == StepResult::Running) return;
    if (r == StepResult::Failed) {
      outcome_ = Outcome::Failed;
      failure_ = "script " + script_.file + " failed at " + describe(index_) + ": " + stepError_;
      engine.quit(1);
      return;
    }
    // Clears the phase and the started mark; without this the next step would begin halfway
    // through.
    state_ = StepState{};
    // A quit step passes the script even with steps left after it. The short circuit leaves index_
    // unmoved then, so the next line sets it to the end in both cases.
    if (step.action == ScriptAction::Quit || ++index_ == script_.steps.size()) {
      index_ = script_.steps.size();
      outcome_ = Outcome::Passed;
      engine.quit(0);
      return;
    }
    if (first) return;  // the next step starts next frame
  }
}

// Called again for the same step until it stops answering Running. Steps that act once and then
// wait set phase to 1, so that the action is not repeated on later calls.
ScriptRunner::StepResult ScriptRunner::run(Engine& engine, const ScriptStep& s) {
  using R = StepResult;
  Input* input = engine.findModule<Input>();
  UiSystem* ui = engine.findModule<UiSystem>();
  if (!input || !ui) return fail("the engine has no Input or UI module");
  std::string why;
  const bool first = state_.phase == 0;

  switch (s.action) {
    case ScriptAction::LoadScene:
      if (first) {
        state_.phase = 1;
        engine.loadScene(s.name);
        return R::Running;
      }
      // Must come before the pending check: a finished load may leave nothing pending, which the
      // next line would report as a failure.
      if (sceneLoads_ > state_.loadsAtStart) return R::Done;
      if (!engine.pendingSceneLoad()) return fail("the scene did not load: " + engine.lastLoadError());
      return R::Running;

    case ScriptAction::Press:
    case ScriptAction::PointerDown:
    case ScriptAction::PointerUp: {
      GameObject* o = activeObject(engine, s.name, why);
      if (!o) return fail(why);
      const bool ok = s.action == ScriptAction::Press     ? ui->click(*o)
                      : s.action == ScriptAction::PointerDown ? ui->pointerDown(*o)
                                                              : ui->pointerUp(*o);
      // A refused action has two causes, and the message tells a widget that can't be used now
      // from an object that is no widget at all.
      if (!ok)
        return fail(quoted(s.name) + (UiSystem::isWidget(*o) ? " is not interactable"
                                                              : " has no Button, Toggle, Slider or EventTrigger"));
      return R::Done;
    }

    case ScriptAction::SetSlider:
    case ScriptAction::SetToggle: {
      GameObject* o = activeObject(engine, s.name, why);
      if (!o) return fail(why);
      const bool slider = s.action == ScriptAction::SetSlider;
      // The component is checked first, so that a refusal below can be reported as "not
      // interactable".
      const bool has = slider ? o->getComponent<Slider>() != nullptr : o->getComponent<Toggle>() != nullptr;
      if (!has) return fail(quoted(s.name) + (slider ? " has no Slider" : " has no Toggle"));
      if (!(slider ? ui->setSlider(*o, s.value) : ui->setToggle(*o, s.flag)))
        return fail(quoted(s.name) + " is not interactable");
      return R::Done;
    }

    case ScriptAction::KeyPress:
      if (first) {
        state_.phase = 1;
        input->injectKeyDown(s.key);
        return R::Running;
      }
      // Reached on the second call, so the key stays down in between.
      input->injectKeyUp(s.key);
      return R::Done;

    case ScriptAction::KeyHold:
      if (first) {
        state_.phase = 1;
        input->injectKeyDown(s.key);
        // Without "seconds" the value is 0: the step is done and the key stays down until
        // something releases it. With 0.5, the call falls through and waits.
        if (s.seconds <= 0) return R::Done;
      }
      if (Time::timeAsDouble() - state_.startTime >= double(s.seconds) - 1e-9) {
        input->injectKeyUp(s.key);
        return R::Done;
      }
      return R::Running;

    case ScriptAction::KeyRelease:
      input->injectKeyUp(s.key);
      return R::Done;

    case ScriptAction::SetAxis:
      input->setAxisOverride(s.name, s.value);
      return R::Done;

    case ScriptAction::ClearAxis:
      input->clearAxisOverride(s.name);
      return R::Done;

    case ScriptAction::Touch:
      if (first) {
        state_.phase = 1;
        input->injectTouch(s.finger, s.point, TouchPhase::Began);
        return R::Running;
      }
      input->injectTouch(s.finger, s.point, TouchPhase::Ended);
      return R::Done;

    case ScriptAction::Pointer:
      input->setMousePosition(s.point);
      return R::Done;

    case ScriptAction::WaitSeconds:
      // Game time since the step began; a wait of 0 is done on the first call.
      return Time::timeAsDouble() - state_.startTime >= double(s.seconds) - 1e-9 ? R::Done : R::Running;

    case ScriptAction::WaitFrames:
      // A wait of 3 that begins in frame 100 is done in frame 103. The parser refuses negative
      // counts, so the cast keeps the value.
      return Time::frameCount() - state_.startFrame >= uint64_t(s.frames) ? R::Done : R::Running;

    case ScriptAction::WaitActive: {
      GameObject* o = anyObject(engine, s.name, why);
      // A missing object is not the same as an inactive one: waiting for "active": false goes on
      // until the object exists and is inactive. The condition is tested before the timeout, so
      // success on the last frame still counts.
      if (o && o->activeInHierarchy() == s.flag) return R::Done;
      if (!timedOut(s)) return R::Running;
      return fail("timed out after " + number(s.timeout) + " s: " +
                  (o ? quoted(s.name) + " is still " + activeWord(!s.flag) : why));
    }

    case ScriptAction::WaitText: {
      // Looked up afresh on each call, so the label may appear or become active during the wait.
      // An inactive label does not count, even with the right text.
      GameObject* o = activeObject(engine, s.name, why);
      const Text* t = o ? o->getComponent<Text>() : nullptr;
      if (t && t->text == s.text) return R::Done;
      if (!timedOut(s)) return R::Running;
      // With no active object, `why` already holds the reason from the lookup; otherwise one of
      // these two lines supplies it.
      if (o && !t) why = quoted(s.name) + " has no Text";
      if (t) why = quoted(s.name) + " shows " + quoted(t->text);
      return fail("timed out after " + number(s.timeout) + " s: " + why);
    }

    case ScriptAction::ExpectText: {
      // Unlike waitText, this also reads an inactive label; a mismatch then mentions that it is
      // inactive.
      GameObject* o = anyObject(engine, s.name, why);
      if (!o) return fail(why);
      const Text* t = o->getComponent<Text>();
      if (!t) return fail(quoted(s.name) + " has no Text");
      if (t->text != s.text)
        return fail("expected " + quoted(s.text) + ", found " + quoted(t->text) +
                    (o->activeInHierarchy() ? "" : " (the label is inactive)"));
      return R::Done;
    }

    case ScriptAction::ExpectActive: {
      GameObject* o = anyObject(engine, s.name, why);
      if (!o) return fail(why);
      if (o->activeInHierarchy() != s.flag)
        return fail("expected " + quoted(s.name) + " to be " + activeWord(s.flag) + ", it is " +
                    activeWord(o->activeInHierarchy()));
      return R::Done;
    }

    case ScriptAction::ExpectSlider: {
      GameObject* o = anyObject(engine, s.name, why);
      if (!o) return fail(why);
      const Slider* sl = o->getComponent<Slider>();
      if (!sl) return fail(quoted(s.name) + " has no Slider");
      // A difference equal to the tolerance passes. With the default 1e-4 and 0.5 expected,
      // 0.50005 passes and 0.5002 fails.
      if (std::fabs(sl->value() - s.value) > s.tolerance)
        return fail("expected the value " + number(s.value) + ", found " + number(sl->value()));
      return R::Done;
    }

    case ScriptAction::ExpectToggle: {
      GameObject* o = anyObject(engine, s.name, why);
      if (!o) return fail(why);
      const Toggle* t = o->getComponent<Toggle>();
      if (!t) return fail(quoted(s.name) + " has no Toggle");
      if (t->isOn() != s.flag)
        return fail(std::string("expected it ") + (s.flag ? "on" : "off") + ", it is " + (t->isOn() ? "on" : "off"));
      return R::Done;
    }

    case ScriptAction::ExpectStore: {
      for (const ProgressStore::Entry& e : engine.store().entries()) {
        if (e.key != s.name) continue;
        using T = ProgressStore::Entry::Type;
        // A break leaves only the switch and leads to the message about the wrong type. Types are
        // not converted: a stored float 3 does not satisfy "int": 3.
        switch (s.storeType) {
          case ScriptStep::StoreType::Int:
            if (e.type != T::Int) break;
            if (e.i != s.storeInt) return fail("expected " + std::to_string(s.storeInt) + ", found " + std::to_string(e.i));
            return R::Done;
          case ScriptStep::StoreType::Float:
            if (e.type != T::Float) break;
            if (std::fabs(e.f - s.storeFloat) > s.tolerance)
              return fail("expected " + number(s.storeFloat) + ", found " + number(e.f));
            return R::Done;
          case ScriptStep::StoreType::String:
            if (e.type != T::String) break;
            if (e.s != s.storeString) return fail("expected " + quoted(s.storeString) + ", found " + quoted(e.s));
            return R::Done;
        }
        // Indexed by both the store's type and the step's, so the two enums must list int, float
        // and string in this same order.
        const char* types[] = {"an int", "a float", "a string"};
        return fail(quoted(s.name) + " holds " + types[static_cast<int>(e.type)] + ", not " +
                    types[static_cast<int>(s.storeType)]);
      }
      return fail("the store has no key " + quoted(s.name));
    }

    case ScriptAction::Dump: {
      nlohmann::json state = dumpState(engine);
      if (s.name == "-") {
        output_(state.dump(2) + "\n");
        return R::Done;
      }
      Status written = writeJsonFile(s.name, state);
      if (!written) return fail("cannot write the dump: " + written.message());
      return R::Done;
    }

    case ScriptAction::Screenshot: {
      // The renderer reads the picture back at the end of this frame, UI included.
      Renderer* renderer = engine.findModule<Renderer>();
      if (!renderer || !renderer->ready())
        return fail("screenshots need the game window (run without --headless, under xvfb-run on a server)");
      // Requested once; later calls only wait for the picture and then read its status.
      if (first) {
        state_.phase = 1;
        renderer->requestScreenshot(s.name, Time::frameCount(), /*quitAfter=*/false);
        return R::Running;
      }
      if (renderer->screenshotPending()) return R::Running;
      if (!renderer->lastScreenshotStatus()) return fail(renderer->lastScreenshotStatus().message());
      return R::Done;
    }

    case ScriptAction::Autopilot:
      // The switch is a callback that may be unset, and calling an empty one would throw.
      if (!autopilot_) return fail("this game has no autopilot to switch");
      autopilot_(s.flag);
      return R::Done;

    case ScriptAction::Quit:
      // Nothing to do here, because gui() ends the run when it sees this action.
      return R::Done;
  }
  return fail("unknown step");
}

}  // namespace racer
