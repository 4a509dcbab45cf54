/*
 * Feeds arbitrary bytes to the program's readers, one target per format, and writes the valid
 * inputs a fuzzer starts from. A run passes if it returns normally: refusing the input is as good
 * as accepting it, so results are mostly dropped. Readers that load by name share one lazily built
 * World, whose folder receives the input as a file; the others parse the bytes in memory. The
 * track builder and the store use small binary layouts, each with an encoder here that must change
 * together with its decoder. Target names also serve as seed folder names.
 */
#include "fuzz_targets.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "data/audio_data.h"
#include "data/input_data.h"
#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/audio/ogg_vorbis_file.h"
#include "platform/audio/wav_file.h"
#include "platform/core/log.h"
#include "platform/json/json_file.h"
#include "platform/render/material.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/services/quality_settings.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "track/track_definition.h"
#include "track/track_geometry.h"

namespace racer::fuzz {

namespace {

namespace fs = std::filesystem;

const fs::path kShippedAssets = RACER_ASSET_DIR;

// Truncation matters because runs reuse the same file names: a shorter input must not keep the
// tail of a longer one before it.
void writeFile(const fs::path& p, std::span<const uint8_t> bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Borrows the bytes without copying or terminating them, so the view is valid only while the input
// is, and zero bytes inside it count as text.
std::string_view text(std::span<const uint8_t> in) {
  return {reinterpret_cast<const char*>(in.data()), in.size()};
}

// A scratch asset root for the readers that load by name: copies of the shipped templates and
// data assets, with the input written beside them as "Fuzz"; the other folders are links to the
// shipped ones. On tmpfs where there is one, so the store's syncs cost nothing.
class World {
 public:
  World() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps fuzzers running side by side out of each other's folders. Removing the
    // folder first clears what an ended process with the same id may have left.
    root_ = base / ("racer-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes");
    for (const auto& entry : fs::directory_iterator(kShippedAssets)) {
      const std::string name = entry.path().filename().string();
      if (name == "scenes") continue;
      // Runs write Fuzz.json into these two folders, so they must be real copies: through a link
      // the write would land among the shipped assets. The scenes folder is also written to, but
      // starts out empty.
      if (name == "templates" || name == "data") {
        fs::copy(entry.path(), root_ / name, fs::copy_options::recursive);
      } else {
        fs::create_directory_symlink(entry.path(), root_ / name);
      }
    }
    fs::create_directories(root_ / "store");
    Log::setLevel(LogLevel::Off);
    registerGameTypes();
    Engine::Config config;
    config.assetRoot = root_;
    // Keeps the engine's own progress in memory, apart from the store folder that runStore deletes
    // and rebuilds on each run.
    config.inMemoryStore = true;
    config.headless = true;
    engine_ = std::make_unique<StandardEngine>(config);
  }
  ~World() {
    // The engine goes before the files it loads from. The error_code form of remove_all reports
    // failure without throwing, which a destructor must not do.
    engine_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  const fs::path& root() const { return root_; }
  AssetDatabase& assets() { return engine_->assets(); }
  Engine& engine() { return *engine_; }

  /// After each run: the database remembers every asset a run asked for, so it is emptied now
  /// and then to keep a long run's memory flat.
  void tidy() {
    // The count is raised first, so the database is emptied on runs 500, 1000 and so on, not on
    // the first.
    if (++runs_ % 500 == 0) assets().clear();
  }

 private:
  fs::path root_;
  std::unique_ptr<StandardEngine> engine_;
  int runs_ = 0;
};

// Built on the first call and kept until the process exits, so targets that work purely in memory
// never pay for the folder and engine.
World& world() {
  static World w;
  return w;
}

void runScene(std::span<const uint8_t> in) {
  World& w = world();
  writeFile(w.root() / "scenes" / "Fuzz.json", in);
  auto scene = w.engine().readScene("Fuzz");
  w.tidy();
}

void runTemplate(std::span<const uint8_t> in) {
  World& w = world();
  writeFile(w.root() / "templates" / "Fuzz.json", in);
  // The database keeps assets by name and every input is called "Fuzz"; without this unload, load
  // could return the previous input's template instead of reading the new file.
  w.assets().unload<ObjectTemplate>("Fuzz");
  if (auto t = w.assets().load<ObjectTemplate>("Fuzz")) {
    // Copies are written and read back: the template must survive its own copy.
    Scene copies("Copies", /*playing=*/false, &w.assets());
    // Reached only by templates that loaded. The scene is declared inside the block, so it and its
    // copies are gone before the template is unloaded below.
    copies.instantiate(*t.value());
  }
  w.assets().unload<ObjectTemplate>("Fuzz");
  w.tidy();
}

template <class T>
void loadDataAsset(AssetDatabase& assets) {
  // Unloading on both sides makes the load read the file just written and leaves nothing behind
  // for the next run.
  assets.unload<T>("Fuzz");
  (void)assets.load<T>("Fuzz");
  assets.unload<T>("Fuzz");
}

// One input is tried as all six asset types. A file that suits one of them has the wrong shape for
// others, so a single seed exercises both loading and refusal.
void runDataAsset(std::span<const uint8_t> in) {
  World& w = world();
  writeFile(w.root() / "data" / "Fuzz.json", in);
  AssetDatabase& assets = w.assets();
  loadDataAsset<RaceData>(assets);
  loadDataAsset<PlayableVehicles>(assets);
  loadDataAsset<OpponentVehicles>(assets);
  loadDataAsset<PlayerPrefsData>(assets);
  loadDataAsset<AudioData>(assets);
  loadDataAsset<InputData>(assets);
  w.tidy();
}

// Only text that parses as JSON gets as far as the material reader; runQuality has the same two
// stages.
void runMaterial(std::span<const uint8_t> in) {
  auto json = parseJsonText(text(in), "fuzz.json");
  if (json) (void)Material::fromJson(json.value(), "fuzz.json");
}

void runQuality(std::span<const uint8_t> in) {
  auto json = parseJsonText(text(in), "quality.json");
  if (json) (void)QualitySettings::parse(json.value(), "quality.json");
}

// Each stage sees only what the one before accepted, so the builder gets definitions that passed
// the reader. Few mutated texts get that far, which is what runTrackBuilder makes up for.
void runTrack(std::span<const uint8_t> in) {
  auto json = parseJsonText(text(in), "track.json");
  if (!json) return;
  auto definition = TrackDefinition::fromJson(json.value(), "track.json");
  if (definition) (void)buildTrackGeometry(definition.value());
}

// ---- The track builder, fed definitions directly -------------------------------------------
//
// Bytes become a definition with every setting mapped into its range, so that the builder
// itself is what runs; one flag byte can make the points raw floats (any bits) instead.

class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> in) : in_(in) {}
  // Past the end of the input this returns 0 without advancing, so any input, even an empty one,
  // decodes to a complete definition.
  uint8_t u8() { return at_ < in_.size() ? in_[at_++] : 0; }
  uint16_t u16() { return uint16_t(u8() | (u8() << 8)); }
  uint32_t u32() { return uint32_t(u16()) | (uint32_t(u16()) << 16); }
  float unit() { return float(u8()) / 255.0f; }
  // Both ends can be reached: byte 0 gives lo and byte 255 gives hi. For a width in 6..40, byte
  // 128 gives about 23.1.
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
  // Copies the bits, since converting the integer's value could never produce NaN, infinities or
  // denormals.
  float raw() {
    const uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// Metres per step of a point's 16-bit coordinates: circuits of 300 m to 20 km across.
constexpr float kTrackScales[] = {0.005f, 0.02f, 0.05f, 0.3f};

// The order of the reads is the format. The settings take 23 bytes, then each point takes 7, or 11
// with raw positions, so the smallest track of four points fills 51 bytes.
TrackDefinition decodeTrack(std::span<const uint8_t> in) {
  Bytes b(in);
  TrackDefinition d;
  const uint8_t flags = b.u8();
  // Gives 4 to 63 points; a byte of 60 wraps round to 4 again.
  const int points = 4 + b.u8() % 60;
  // Bit 0 of the flags selects raw positions and bits 1 and 2 the scale: flags of 6 mean index 3,
  // or 0.3 m per step.
  const float scale = kTrackScales[(flags >> 1) & 3];
  d.resolution = b.range(0.5f, 10);
  d.kerbWidth = b.range(0, 3);
  d.kerbCurvature = b.range(0, 0.1f);
  d.barrierOffset = b.range(0.5f, 30);
  d.barrierHeight = b.range(0.3f, 5);
  // The modulus is the number of allowed values and the constant the smallest: 2 to 100
  // checkpoints here, 8 to 400 waypoints below.
  d.checkpoints = 2 + b.u8() % 99;
  d.routeWaypoints = 8 + b.u16() % 393;
  d.racingLine = b.unit();
  d.startDistance = b.range(0, 5000);
  d.gridSpacing = b.range(4, 20);
  d.groundMargin = b.range(0, 1000);
  d.scenery.trees = b.u16() % 301;
  d.scenery.stands = b.u8() % 51;
  d.scenery.lights = b.u8() % 101;
  d.scenery.signs = b.u8() % 101;
  // The mask keeps the low 30 bits, so the seed stays below 2^30.
  d.scenery.seed = b.u32() & ((1u << 30) - 1);
  for (int i = 0; i < points; ++i) {
    TrackControlPoint p;
    if (flags & 1) {
      p.position = {b.raw(), b.raw()};
    } else {
      p.position = {float(int16_t(b.u16())) * scale, float(int16_t(b.u16())) * scale};
    }
    p.width = b.range(6, 40);
    p.banking = b.range(-30, 30);
    p.elevation = b.range(-100, 200);
    d.points.push_back(p);
  }
  return d;
}

// The inverse of decodeTrack for a seed (positions at the finest scale that holds them).
std::vector<uint8_t> encodeTrack(const TrackDefinition& d) {
  // Lossy by design: a ranged setting is rounded to one of 256 levels, so a resolution comes back
  // within about 0.02 of the original.
  std::vector<uint8_t> out;
  auto u8 = [&](int v) { out.push_back(uint8_t(std::clamp(v, 0, 255))); };
  auto u16 = [&](int v) {
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t((v >> 8) & 0xff));
  };
  auto unit = [&](float v, float lo, float hi) { u8(int(std::lround((v - lo) / (hi - lo) * 255.0f))); };
  // Finds the coordinate farthest from zero, then the first scale that keeps it within 32000
  // steps, inside the signed 16-bit range. For 500 m, 0.005 would need 100000 steps, while 0.02
  // needs 25000 and is taken.
  float extent = 0;
  for (const auto& p : d.points) extent = std::max({extent, std::fabs(p.position.x), std::fabs(p.position.y)});
  int scaleIndex = 0;
  while (scaleIndex < 3 && extent / kTrackScales[scaleIndex] > 32000) ++scaleIndex;
  u8(scaleIndex << 1);
  // Counts are stored less their minimum, which the decoder adds back: 20 points are written as
  // 16.
  u8(int(d.points.size()) - 4);
  unit(d.resolution, 0.5f, 10);
  unit(d.kerbWidth, 0, 3);
  unit(d.kerbCurvature, 0, 0.1f);
  unit(d.barrierOffset, 0.5f, 30);
  unit(d.barrierHeight, 0.3f, 5);
  u8(d.checkpoints - 2);
  u16(d.routeWaypoints - 8);
  unit(d.racingLine, 0, 1);
  unit(d.startDistance, 0, 5000);
  unit(d.gridSpacing, 4, 20);
  unit(d.groundMargin, 0, 1000);
  // The cap keeps a larger count from wrapping in the decoder, where 301 would become 0.
  u16(std::min(d.scenery.trees, 300));
  u8(d.scenery.stands);
  u8(d.scenery.lights);
  u8(d.scenery.signs);
  u16(int(d.scenery.seed & 0xffff));
  u16(int(d.scenery.seed >> 16));
  for (const auto& p : d.points) {
    u16(int(std::lround(p.position.x / kTrackScales[scaleIndex])));
    u16(int(std::lround(p.position.y / kTrackScales[scaleIndex])));
    unit(p.width, 6, 40);
    unit(p.banking, -30, 30);
    unit(p.elevation, -100, 200);
  }
  return out;
}

// Goes round TrackDefinition::fromJson, so raw-float points reach the builder without the reader's
// checks.
void runTrackBuilder(std::span<const uint8_t> in) { (void)buildTrackGeometry(decodeTrack(in)); }

void runWav(std::span<const uint8_t> in) { (void)parseWav(in, "fuzz.wav"); }

// ---- The store --------------------------------------------------------------------------------
//
// Input: a flag byte (1: a database file, 2: a write-ahead log), the database's length (4 bytes,
// little-endian), its bytes, then the log's bytes.

constexpr uint8_t kHasMain = 1, kHasLog = 2;

// A null pointer means the file is absent, which differs from an empty file: that sets its flag
// and adds no bytes. A 4096-byte database with a log begins 3, 0, 16, 0, 0.
std::vector<uint8_t> encodeStore(const std::vector<uint8_t>* main, const std::vector<uint8_t>* log) {
  std::vector<uint8_t> out;
  out.push_back(uint8_t((main ? kHasMain : 0) | (log ? kHasLog : 0)));
  const uint32_t length = main ? uint32_t(main->size()) : 0;
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
  if (main) out.insert(out.end(), main->begin(), main->end());
  if (log) out.insert(out.end(), log->begin(), log->end());
  return out;
}

void runStore(std::span<const uint8_t> in) {
  World& w = world();
  const fs::path dir = w.root() / "store";
  std::error_code ec;
  // Starts from an empty folder, so neither a log nor any other file from the previous run can be
  // combined with this database.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path file = dir / "progress.db";
  const uint8_t flags = in.empty() ? 0 : in[0];
  uint32_t length = 0;
  // Length bytes missing from a short input count as zero.
  for (size_t i = 0; i < 4 && 1 + i < in.size(); ++i) length |= uint32_t(in[1 + i]) << (8 * i);
  const size_t start = std::min<size_t>(5, in.size());
  // The stated length is only a claim and is cut to what is there: an input of 105 bytes claiming
  // a million yields 100. That keeps both subspan calls within the input.
  const size_t mainBytes = std::min<size_t>(length, in.size() - start);
  if (flags & kHasMain) writeFile(file, in.subspan(start, mainBytes));
  // SQLite looks for the log under the database's name plus "-wal", so it has to be in place
  // before the store is opened.
  if (flags & kHasLog) writeFile(dir / "progress.db-wal", in.subspan(start + mainBytes));

  auto store = ProgressStore::open(file);
  // Reads each entry as text whatever its stored type, then the writes below, single and batched,
  // check that the store still works after opening such files.
  for (const auto& e : store->entries()) (void)store->getString(e.key);
  store->setInt("Currency", 100);
  {
    ProgressStore::Batch batch(*store);
    store->setString("Game Mode", "SINGLE PLAYER");
    store->setFloat("Best Time0", 61.5f);
  }
  (void)store->entries();
}

// The names are used three ways: findTarget matches them, writeSeeds spells them out as folders,
// and the replay test looks for inputs under them. Renaming one means changing writeSeeds and any
// saved input folder too.
constexpr Target kTargets[] = {
    {"scene", &runScene},
    {"template", &runTemplate},
    {"data_asset", &runDataAsset},
    {"material", &runMaterial},
    {"quality", &runQuality},
    {"track", &runTrack},
    {"track_builder", &runTrackBuilder},
    {"wav", &runWav},
    {"store", &runStore},
};

std::vector<uint8_t> readFile(const fs::path& p, size_t limit = SIZE_MAX) {
  std::ifstream in(p, std::ios::binary);
  // The whole file is read before the limit cuts it, so the limit bounds the result and not the
  // memory used on the way.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

void copyKind(const fs::path& from, const std::string& extension, const fs::path& to,
              size_t limit = SIZE_MAX) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.path().extension() != extension) continue;
    std::string name = entry.path().filename().string();
    // Spaces become underscores, so the seed names are single words on a command line.
    std::replace(name.begin(), name.end(), ' ', '_');
    const auto bytes = readFile(entry.path(), limit);
    writeFile(to / name, bytes);
  }
}

// Stores for the seeds, made with the store itself: written in a child that then dies, when
// `crash` is set, so that the last commits are left in the log.
void makeSeedStore(const fs::path& file, int entries, bool crash) {
  // The value kinds take turns: Key0 is an integer, Key1 a number, Key2 a text. Three entries
  // therefore cover all of them, and zero entries leave a store that was only opened.
  auto fill = [&](ProgressStore& s) {
    for (int i = 0; i < entries; ++i) {
      const std::string key = "Key" + std::to_string(i);
      if (i % 3 == 0) s.setInt(key, i);
      else if (i % 3 == 1) s.setFloat(key, float(i) / 3.0f);
      else s.setString(key, "value " + std::to_string(i));
    }
  };
  if (!crash) {
    auto store = ProgressStore::open(file);
    // Declared after the store, so it is destroyed first and its writes are committed before the
    // store closes.
    ProgressStore::Batch batch(*store);
    fill(*store);
    return;
  }
  if (const pid_t pid = ::fork(); pid == 0) {
    // release() gives up ownership so that no destructor closes the store, and _exit skips exit
    // handlers. SQLite folds the log into the database when the last connection closes, and here
    // that must not happen.
    auto* store = ProgressStore::open(file).release();
    {
      ProgressStore::Batch batch(*store);  // one commit: a small log
      fill(*store);
    }
    store->setInt("Currency", 250);  // and a second one after it
    ::_exit(0);
  } else {
    // The parent waits for the child to end, so the files are complete when writeSeeds reads them.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

}  // namespace

std::span<const Target> targets() { return kTargets; }

// The result points into the static table and stays valid; an unknown name gives null, on which
// the libFuzzer entry aborts.
const Target* findTarget(std::string_view name) {
  for (const Target& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

void writeSeeds(const fs::path& dir) {
  copyKind(kShippedAssets / "scenes", ".json", dir / "scene");
  copyKind(kShippedAssets / "templates", ".json", dir / "template");
  copyKind(kShippedAssets / "data", ".json", dir / "data_asset");
  copyKind(kShippedAssets / "materials", ".json", dir / "material");
  copyKind(kShippedAssets / "settings", ".json", dir / "quality");
  copyKind(kShippedAssets / "tracks", ".json", dir / "track");
  // Sounds ship as Ogg Vorbis: the WAV reader starts from them written as WAV files, whose
  // heads are enough to reach every chunk.
  fs::create_directories(dir / "wav");
  for (const auto& entry : fs::directory_iterator(kShippedAssets / "sounds")) {
    if (entry.path().extension() != ".ogg") continue;
    auto sound = readOggVorbis(entry.path());
    // A sound that can't be read is left out and the rest are still written.
    if (!sound) continue;
    auto bytes = encodeWav(sound.value().samples, sound.value().sampleRate, sound.value().channels);
    // The head is written for the full sound before this cut, so a long one becomes a seed that
    // promises more data than follows.
    if (bytes.size() > 16384) bytes.resize(16384);
    writeFile(dir / "wav" / entry.path().stem().concat(".wav"), bytes);
  }

  fs::create_directories(dir / "track_builder");
  // Only tracks that pass the reader can be encoded, so these seeds begin as buildable circuits,
  // up to rounding.
  for (const auto& entry : fs::directory_iterator(kShippedAssets / "tracks")) {
    auto json = readJsonFile(entry.path());
    if (!json) continue;
    auto def = TrackDefinition::fromJson(json.value(), entry.path().string());
    if (!def) continue;
    std::string name = entry.path().stem().string();
    std::replace(name.begin(), name.end(), ' ', '_');
    writeFile(dir / "track_builder" / name, encodeTrack(def.value()));
  }

  fs::create_directories(dir / "store");
  const fs::path scratch = fs::temp_directory_path() / ("racer-fuzz-seeds-" + std::to_string(::getpid()));
  struct Seed {
    const char* name;
    int entries;
    bool crash;
    bool withMain;
  };
  // "crashed" keeps both files, while "log_alone" is made the same way but drops the database,
  // leaving a log with nothing to apply to.
  for (const Seed& s : {Seed{"clean", 60, false, true}, Seed{"crashed", 60, true, true},
                        Seed{"log_alone", 30, true, false}, Seed{"empty", 0, false, true}}) {
    // Wiped before every seed, or a log left by a crashed store would be picked up by the next
    // one.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path file = scratch / "progress.db";
    makeSeedStore(file, s.entries, s.crash);
    const auto main = readFile(file);
    const fs::path walPath = scratch / "progress.db-wal";
    // Tested separately because readFile returns no bytes for a missing file as well as for an
    // empty one, and encodeStore marks the two differently.
    const bool haveLog = fs::exists(walPath);
    const auto log = haveLog ? readFile(walPath) : std::vector<uint8_t>();
    writeFile(dir / "store" / s.name,
              encodeStore(s.withMain ? &main : nullptr, haveLog ? &log : nullptr));
  }
  fs::remove_all(scratch);
}

}  // namespace racer::fuzz
