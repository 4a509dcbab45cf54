#pragma once
// ScriptRunner: runs an automation script (script.h) against the running game,
// one step at a time across frames, in the GUI pass of each frame (after the UI
// module's, so a press is handled like any click of that frame).
//
// A step that completes in the frame it starts (a press, an expectation) lets the
// next step start in the following frame, so its effects have run through one
// frame loop; a step that waited (a wait, a key press, a scene load) hands over to
// the next step in the frame it completes. Injected keys and touches take effect
// in the next frame's beginFrame, as device input would.
//
// The run ends when the last step completes (the engine is asked to quit with 0)
// or a step fails (quit with 1; failure() names the step and what was found).
#include <functional>
#include <string>

#include "platform/engine/engine_module.h"
#include "platform/script/script.h"

namespace racer {

class Engine;
class GameObject;

class ScriptRunner : public EngineModule {
 public:
  enum class Outcome { Running, Passed, Failed };

  explicit ScriptRunner(Script script);

  Outcome outcome() const { return outcome_; }
  /// One line naming the failed step and what was found (empty unless failed).
  const std::string& failure() const { return failure_; }
  /// Index of the step running now (== step count once all passed).
  size_t currentStep() const { return index_; }
  const Script& script() const { return script_; }

  /// After the frame loop: 0 when the script passed, else 1 with the reason on stderr
  /// (a failed step, or a run that stopped before the script ended).
  int finishRun() const;

  /// What {"autopilot": on} switches: the game hands the player's car to its computer driver
  /// (the engine knows no cars). Without a handler the step fails.
  void setAutopilotHandler(std::function<void(bool)> handler) { autopilot_ = std::move(handler); }

  /// Where {"dump": "-"} writes (standard output unless replaced, e.g. by tests).
  void setOutput(std::function<void(const std::string&)> output) { output_ = std::move(output); }

  void gui(Engine& engine) override;
  void sceneLoaded(Engine& engine, Scene& scene) override;

 private:
  enum class StepResult { Running, Done, Failed };
  struct StepState {
    bool started = false;
    int phase = 0;
    double startTime = 0;
    double startUnscaled = 0;
    uint64_t startFrame = 0;
    int loadsAtStart = 0;
  };

  StepResult run(Engine& engine, const ScriptStep& step);
  StepResult fail(std::string what);
  GameObject* activeObject(Engine& engine, const std::string& name, std::string& why) const;
  GameObject* anyObject(Engine& engine, const std::string& name, std::string& why) const;
  bool timedOut(const ScriptStep& step) const;
  std::string describe(size_t index) const;

  Script script_;
  size_t index_ = 0;
  StepState state_;
  Outcome outcome_ = Outcome::Running;
  std::string failure_;
  std::string stepError_;
  int sceneLoads_ = 0;
  std::function<void(const std::string&)> output_;
  std::function<void(bool)> autopilot_;
};

}  // namespace racer
