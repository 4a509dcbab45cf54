#pragma once
// The windowed frame loop: one Engine::step per shown frame, with the real time between
// frames (capped at 0.1 s) or a fixed frame time when the run must be reproducible
// (screenshots, scripts).
//
// On the desktop the loop runs here and returns when the run ends. In the browser the page's
// animation-frame callback calls each step instead (a blocking loop would freeze the page):
// runFrameLoop returns at once, the engine lives on, and `finish` runs when the game quits.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace racer {

class Engine;

struct FrameLoopOptions {
  std::optional<uint64_t> frames;  ///< stop after this many frames
  std::optional<double> seconds;   ///< stop after this much game time (s)
  bool fixedFrames = false;        ///< every frame lasts frameTime instead of the time shown
  double frameTime = 0.02;         ///< length of a fixed frame (s), > 0
  std::function<void()> afterFirstFrame;  ///< called once the first frame has been stepped
};

/// Steps `engine` until it quits or a limit is reached, then returns `finish(engine)` (the
/// exit status) and destroys the engine. In the browser: returns 0 at once (see above).
int runFrameLoop(std::unique_ptr<Engine> engine, const FrameLoopOptions& options,
                 std::function<int(Engine&)> finish);

}  // namespace racer
