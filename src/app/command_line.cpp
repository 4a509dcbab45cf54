/*
 * Turns the command line into one run: checkpoint editing, race scene making, a race command, an
 * autopilot race or the game itself. CLI11 fills one options struct per tool; runMain then sets
 * the log level, registers the game's types and calls the first tool asked for, after copying in
 * the general options it uses. With no tool named, runGame builds the engine, adds the script
 * modules, loads the first scene and runs it headless or in a window, in that order.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/option_checks.h"
#include "app/race_commands.h"
#include "app/race_run_command.h"
#include "app/race_scene_command.h"
#include "app/sample_behaviours.h"
#include "app/startup_quality.h"
#include "app/ui_sample.h"
#include "game/game_registry.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/script/script_runner.h"
#include "platform/startup/frame_loop.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/window/window.h"
#include "race/race_autopilot.h"

namespace racer {

namespace {

// What the game itself starts with. CLI11 writes into these fields, so their initial values are
// the defaults; an empty string means not given.
struct Options {
  bool headless = false;
  std::string scene;
  std::optional<uint64_t> frames;
  std::optional<double> seconds;
  std::string dataDir;
  std::string assetDir;
  uint64_t seed = 1;
  std::string logLevel = "info";
  double frameTime = 0.02;
  std::string script;
  std::string screenshot;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::vector<float> safeArea;  // left, top, right, bottom margins (screen points)
  std::string quality;
  std::string storeLog;
};

// The store's entries as one JSON line: [[key, "int" | "float" | "string", value], ...] in key
// order. The crash harness reads these back to know every state a run passes through.
void logStoreState(std::ostream& out, const ProgressStore& store) {
  nlohmann::json state = nlohmann::json::array();
  for (const ProgressStore::Entry& e : store.entries()) {
    switch (e.type) {
      case ProgressStore::Entry::Type::Int: state.push_back({e.key, "int", e.i}); break;
      case ProgressStore::Entry::Type::Float: state.push_back({e.key, "float", e.f}); break;
      case ProgressStore::Entry::Type::String: state.push_back({e.key, "string", e.s}); break;
    }
  }
  // Indent -1 keeps the array on one line. The replace handler writes U+FFFD for bytes that are
  // not UTF-8, where the default handler would throw out of the commit listener.
  out << state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // A process killed right after a commit would lose a line still in the stream's buffer.
  out.flush();
}

int fail(const std::string& message) {
  std::fprintf(stderr, "racer: %s\n", message.c_str());
  return 2;
}

int runGame(const Options& o) {
  // Without --script an empty Script counts as loaded. A script file is loaded before the engine
  // is built, so a bad one ends the run early.
  Result<Script> script = o.script.empty() ? Result<Script>(Script{}) : loadScriptFile(o.script);
  if (!script) return fail(script.message());
  Engine::Config config;
  // The test stops at its first false part, so --headless does not even look for a display. A run
  // that finds no display carries on headless, unless a screenshot was asked for.
  const bool wantWindow = !o.headless && Window::displayPresent() && Window::videoAvailable();
  if (!o.headless && !wantWindow) Log::info("app", "no display: running headless");
  if (!o.screenshot.empty() && !wantWindow)
    return fail("--screenshot needs a display (run it under xvfb-run, without --headless)");
  config.headless = !wantWindow;
  WindowOptions window;
  window.width = o.width;
  window.height = o.height;
  window.fullscreen = o.fullscreen;
  if (o.safeArea.size() == 4) window.safeArea = {o.safeArea[0], o.safeArea[1], o.safeArea[2], o.safeArea[3]};
  window.vsync = o.screenshot.empty();
  Window::setLaunchOptions(window);
  config.frameTime = o.frameTime;
  config.seed = o.seed;
  if (!o.dataDir.empty()) config.dataDir = o.dataDir;
  if (!o.assetDir.empty()) config.assetRoot = o.assetDir;
  // Held by pointer because runFrameLoop takes the engine over at the end. Moving the pointer
  // leaves the object where it is, so references to it taken here stay valid.
  auto owned = std::make_unique<StandardEngine>(config);
  Engine& engine = *owned;
  std::shared_ptr<std::ofstream> storeLog;
  if (!o.storeLog.empty()) {
    // Shared with the commit listener: on return this local is destroyed before the engine, and
    // the listener's copy keeps the file open for as long as the listener exists. Append mode
    // keeps the lines of earlier runs.
    storeLog = std::make_shared<std::ofstream>(o.storeLog, std::ios::app);
    if (!*storeLog) return fail("--store-log: cannot write '" + o.storeLog + "'");
    logStoreState(*storeLog, engine.store());
    engine.store().setCommitListener(
        [storeLog](const ProgressStore& store) { logStoreState(*storeLog, store); });
  }
  Renderer* renderer = engine.findModule<Renderer>();
  if (wantWindow && (!renderer || !renderer->ready())) {
    std::fprintf(stderr, "racer: cannot open the game window (see the log above); --headless runs without one\n");
    return 1;
  }
  Result<StartupQuality> quality = applyStartupQuality(engine, o.quality);
  if (!quality) return fail(quality.message());
  // With --screenshot, --frames also names the frame to write: --frames 30 writes frame 30, and
  // without it frame 1 is written.
  if (renderer && !o.screenshot.empty())
    renderer->requestScreenshot(o.screenshot, o.frames.value_or(1), /*quitAfter=*/true);
  // The engine owns the runner; the pointer stays null without a script. The script is moved out
  // of its Result, which must not be read after this.
  ScriptRunner* runner = o.script.empty() ? nullptr
                         : &engine.addModule(std::make_unique<ScriptRunner>(std::move(script.value())));
  if (runner) {
    RaceAutopilot& autopilot = engine.addModule(std::make_unique<RaceAutopilot>());
    runner->setAutopilotHandler([&autopilot](bool on) { autopilot.setEnabled(on); });
  }
  std::string sceneName = o.scene.empty() ? "Garage" : o.scene;
  // A script that opens with its own scene load makes loading Garage first pointless, so that load
  // is skipped. An explicit --scene is loaded whatever the script starts with.
  const bool scriptLoadsScene = o.scene.empty() && runner && runner->script().startsWithSceneLoad();
  Status loaded = scriptLoadsScene ? Status::ok() : engine.loadSceneNow(sceneName);
  if (!loaded) {
    std::fprintf(stderr, "racer: cannot load scene '%s':\n%s\n", sceneName.c_str(),
                 loaded.message().c_str());
    return 1;
  }
  // The script decides the exit status if there is one, otherwise the engine does. The engine is a
  // parameter because the window path has given up its pointer by then.
  auto finish = [runner](Engine& e) { return runner ? runner->finishRun() : e.exitCode(); };
  if (!wantWindow) {
    engine.run(o.seconds, o.frames);
    return finish(engine);
  }
  FrameLoopOptions loop;
  loop.frames = o.frames;
  loop.seconds = o.seconds;
  loop.fixedFrames = !o.screenshot.empty() || runner;
  loop.frameTime = o.frameTime;
  loop.afterFirstFrame = [&engine, first = quality.value()] { saveFirstRunQuality(engine, first); };
  return runFrameLoop(std::move(owned), loop, finish);
}

}  // namespace

int runMain(int argc, char** argv) {
  Options o;
  // Upper bounds keep a typo from running for ever: 100 million frames are 23 days of game
  // time at the headless frame; a race or a run of a million seconds is 11 days.
  constexpr int64_t kMostFrames = 100'000'000;
  constexpr double kMostSeconds = 1'000'000;
  CLI::App app{"racer: a car racing game"};
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.add_flag("--headless", o.headless, "Run without a window, audio device or real-time pacing");
  app.add_option("--scene", o.scene, "Scene to start in (a file under assets/scenes/)")->check(notEmpty());
  auto* framesOpt = app.add_option("--frames", o.frames, "Stop after this many frames")
                        ->check(wholeNumber(1, kMostFrames));
  auto* secondsOpt = app.add_option("--seconds", o.seconds, "Stop after this much game time (s)")
                         ->check(secondsUpTo(kMostSeconds));
  // Giving both is a parse error, so runGame can pass both limits on without choosing between
  // them.
  framesOpt->excludes(secondsOpt);
  app.add_option("--data-dir", o.dataDir, "Folder of the save store (default: the user's data folder)")
      ->check(notEmpty());
  app.add_option("--asset-dir", o.assetDir, "Folder holding the game's assets")->check(notEmpty());
  app.add_option("--seed", o.seed, "Seed of the random source (a whole number)")->check(seedNumber());
  app.add_option("--script", o.script, "Run an automation script (see docs/scripts.md); the run ends with it")
      ->check(notEmpty());
  app.add_option("--screenshot", o.screenshot,
                 "Write frame N (--frames N, default 1) of a windowed run to this PNG file, then quit")
      ->check(notEmpty());
  app.add_option("--store-log", o.storeLog,
                 "Append the save store's entries to this file after every commit, one JSON line each "
                 "(tools/crash_harness)")
      ->check(notEmpty());
  app.add_option("--width", o.width, "Window width (screen points)")->check(wholeNumber(160, 16384));
  app.add_option("--height", o.height, "Window height (screen points)")->check(wholeNumber(120, 16384));
  app.add_flag("--fullscreen", o.fullscreen, "Start fullscreen (F11 toggles)");
  app.add_option("--safe-area", o.safeArea,
                 "Margins the UI keeps clear, as a notched phone's: LEFT,TOP,RIGHT,BOTTOM (screen points)")
      ->delimiter(',')
      ->expected(4)
      ->check(CLI::Range(0.0f, 4096.0f));
  app.add_option("--quality", o.quality,
                 "Graphics quality for this run, not saved: a level name (Low, Medium, High) or number");
  app.add_option("--log-level", o.logLevel, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
  app.add_option("--frame-time", o.frameTime, "Length of a headless frame (s), 0 < t <= 0.25")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            try {
              // stod stops at the first character it cannot use, so used must reach the end:
              // "0.02s" reads as 0.02 but uses 4 of 5 characters and is refused. Text without a
              // number throws and ends in the same message.
              size_t used = 0;
              double d = std::stod(v, &used);
              if (used == v.size() && d > 0 && d <= 0.25) return "";
            } catch (...) {
            }
            return "expected a frame time above 0 and at most 0.25 s, got '" + v + "'";
          },
          "SECONDS"));

  // Race tools: the checkpoint editor and whole races driven by the computer.
  WaypointEditOptions waypointEdit;
  auto* edit = app.add_subcommand("edit", "Edit a scene's content and save it");
  edit->require_subcommand(1);
  // Passes an option the subcommand does not know to its parent, so --asset-dir may follow "edit
  // waypoints". Both levels need this, as an option climbs one parent at a time.
  edit->fallthrough();
  auto* editWaypointsCommand =
      edit->add_subcommand("waypoints", "Create, number and prune a race scene's checkpoints");
  editWaypointsCommand->fallthrough();
  editWaypointsCommand->add_option("--scene", waypointEdit.scene, "Race scene to edit")
      ->required()
      ->check(notEmpty());
  editWaypointsCommand->add_option("--total", waypointEdit.total, "Checkpoints wanted (1..100)")
      ->required()
      ->check(wholeNumber(1, 100));
  RaceSceneOptions raceScene;
  auto* raceSceneCommand = addRaceSceneCommand(app, raceScene);
  RaceRunOptions raceRun;
  auto* raceRunCommand = addRaceCommand(app, raceRun);
  AutopilotRaceOptions autopilot;
  // These zeros mean nothing by themselves: the two counts are copied to the autopilot's options
  // only if their option was given.
  int autopilotRacers = 0;
  int autopilotLaps = 0;
  bool autopilotOn = false;
  auto* autopilotFlag = app.add_flag(
      "--autopilot", autopilotOn,
      "Run race --race with the computer driving every car, then print the results");
  // The counts are checked against the race data once it is loaded; these bounds only keep
  // the numbers whole and sane.
  app.add_option("--race", autopilot.race, "Race number for --autopilot (default 0)")
      ->needs(autopilotFlag)
      ->check(wholeNumber(0, 9999));
  auto* racersOpt = app.add_option("--racers", autopilotRacers, "Racers for --autopilot, player included")
                        ->needs(autopilotFlag)
                        ->check(wholeNumber(1, 9999));
  auto* lapsOpt = app.add_option("--laps", autopilotLaps, "Laps for --autopilot")
                      ->needs(autopilotFlag)
                      ->check(wholeNumber(1, 9999));

  try {
    // Help and errors both arrive as exceptions. CallForHelp derives from ParseError, so it must
    // be caught first, or --help would end as an error with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    return fail(e.what());
  }

  LogLevel level = LogLevel::Info;
  parseLogLevel(o.logLevel, level);
  Log::setLevel(level);
  registerGameTypes();
  registerSampleTypes();
  registerUiSampleTypes();
  try {
    // Subcommands are tested before the --autopilot flag, so a command line holding both runs the
    // subcommand.
    if (*editWaypointsCommand) {
      waypointEdit.assetDir = o.assetDir;
      return editWaypoints(waypointEdit);
    }
    if (*raceSceneCommand) {
      raceScene.assetDir = o.assetDir;
      return makeRaceScene(raceScene);
    }
    if (*raceRunCommand) {
      // A folder already set in the race command's own options wins; the general option only fills
      // a gap.
      if (raceRun.assetDir.empty()) raceRun.assetDir = o.assetDir;
      if (raceRun.dataDir.empty()) raceRun.dataDir = o.dataDir;
      raceRun.frameTime = o.frameTime;
      return runRaceCommand(raceRun);
    }
    if (autopilotOn) {
      if (racersOpt->count() > 0) autopilot.racers = autopilotRacers;
      if (lapsOpt->count() > 0) autopilot.laps = autopilotLaps;
      autopilot.dataDir = o.dataDir;
      autopilot.assetDir = o.assetDir;
      autopilot.seed = o.seed;
      autopilot.frameTime = o.frameTime;
      if (o.seconds) autopilot.timeLimit = *o.seconds;
      return runAutopilotRace(autopilot);
    }
    return runGame(o);
  } catch (const std::exception& e) {
    // Exceptions from the tools and the game end here as a message and status 1.
    std::fprintf(stderr, "racer: %s\n", e.what());
    return 1;
  }
}

}  // namespace racer
