// Frame times of the shipped scenes as a player gets them: every race scene with 12 cars, the
// computer driving each (the player's car too), in the chase and the helmet view, at each
// quality level, and the garage showroom; in a 1280x720 window without vsync.
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" race_frames [options]
//
//   --quick            one track (the first), 120 frames, no garage: for iterating
//   --tracks 0,2       races by number (default: every race of RaceData)
//   --levels Low,High  quality levels by name (default: Low,Medium,High)
//   --views chase      chase, helmet or both (default)
//   --frames N         frames measured per run (default 300)
//   --warmup S         seconds of game time played before measuring (default 6: the
//                      countdown, the start, the field spread out)
//   --no-garage, --garage-only
//   --memory           after each run, the process's resident memory split by kind (smaps)
//
// Each run opens its own engine and window. Per run it prints the median, 95th percentile and
// worst frame (wall time of one engine step: game, drawing, the picture shown), frames per
// second at the median, draw calls and triangles per frame (averaged), and the CPU time per
// frame of the main thread and of every other thread of the process (llvmpipe's rasteriser
// threads, the audio device's): a picture that costs pixels shows in the second. The load
// average is printed before and after: the machine's other work moves every figure.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "app/race_start.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "game/game_registry.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/services/quality_settings.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"
#include "presentation/race_camera.h"
#include "race/race_autopilot.h"

namespace racer {
namespace {

struct Options {
  std::vector<int> tracks;  // empty: all
  std::vector<std::string> levels{"Low", "Medium", "High"};
  std::vector<bool> helmet{false, true};
  int frames = 300;
  double warmup = 6.0;
  bool races = true;
  bool garage = true;
  bool memory = false;
};

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

/// Resident memory of the process by kind (MB), from /proc/self/smaps.
std::map<std::string, double> residentSplit() {
  std::map<std::string, double> kb;
  std::ifstream in("/proc/self/smaps");
  std::string line, kind = "other";
  while (std::getline(in, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
      // A mapping's header: address perms offset dev inode [path]
      std::istringstream h(line);
      std::string range, perms, offset, dev, inode, path;
      h >> range >> perms >> offset >> dev >> inode;
      std::getline(h, path);
      path.erase(0, path.find_first_not_of(' '));
      if (path == "[heap]") kind = "heap (malloc)";
      else if (path.empty()) kind = "anonymous maps (large mallocs, driver buffers)";
      else if (path.find("[stack") == 0) kind = "stacks";
      else if (path.find("libgallium") != std::string::npos || path.find("libLLVM") != std::string::npos ||
               path.find("dri") != std::string::npos || path.find("libGL") != std::string::npos)
        kind = "GL driver code (llvmpipe, LLVM)";
      else if (path.find(".so") != std::string::npos) kind = "other libraries";
      else if (path.find("memfd:") == 0 || path.find("/dev/shm") == 0 || path.find("SYSV") == 0)
        kind = "shared memory (window picture)";
      else if (path.find("racer") != std::string::npos || path.find("race_frames") != std::string::npos)
        kind = "program code";
      else kind = "other files: " + path.substr(path.rfind('/') + 1);
      continue;
    }
    if (line.rfind("Rss:", 0) == 0) kb[kind] += std::atof(line.c_str() + 4);
  }
  std::map<std::string, double> mb;
  for (auto& [k, v] : kb) mb[k] = v / 1024.0;
  return mb;
}

void printMemory() {
  double total = 0;
  for (auto& [kind, mb] : residentSplit()) {
    if (mb < 0.5) continue;
    std::printf("    %-50s %7.1f MB\n", kind.c_str(), mb);
    total += mb;
  }
  std::printf("    %-50s %7.1f MB\n", "resident in all", total);
}

std::unique_ptr<StandardEngine> openEngine(const std::string& title) {
  WindowOptions w;
  w.width = 1280;
  w.height = 720;
  w.vsync = false;
  w.title = title;
  Window::setLaunchOptions(w);
  Engine::Config c;
  c.headless = false;
  c.inMemoryStore = true;
  return std::make_unique<StandardEngine>(c);
}

struct Run {
  std::string scene, level, view;
  std::string error;
  std::vector<double> wallMs;
  double mainCpuMs = 0, otherCpuMs = 0;  // per frame
  double draws = 0, triangles = 0;       // per frame
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

void measure(StandardEngine& engine, const Options& o, Run& run) {
  Renderer* renderer = engine.findModule<Renderer>();
  const double mainStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < o.frames && !engine.quitRequested(); ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.step();
    run.wallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    run.draws += renderer->lastFrameStats().drawCalls;
    run.triangles += double(renderer->lastFrameStats().triangles);
  }
  const double n = std::max<double>(1, double(run.wallMs.size()));
  const double mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainStart;
  const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
  run.mainCpuMs = mainCpu * 1000.0 / n;
  run.otherCpuMs = (processCpu - mainCpu) * 1000.0 / n;
  run.draws /= n;
  run.triangles /= n;
}

bool setLevel(StandardEngine& engine, const std::string& level, Run& run) {
  auto* q = engine.findModule<QualitySettings>();
  const int index = q ? q->indexOf(level) : -1;
  if (index < 0) {
    run.error = "no quality level " + level;
    return false;
  }
  q->setLevel(index, true);
  return true;
}

Run raceRun(const Options& o, int race, const std::string& level, bool helmet) {
  Run run;
  run.level = level;
  run.view = helmet ? "helmet" : "chase";
  std::unique_ptr<StandardEngine> owned = openEngine("race_frames");
  StandardEngine& engine = *owned;
  auto* renderer = engine.findModule<Renderer>();
  RaceData* data = engine.assets().get<RaceData>("RaceData");
  if (!renderer || !renderer->ready()) run.error = "no renderer";
  else if (!data) run.error = "no RaceData";
  if (!run.error.empty() || !setLevel(engine, level, run)) return run;
  run.scene = raceSceneName(race, *data);
  engine.addModule(std::make_unique<RaceAutopilot>()).setEnabled(true);
  handOverRaceStart(engine.store(), *data, race, 3, 12, 0);
  if (Status s = engine.loadSceneNow(run.scene); !s) {
    run.error = s.message();
    return run;
  }
  const double start = Time::timeAsDouble();
  bool switched = !helmet;
  while (Time::timeAsDouble() - start < o.warmup && !engine.quitRequested()) {
    engine.step();
    if (!switched && Time::timeAsDouble() - start > 0.5)
      if (GameObject* rig = engine.scene().find("Race Camera"))
        if (auto* cam = rig->getComponent<RaceCamera>()) {
          cam->cycleCamera();
          switched = true;
        }
  }
  if (!switched) {
    run.error = "no Race Camera to switch to the helmet view";
    return run;
  }
  measure(engine, o, run);
  if (o.memory) printMemory();
  return run;
}

Run garageRun(const Options& o, const std::string& level) {
  Run run;
  run.scene = "Garage";
  run.level = level;
  run.view = "showroom";
  std::unique_ptr<StandardEngine> owned = openEngine("race_frames");
  StandardEngine& engine = *owned;
  auto* renderer = engine.findModule<Renderer>();
  if (!renderer || !renderer->ready()) run.error = "no renderer";
  if (!run.error.empty() || !setLevel(engine, level, run)) return run;
  if (Status s = engine.loadSceneNow("Garage"); !s) {
    run.error = s.message();
    return run;
  }
  for (int i = 0; i < 3; ++i) engine.step();
  GameObject* play = engine.scene().find("Play Button");
  auto* ui = engine.findModule<UiSystem>();
  if (!play || !ui || !ui->click(*play)) {
    run.error = "no Play Button to open the showroom";
    return run;
  }
  const double start = Time::timeAsDouble();
  while (Time::timeAsDouble() - start < 2.0 && !engine.quitRequested()) engine.step();
  measure(engine, o, run);
  if (o.memory) printMemory();
  return run;
}

void printHeader() {
  std::printf("%-20s %-7s %-9s %7s %7s %7s %6s %6s %8s %8s %8s\n", "scene", "level", "view", "med ms",
              "p95 ms", "worst", "fps", "draws", "k tris", "main ms", "other ms");
}

void printRun(const Run& r) {
  if (!r.error.empty()) {
    std::printf("%-20s %-7s %-9s %s\n", r.scene.c_str(), r.level.c_str(), r.view.c_str(), r.error.c_str());
    return;
  }
  const double median = percentile(r.wallMs, 0.5);
  std::printf("%-20s %-7s %-9s %7.1f %7.1f %7.1f %6.1f %6.0f %8.1f %8.1f %8.1f\n", r.scene.c_str(),
              r.level.c_str(), r.view.c_str(), median, percentile(r.wallMs, 0.95),
              *std::max_element(r.wallMs.begin(), r.wallMs.end()), median > 0 ? 1000.0 / median : 0.0,
              r.draws, r.triangles / 1000.0, r.mainCpuMs, r.otherCpuMs);
  std::fflush(stdout);
}

int usage(const char* why) {
  std::fprintf(stderr,
               "race_frames: %s\nusage: race_frames [--quick] [--tracks 0,1] [--levels Low,Medium,High] "
               "[--views chase,helmet] [--frames N] [--warmup S] [--no-garage|--garage-only] [--memory]\n",
               why);
  return 2;
}

}  // namespace
}  // namespace racer

int main(int argc, char** argv) {
  using namespace racer;
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--quick") {
      o.tracks = {0};
      o.frames = 120;
      o.garage = false;
    } else if (a == "--tracks") {
      o.tracks.clear();
      for (const std::string& t : split(value())) o.tracks.push_back(std::atoi(t.c_str()));
    } else if (a == "--levels") {
      o.levels = split(value());
    } else if (a == "--views") {
      o.helmet.clear();
      for (const std::string& v : split(value())) {
        if (v != "chase" && v != "helmet") return usage("views are chase and helmet");
        o.helmet.push_back(v == "helmet");
      }
    } else if (a == "--frames") {
      o.frames = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--warmup") {
      o.warmup = std::max(0.0, std::atof(value().c_str()));
    } else if (a == "--no-garage") {
      o.garage = false;
    } else if (a == "--garage-only") {
      o.races = false;
      o.garage = true;
    } else if (a == "--memory") {
      o.memory = true;
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (!std::getenv("DISPLAY")) return usage("no display (run under xvfb-run)");
  Log::setLevel(LogLevel::Error);
  registerGameTypes();

  int raceCount = 0;
  {
    Engine::Config c;
    c.inMemoryStore = true;
    StandardEngine engine(c);
    if (RaceData* data = engine.assets().get<RaceData>("RaceData")) raceCount = int(data->raceNames.size());
  }
  if (o.tracks.empty())
    for (int r = 0; r < raceCount; ++r) o.tracks.push_back(r);

  std::printf("load average before: %s\n", loadAverage().c_str());
  printHeader();
  if (o.races)
    for (int race : o.tracks) {
      if (race < 0 || race >= raceCount) return usage("no such race");
      for (const std::string& level : o.levels)
        for (bool helmet : o.helmet) printRun(raceRun(o, race, level, helmet));
    }
  if (o.garage)
    for (const std::string& level : o.levels) printRun(garageRun(o, level));
  std::printf("load average after: %s\n", loadAverage().c_str());
  return 0;
}
