// Automation scripts: whole runs of the racer command with --script, the checks
// made before a script runs, and the runner's waits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/ui_sample.h"
#include "platform/script/script.h"
#include "platform/script/script_runner.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"

namespace racer {
namespace {

namespace fs = std::filesystem;

/// Runs the racer command in this process; returns its exit status and what it wrote to stderr.
struct RunResult {
  int status;
  std::string errors;
};

// Takes the arguments without the program name, which is put in front because argv[0] holds it.
// The data directory carries the process id, so test processes running side by side do not delete
// each other's files, and it is removed once the run returns.
RunResult racer(std::vector<std::string> args) {
  const fs::path data = fs::temp_directory_path() / ("racer-script-test-" + std::to_string(::getpid()));
  fs::create_directories(data);
  args.insert(args.begin(), "racer");
  args.insert(args.end(), {"--data-dir", data.string(), "--log-level", "error"});
  // The pointers lead into the strings held by args, so this list is built after both inserts, and
  // args must stay unchanged until runMain returns.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStderr();
  const int status = runMain(static_cast<int>(argv.size()), argv.data());
  // Reading the text also ends the capture. Only one stderr capture can be open at a time, so the
  // next call of this helper depends on it.
  RunResult r{status, ::testing::internal::GetCapturedStderr()};
  fs::remove_all(data);
  return r;
}

std::string script(const char* name) { return std::string(RACER_SCRIPT_DIR) + "/" + name; }

TEST(ScriptRuns, TheUiSampleScriptPasses) {
  RunResult r = racer({"--script", script("ui_sample.json")});
  EXPECT_EQ(r.status, 0) << r.errors;
  // The exit status alone would let a passing run print stray messages, so stderr has to be empty
  // too.
  EXPECT_EQ(r.errors, "");
}

TEST(ScriptRuns, AFailedExpectationEndsTheRunWithOneLineNamingTheStep) {
  RunResult r = racer({"--script", script("ui_sample_fails.json")});
  EXPECT_EQ(r.status, 1);
  // The whole text is compared, so any extra line fails the test. The step number counts from 1
  // and the JSON pointer from 0, which is why step 3 is /steps/2.
  EXPECT_EQ(r.errors,
            "racer: script " + script("ui_sample_fails.json") +
                " failed at step 3 of 4 (/steps/2) {\"expectText\":\"Count Label\",\"text\":\"Clicks: 5\"}: "
                "expected \"Clicks: 5\", found \"Clicks: 1\"\n");
}

TEST(ScriptRuns, AMalformedScriptIsRefusedBeforeAnythingRunsNamingEachPlace) {
  RunResult r = racer({"--script", script("malformed.json")});
  // Status 2 marks a script refused by the checks; a script that started and then failed gives 1,
  // as in the test above.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("malformed.json: /steps/1/value: expected a number, found a string"),
            std::string::npos)
      << r.errors;
  // A second problem, in another step, must show up in the same output: the checks go on after the
  // first one they find.
  EXPECT_NE(r.errors.find("malformed.json: /steps/2/keyPress: unknown key \"NoSuchKey\""), std::string::npos)
      << r.errors;
}

TEST(ScriptRuns, ARunThatStopsBeforeTheScriptEndsFails) {
  // The same script passes without a frame limit in the first test, so the failure here comes from
  // stopping after 3 frames.
  RunResult r = racer({"--script", script("ui_sample.json"), "--frames", "3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("stopped at step"), std::string::npos) << r.errors;
}

TEST(ScriptChecks, EveryProblemIsReportedWithItsJsonPointer) {
  // Each row pairs a faulty script with a piece of the message it must give. The piece is searched
  // for, not compared whole, so a row may leave out the pointer or the end of a long message.
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {R"([])", "x.json: /: expected an object"},
      {R"({"steps": []})", "x.json: /steps: expected a non-empty array of steps, found an empty array"},
      {R"({"step": [{"quit": true}]})", "x.json: /step: unknown key"},
      {R"({"steps": [3]})", "x.json: /steps/0: expected a step object, found an integer"},
      {R"({"steps": [{"jump": 1}]})", "x.json: /steps/0: a step needs one of: loadScene, press"},
      {R"({"steps": [{"press": "A", "quit": true}]})", "found both \"press\" and \"quit\""},
      {R"({"steps": [{"press": ""}]})", "x.json: /steps/0/press: expected an object name (a non-empty string), found an empty string"},
      {R"({"steps": [{"press": "A", "value": 1}]})", "x.json: /steps/0/value: \"press\" takes no \"value\" (it takes nothing else)"},
      {R"({"steps": [{"setSlider": "A"}]})", "x.json: /steps/0: \"setSlider\" needs \"value\""},
      {R"({"steps": [{"setAxis": "Steer", "value": 1}]})", "x.json: /steps/0/setAxis: unknown axis \"Steer\""},
      {R"({"steps": [{"waitFrames": 2.5}]})", "x.json: /steps/0/waitFrames: expected a whole number of frames"},
      {R"({"steps": [{"waitText": "L", "text": "x", "timeout": 0}]})", "x.json: /steps/0/timeout: expected a number > 0"},
      {R"({"steps": [{"touch": [1]}]})", "x.json: /steps/0/touch: expected a screen point [x, y]"},
      {R"({"steps": [{"expectStore": "Money"}]})", "x.json: /steps/0: \"expectStore\" needs exactly one of"},
      {R"({"steps": [{"expectStore": "Money", "int": 1, "tolerance": 1}]})", "x.json: /steps/0/tolerance: a tolerance only applies"},
      {R"({"steps": [{"quit": false}]})", "x.json: /steps/0/quit: expected true"},
      {R"({"steps": [{"screenshot": "shot.jpg"}]})", "x.json: /steps/0/screenshot: expected a file name ending in .png"},
      {R"({"steps": [{"autopilot": "on"}]})", "x.json: /steps/0/autopilot: expected true or false, found a string"},
  };
  for (const auto& c : cases) {
    auto r = parseScript(nlohmann::json::parse(c.script), "x.json");
    // A script that is wrongly accepted ends the test here, and later rows are not tried; a wrong
    // message below is only recorded and the loop goes on.
    ASSERT_FALSE(r) << c.script;
    EXPECT_NE(r.message().find(c.message), std::string::npos) << c.script << "\n  gave: " << r.message();
  }
  // The counterpart of the table: a top-level "comment" is allowed although other unknown keys are
  // refused, and a tolerance is accepted with "float" where the table refuses it with "int".
  auto ok = parseScript(nlohmann::json::parse(R"({"comment": "fine", "steps": [
      {"keyHold": "w", "seconds": 1.5}, {"setAxis": "Horizontal", "value": -1},
      {"expectStore": "Best Lap", "float": 61.5, "tolerance": 0.01}, {"dump": "-"}]})"),
                        "x.json");
  ASSERT_TRUE(ok) << ok.message();
  // The script writes the key as a lower-case "w", so this also shows that key names need not be
  // in capitals.
  EXPECT_EQ(ok->steps[0].key, Key::W);
  EXPECT_EQ(ok->steps[2].storeType, ScriptStep::StoreType::Float);
}

// The runner inside an engine: waits and their timeouts.
struct Runner : ::testing::Test {
  // The engine member is built before this body runs, so the types are registered with the engine
  // already in place but before a test loads a scene. Each test gets a new fixture and so
  // registers them again.
  Runner() { registerUiSampleTypes(); }
  // The lambda changes one setting inside the initialiser and leaves the rest of the configuration
  // at its defaults.
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};

  // Parses the steps and hands the runner over to the engine, which owns it from then on; the
  // returned reference is good only while the engine keeps it. The steps run later, when the test
  // calls engine.run.
  ScriptRunner& start(const char* steps) {
    auto s = parseScript(nlohmann::json::parse(steps), "t.json");
    RACER_ASSERT(s.isOk());
    return engine.addModule(std::make_unique<ScriptRunner>(std::move(s.value())));
  }
};

TEST_F(Runner, WaitsUntilTheLabelShowsTheTextOrTimesOut) {
  ScriptRunner& runner = start(R"({"steps": [
      {"loadScene": "UiSample"},
      {"waitText": "Count Label", "text": "Clicks: 0", "timeout": 1},
      {"waitSeconds": 0.5},
      {"waitText": "Count Label", "text": "Clicks: 1", "timeout": 0.2}]})");
  engine.run(std::nullopt, 200);
  ASSERT_EQ(runner.outcome(), ScriptRunner::Outcome::Failed);
  // The index counts from 0, so 3 is the last wait: the load, the first waitText and the pause
  // have all passed. No step presses anything, so the label stays at "Clicks: 0" and the last wait
  // has to time out.
  EXPECT_EQ(runner.currentStep(), 3u);
  EXPECT_NE(runner.failure().find("timed out after 0.2 s: \"Count Label\" shows \"Clicks: 0\""), std::string::npos)
      << runner.failure();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 1);
  // 0.5 s of waiting, 0.2 s of timeout and a few frames of handing over.
  EXPECT_NEAR(Time::timeAsDouble(), 0.76, 0.05);
}

TEST_F(Runner, ALoadOfAMissingSceneFailsTheStep) {
  ScriptRunner& runner = start(R"({"steps": [{"loadScene": "NoSuchScene"}, {"quit": true}]})");
  engine.run(std::nullopt, 10);
  ASSERT_EQ(runner.outcome(), ScriptRunner::Outcome::Failed);
  EXPECT_NE(runner.failure().find("the scene did not load: there is no scene named 'NoSuchScene'"),
            std::string::npos)
      << runner.failure();
}

TEST_F(Runner, AScreenshotWithoutAWindowFailsTheStepAndWritesNothing) {
  const fs::path file = fs::temp_directory_path() / ("racer-script-shot-" + std::to_string(::getpid()) + ".png");
  // The path is pasted into the JSON text unescaped, so it must contain no quotes or backslashes.
  ScriptRunner& runner = start(
      (R"({"steps": [{"loadScene": "UiSample"}, {"screenshot": ")" + file.string() + R"("}, {"quit": true}]})").c_str());
  engine.run(std::nullopt, 10);
  ASSERT_EQ(runner.outcome(), ScriptRunner::Outcome::Failed);
  // Step 1 is the screenshot, so the scene did load and the failure belongs to the screenshot
  // itself.
  EXPECT_EQ(runner.currentStep(), 1u);
  EXPECT_NE(runner.failure().find("screenshots need the game window"), std::string::npos) << runner.failure();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Runner, TheAutopilotStepSwitchesTheGamesAutopilot) {
  ScriptRunner& runner = start(R"({"steps": [{"autopilot": true}, {"autopilot": false}, {"autopilot": true}]})");
  std::vector<bool> switched;
  // Set before engine.run, because the steps that call it run in there. It holds a reference to
  // the local list, so it must not be called after the test body ends.
  runner.setAutopilotHandler([&switched](bool on) { switched.push_back(on); });
  engine.run(std::nullopt, 10);
  EXPECT_EQ(runner.outcome(), ScriptRunner::Outcome::Passed) << runner.failure();
  // On, off and on again must arrive as three calls in script order. The script has no "quit"
  // step, so reaching its end is enough to pass.
  EXPECT_EQ(switched, (std::vector<bool>{true, false, true}));
}

TEST_F(Runner, TheAutopilotStepFailsWhenTheGameHasNone) {
  // Differs from the test above in that no handler is set, and the first autopilot step must then
  // fail with a message saying so.
  ScriptRunner& runner = start(R"({"steps": [{"autopilot": true}, {"quit": true}]})");
  engine.run(std::nullopt, 10);
  ASSERT_EQ(runner.outcome(), ScriptRunner::Outcome::Failed);
  EXPECT_NE(runner.failure().find("no autopilot"), std::string::npos) << runner.failure();
}

}  // namespace
}  // namespace racer
