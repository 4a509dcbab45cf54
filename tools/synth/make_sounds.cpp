// make_sounds: writes every game sound into assets/sounds (mono Ogg Vorbis).
//   make_sounds                       all sounds into the game's sound folder
//   make_sounds --out DIR --only nitro --only countdown
//   make_sounds --wav --out DIR       16-bit WAV files instead (to listen to or edit)
//   make_sounds --list                names, lengths and users, one a line
//   make_sounds --report              level, seam and spectrum figures of each sound
//   make_sounds --check               write nothing; fail naming each file that differs
// The output is the same, byte for byte, on every run with the same libvorbis.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "ogg_vorbis_writer.h"
#include "platform/audio/wav_file.h"
#include "sound_analysis.h"
#include "sound_catalog.h"

#ifndef RACER_SOUNDS_DIR
// A build can define this name to choose the folder; the fallback is a relative path and so
// depends on the working directory.
#define RACER_SOUNDS_DIR "assets/sounds"
#endif

namespace {
using namespace racer;
using namespace racer::synth;

void report(const SoundEntry& e, const std::vector<float>& s) {
  const Spectrum bands = SoundAnalysis::spectrum(s, e.sampleRate);
  std::printf("%-24s %6.2f s  peak %.3f  rms %.3f  dominant %7.1f Hz  centroid %7.1f Hz", e.name.c_str(),
              double(s.size()) / e.sampleRate, SoundAnalysis::peak(s), SoundAnalysis::rms(s),
              bands.peakFrequency(20.0, 8000.0), bands.centroid(20.0, 10000.0));
  if (e.kind == SoundKind::Loop) {
    const LoopSeam seam = SoundAnalysis::seam(s);
    std::printf("  seam %.4f (typical %.4f, largest %.4f)", seam.jump, seam.typicalStep, seam.largestStep);
  } else {
    std::printf("  ends %.4f %.4f", double(s.front()), double(s.back()));
  }
  std::printf("\n");
}

/// True when both files hold the same bytes (false when either cannot be read).
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::ostringstream ta, tb;
  ta << fa.rdbuf();
  tb << fb.rdbuf();
  return ta.str() == tb.str();
}
}  // namespace

int main(int argc, char** argv) {
  std::string out = RACER_SOUNDS_DIR;
  std::vector<std::string> only;
  bool list = false, doReport = false, asWav = false, check = false;
  CLI::App app{"Generates the game's sounds as Ogg Vorbis files."};
  app.add_option("--out,-o", out, "folder to write into (created if missing)");
  app.add_option("--only", only, "make only these sounds (names without extension)");
  app.add_flag("--wav", asWav, "write 16-bit WAV files instead of Ogg Vorbis");
  app.add_flag("--list", list, "list the sounds and exit");
  app.add_flag("--report", doReport, "print level, seam and spectrum figures (nothing written)");
  app.add_flag("--check", check, "write nothing; fail when a file in the folder is not what would be written");
  CLI11_PARSE(app, argc, argv);

  for (const std::string& name : only)
    if (!SoundCatalog::find(name)) {
      std::fprintf(stderr, "make_sounds: no sound named '%s' (see --list)\n", name.c_str());
      return 2;
    }
  auto wanted = [&](const SoundEntry& e) {
    if (only.empty()) return true;
    for (const std::string& n : only)
      if (n == e.name) return true;
    return false;
  };

  if (list) {
    for (const SoundEntry& e : SoundCatalog::all())
      std::printf("%s.ogg\t%s\t%d Hz\t%s\t%s\n", e.name.c_str(),
                  e.kind == SoundKind::Loop ? "loop" : "one-shot", e.sampleRate, e.usedBy.c_str(),
                  e.description.c_str());
    return 0;
  }

  std::error_code ec;
  // A check renders into a scratch folder and compares; the sounds folder is left alone.
  const std::filesystem::path scratch =
      check ? std::filesystem::temp_directory_path() / ("make_sounds_check_" + std::to_string(::getpid()))
            : std::filesystem::path(out);
  if (!doReport) std::filesystem::create_directories(scratch, ec);
  int failures = 0;
  std::vector<std::string> stale;
  for (const SoundEntry& e : SoundCatalog::all()) {
    if (!wanted(e)) continue;
    const std::vector<float> samples = e.render();
    if (doReport) {
      report(e, samples);
      continue;
    }
    const std::string fileName = e.name + (asWav ? ".wav" : ".ogg");
    const auto file = scratch / fileName;
    const Status st = asWav ? writeWav(file, samples, e.sampleRate, 1)
                            : writeOggVorbis(file, samples, e.sampleRate, 1, e.compression());
    if (!st) {
      std::fprintf(stderr, "make_sounds: %s\n", st.message().c_str());
      ++failures;
      continue;
    }
    if (check) {
      if (!sameBytes(file, std::filesystem::path(out) / fileName))
        stale.push_back((std::filesystem::path(out) / fileName).string());
      continue;
    }
    std::printf("%s (%.2f s)\n", file.string().c_str(), double(samples.size()) / e.sampleRate);
  }
  if (check) {
    std::filesystem::remove_all(scratch, ec);
    for (const std::string& s : stale) std::fprintf(stderr, "make_sounds: stale: %s\n", s.c_str());
    if (!stale.empty()) {
      std::fprintf(stderr, "make_sounds: rewrite with: cmake --build <build dir> --target sounds\n");
      return 1;
    }
    if (failures == 0) std::printf("make_sounds: every sound in %s is up to date\n", out.c_str());
  }
  return failures == 0 ? 0 : 1;
}
