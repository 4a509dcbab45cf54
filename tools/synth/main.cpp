// racer_synth: writes a simple generated sound as an Ogg Vorbis or WAV file (by its name).
//   racer_synth --wave sine --freq 880 --seconds 0.25 --rate 22050 --out assets/sounds/sample_beep.ogg
#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "ogg_vorbis_writer.h"
#include "platform/audio/wav_file.h"
#include "sound_catalog.h"
#include "tone_synth.h"

// Turns the command line into one ToneSettings, renders it and passes the samples to one of two
// writers chosen by the output name. CLI11 stores each parsed value straight into the bound
// variable, so an option left out keeps the value it was initialised with. The waveform is read as
// text and converted after parsing, which gives a bad name its own exit code, 2; a failed write
// gives 1.
int main(int argc, char** argv) {
  using namespace racer;
  synth::ToneSettings s;
  std::string wave = "sine";
  std::string out;
  bool asFloat = false;
  CLI::App app{"Writes a generated test or placeholder sound as an Ogg Vorbis or WAV file."};
  app.add_option("--out,-o", out, "output file: Ogg Vorbis when it ends in .ogg, else WAV")->required();
  app.add_option("--wave", wave, "sine, square, saw, triangle or noise");
  app.add_option("--freq", s.frequency, "start frequency (Hz)")->check(CLI::PositiveNumber);
  app.add_option("--end-freq", s.endFrequency, "end frequency of a sweep (Hz)");
  app.add_option("--seconds", s.seconds, "length (s)")->check(CLI::PositiveNumber);
  app.add_option("--amp", s.amplitude, "peak level (0..1)")->check(CLI::Range(0.0, 1.0));
  app.add_option("--attack", s.attack, "fade-in (s)")->check(CLI::NonNegativeNumber);
  app.add_option("--release", s.release, "fade-out (s)")->check(CLI::NonNegativeNumber);
  app.add_option("--rate", s.sampleRate, "sample rate (Hz)")->check(CLI::Range(8000, 192000));
  app.add_option("--channels", s.channels, "1 or 2")->check(CLI::Range(1, 2));
  app.add_option("--seed", s.seed, "noise seed");
  app.add_flag("--float", asFloat, "WAV: write 32-bit float samples instead of 16-bit PCM");
  // The macro returns from main by itself on a bad option or on --help, so the code below runs
  // only with options that passed their checks.
  CLI11_PARSE(app, argc, argv);

  if (!synth::parseWaveform(wave, s.waveform)) {
    std::fprintf(stderr, "racer_synth: unknown waveform '%s'\n", wave.c_str());
    return 2;
  }
  auto samples = synth::ToneSynth::render(s);
  // The comparison is exact, case included: beep.ogg is encoded as Vorbis, while any other ending
  // goes to the WAV writer.
  const bool ogg = std::filesystem::path(out).extension() == ".ogg";
  synth::OggVorbisSettings compression;
  compression.quality = synth::kOggQuality;
  Status st = ogg ? synth::writeOggVorbis(out, samples, s.sampleRate, s.channels, compression)
                  : writeWav(out, samples, s.sampleRate, s.channels,
                             asFloat ? WavEncoding::Float32 : WavEncoding::Pcm16);
  if (!st) {
    std::fprintf(stderr, "racer_synth: %s\n", st.message().c_str());
    return 1;
  }
  return 0;
}
