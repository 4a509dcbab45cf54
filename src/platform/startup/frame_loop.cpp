/*
 * Steps an engine until it quits or a frame or time limit is met, then computes the exit status
 * and destroys it. Run owns all that this needs, so the blocking desktop loop and the browser
 * callback share the same over, step and end. The limits are tested before each step, so a limit
 * of 0 frames steps none.
 */
#include "platform/startup/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/time/time.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include "platform/web/browser_page.h"
#endif

namespace racer {

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  std::unique_ptr<Engine> engine;
  FrameLoopOptions options;
  std::function<int(Engine&)> finish;
  uint64_t count = 0;
  double start = 0.0;
  Clock::time_point last = Clock::now();

  bool over() const {
    if (engine->quitRequested()) return true;
    if (options.frames && count >= *options.frames) return true;
    // The tolerance absorbs rounding in summed frame times: fifty frames of 0.02 s may add up to
    // just under 1.0, which would otherwise cost an extra frame.
    return options.seconds && Time::timeAsDouble() - start >= *options.seconds - 1e-9;
  }
  void step() {
    const auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // The first frame has no earlier one to measure from, so it counts as 1/60 s.
    if (count == 0 || dt <= 0) dt = 1.0 / 60.0;
    engine->step(options.fixedFrames ? options.frameTime : std::min(dt, 0.1));
    if (++count == 1 && options.afterFirstFrame) options.afterFirstFrame();
  }
  int end() {
    // The status must be taken before the reset, since both branches read the engine.
    const int code = finish ? finish(*engine) : engine->exitCode();
    engine.reset();
    return code;
  }
};

#if defined(__EMSCRIPTEN__)
void browserFrame(void* arg) {
  auto* run = static_cast<Run*>(arg);
  if (run->over()) {
    // Cancelled before the delete, so that no later callback receives the freed run.
    emscripten_cancel_main_loop();
    const int code = run->end();
    delete run;
    BrowserPage::ended(code);
    return;
  }
  run->step();
  BrowserPage::frameShown();
}
#endif

}  // namespace

int runFrameLoop(std::unique_ptr<Engine> engine, const FrameLoopOptions& options,
                 std::function<int(Engine&)> finish) {
  auto run = std::make_unique<Run>();
  run->engine = std::move(engine);
  run->options = options;
  run->finish = std::move(finish);
  run->start = Time::timeAsDouble();
#if defined(__EMSCRIPTEN__)
  BrowserPage::started(*run->engine);
  // The page's animation frames (fps 0), without pretending main never returns: the run is
  // on the heap and outlives main.
  emscripten_set_main_loop_arg(browserFrame, run.release(), 0, false);
  return 0;
#else
  while (!run->over()) run->step();
  return run->end();
#endif
}

}  // namespace racer
