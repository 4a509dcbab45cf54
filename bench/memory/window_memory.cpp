// Where a run's memory goes: a 12-car race (or the garage) in a 1280x720 window, or the same
// race headless, stepped for a while; then the process's resident memory split by what holds it.
//
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" bench/memory/window_memory
//   bench/memory/window_memory --scene Garage --quality High --frames 300
//   bench/memory/window_memory --headless
//
// Options: --scene NAME (a race scene, "0Oval Speedway" by default, or "Garage"), --race N (the
// race the scene plays, 0), --racers N (12), --quality Low|Medium|High (Medium), --frames N
// (frames before the reading, 400: the countdown and a few seconds of racing), --headless.
//
// Prints VmRSS and VmHWM, then the resident memory by mapping: the program's heap (the main
// arena and the other threads' arenas, with what malloc holds in use), the GL driver's files
// (the rasteriser and its compiler), other shared libraries, thread stacks and the rest.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/race_start.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/render/renderer.h"
#include "platform/services/quality_settings.h"
#include "platform/startup/standard_engine.h"
#include "platform/window/window.h"
#include "race/race_autopilot.h"

namespace racer {
namespace {

struct Options {
  std::string scene = "0Oval Speedway";
  int race = 0;
  int racers = 12;
  std::string quality = "Medium";
  int frames = 400;
  bool headless = false;
  bool trim = false;  // hands the free heap back just before the reading
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--headless") o.headless = true;
    else if (a == "--scene" && hasValue) o.scene = argv[++i];
    else if (a == "--race" && hasValue) o.race = std::atoi(argv[++i]);
    else if (a == "--racers" && hasValue) o.racers = std::atoi(argv[++i]);
    else if (a == "--quality" && hasValue) o.quality = argv[++i];
    else if (a == "--frames" && hasValue) o.frames = std::atoi(argv[++i]);
    else if (a == "--trim") o.trim = true;
    else {
      std::fprintf(stderr, "window_memory: unknown option or missing value: %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

std::string statusLine(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return line;
  return std::string(key) + " ?";
}

/// What a mapping's name says holds it.
std::string kindOf(const std::string& name, unsigned long sizeKb) {
  if (name == "[heap]") return "heap: main arena";
  if (name.find("[stack") == 0) return "stacks";
  if (name.empty()) return sizeKb >= 60 * 1024 ? "anonymous: thread arenas (64 MB blocks)" : "anonymous: other (large blocks, JIT code, buffers)";
  if (name.find("LLVM") != std::string::npos) return "file: libLLVM (shader compiler)";
  if (name.find("dri") != std::string::npos || name.find("gallium") != std::string::npos ||
      name.find("libGL") != std::string::npos || name.find("glapi") != std::string::npos)
    return "file: GL driver";
  if (name.find("/memfd:") == 0 || name.find("/dev/shm") == 0 || name.find("SYSV") == 0) return "shared memory (window buffers)";
  if (name.find("/window_memory") != std::string::npos) return "file: this program";
  if (name[0] == '/') return "file: other libraries";
  return "other: " + name;
}

void printSplit() {
  std::ifstream in("/proc/self/smaps");
  std::map<std::string, std::pair<unsigned long, unsigned long>> kinds;  // rss, anonymous (kB)
  std::string kind;
  for (std::string line; std::getline(in, line);) {
    unsigned long lo = 0, hi = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &lo, &hi, perms) == 3 && line.find(':') > 20) {
      std::istringstream fields(line);
      std::string range, p, offset, dev, inode, name;
      fields >> range >> p >> offset >> dev >> inode;
      std::getline(fields >> std::ws, name);
      kind = kindOf(name, (hi - lo) / 1024);
      continue;
    }
    unsigned long kb = 0;
    if (std::sscanf(line.c_str(), "Rss: %lu kB", &kb) == 1) kinds[kind].first += kb;
    else if (std::sscanf(line.c_str(), "Anonymous: %lu kB", &kb) == 1) kinds[kind].second += kb;
  }
  unsigned long total = 0;
  for (const auto& [k, v] : kinds) total += v.first;
  std::printf("%-56s %9s %9s\n", "resident memory by mapping", "rss MB", "anon MB");
  for (const auto& [k, v] : kinds)
    std::printf("%-56s %9.1f %9.1f\n", k.c_str(), v.first / 1024.0, v.second / 1024.0);
  std::printf("%-56s %9.1f\n", "total", total / 1024.0);
  const struct mallinfo2 m = mallinfo2();
  std::printf("malloc (all arenas): in use %.1f MB, free in arenas %.1f MB, mmapped blocks %.1f MB\n",
              m.uordblks / 1048576.0, m.fordblks / 1048576.0, m.hblkhd / 1048576.0);
}

int run(const Options& o) {
  Engine::Config c;
  c.headless = o.headless;
  c.inMemoryStore = true;
  if (!o.headless) {
    WindowOptions w;
    w.width = 1280;
    w.height = 720;
    w.vsync = false;
    w.title = "window_memory";
    Window::setLaunchOptions(w);
  }
  registerGameTypes();
  StandardEngine engine(c);
  if (!o.headless) {
    auto* renderer = engine.findModule<Renderer>();
    if (!renderer || !renderer->ready()) {
      std::fprintf(stderr, "window_memory: no renderer (run under xvfb-run, or pass --headless)\n");
      return 1;
    }
  }
  if (auto* q = engine.findModule<QualitySettings>()) q->setLevel(q->indexOf(o.quality), true);
  if (o.scene != "Garage") {
    engine.addModule(std::make_unique<RaceAutopilot>()).setEnabled(true);
    RaceData* data = engine.assets().get<RaceData>("RaceData");
    if (!data) return std::fprintf(stderr, "window_memory: no RaceData\n"), 1;
    handOverRaceStart(engine.store(), *data, o.race, 3, o.racers, 0);
  }
  if (Status loaded = engine.loadSceneNow(o.scene); !loaded) {
    std::fprintf(stderr, "window_memory: %s\n", loaded.message().c_str());
    return 1;
  }
  for (int i = 0; i < o.frames; ++i) engine.step();
  if (o.trim) {
    const auto t0 = std::chrono::steady_clock::now();
    malloc_trim(0);
    std::printf("malloc_trim: %.2f ms\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("%s, %s, %s%s, after %d frames\n", o.scene.c_str(), o.quality.c_str(),
              o.headless ? "headless" : "1280x720 window",
              o.scene == "Garage" ? "" : (", " + std::to_string(o.racers) + " racers").c_str(), o.frames);
  std::printf("%s\n%s\n", statusLine("VmRSS").c_str(), statusLine("VmHWM").c_str());
  printSplit();
  return 0;
}

}  // namespace
}  // namespace racer

int main(int argc, char** argv) {
  racer::Options o;
  if (!racer::parse(argc, argv, o)) return 2;
  return racer::run(o);
}
