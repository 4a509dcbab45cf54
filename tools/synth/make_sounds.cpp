// make_sounds: writes every game sound into assets/sounds (mono Ogg Vorbis).
//   make_sounds                       all sounds into the game's sound folder
//   make_sounds --out DIR --only nitro --only countdown
//   make_sounds --wav --out DIR       16-bit WAV files instead (to listen to or edit)
//   make_sounds --list                names, lengths and users, one a line
//   make_sounds --report              level, seam and spectrum figures of each sound
// The output is the same, byte for byte, on every run with the same libvorbis.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "ogg_vorbis_writer.h"
#include "platform/audio/wav_file.h"
#include "sound_analysis.h"
#include "sound_catalog.h"

#ifndef RACER_SOUNDS_DIR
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
}  // namespace

int main(int argc, char** argv) {
  std::string out = RACER_SOUNDS_DIR;
  std::vector<std::string> only;
  bool list = false, doReport = false, asWav = false;
  CLI::App app{"Generates the game's sounds as Ogg Vorbis files."};
  app.add_option("--out,-o", out, "folder to write into (created if missing)");
  app.add_option("--only", only, "make only these sounds (names without extension)");
  app.add_flag("--wav", asWav, "write 16-bit WAV files instead of Ogg Vorbis");
  app.add_flag("--list", list, "list the sounds and exit");
  app.add_flag("--report", doReport, "print level, seam and spectrum figures (nothing written)");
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
  if (!doReport) std::filesystem::create_directories(out, ec);
  int failures = 0;
  for (const SoundEntry& e : SoundCatalog::all()) {
    if (!wanted(e)) continue;
    const std::vector<float> samples = e.render();
    if (doReport) {
      report(e, samples);
      continue;
    }
    const auto file = std::filesystem::path(out) / (e.name + (asWav ? ".wav" : ".ogg"));
    const Status st = asWav ? writeWav(file, samples, e.sampleRate, 1)
                            : writeOggVorbis(file, samples, e.sampleRate, 1, e.compression());
    if (!st) {
      std::fprintf(stderr, "make_sounds: %s\n", st.message().c_str());
      ++failures;
      continue;
    }
    std::printf("%s (%.2f s)\n", file.string().c_str(), double(samples.size()) / e.sampleRate);
  }
  return failures == 0 ? 0 : 1;
}
