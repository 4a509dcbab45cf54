#pragma once
// Game time as the behaviours see it. The frame loop owns the clock and writes
// it; game code only reads it:
//   Time::deltaTime()   frame time in seconds, scaled (the fixed step length inside a fixed step)
//   Time::time()        game time in seconds, scaled
//   Time::timeScale()   0 stops game time and the fixed steps; frame updates still run
#include <cstdint>

namespace racer {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;  ///< physics step (s)

  static float deltaTime() { return float(state().inFixedStep ? state().fixedDeltaTime : state().deltaTime); }
  static float unscaledDeltaTime() { return float(state().unscaledDeltaTime); }
  static float fixedDeltaTime() { return float(state().fixedDeltaTime); }
  static float time() { return float(state().inFixedStep ? state().fixedTime : state().time); }
  static double timeAsDouble() { return state().inFixedStep ? state().fixedTime : state().time; }
  static float fixedTime() { return float(state().fixedTime); }
  static float unscaledTime() { return float(state().unscaledTime); }
  static float realtimeSinceStartup() { return float(state().realTime); }
  static uint64_t frameCount() { return state().frameCount; }
  static float timeScale() { return float(state().timeScale); }
  static void setTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
  static bool inFixedStep() { return state().inFixedStep; }

  /// The clock itself; only the frame loop and tests write it.
  struct State {
    double deltaTime = 0;          ///< scaled frame time (s)
    double unscaledDeltaTime = 0;  ///< frame time before scaling (s)
    double fixedDeltaTime = kFixedDeltaTime;
    double time = 0;          ///< scaled game time at the start of this frame (s)
    double fixedTime = 0;     ///< game time of the current / last fixed step (s)
    double unscaledTime = 0;  ///< unscaled time since start (s)
    double realTime = 0;      ///< wall-clock time since start (s)
    double timeScale = 1;
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
  };
  static State& state();
  /// Back to time 0, scale 1 (engine start, tests).
  static void reset() { state() = State{}; }
};

}  // namespace racer
