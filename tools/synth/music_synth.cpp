/*
 * Turns a list of notes into one loop of mono samples. Each audible note is rendered on its own by
 * Voices::note and added to shared dry, delay and reverb buffers, with the instruments that dip
 * under the kick kept apart until their gain curve is applied. The order matters after that: the
 * finished delay send goes through echo, its result feeds reverb, and only then are the three
 * mixed, cleared of offset, saturated and scaled to the peak.
 */
#include "music_synth.h"

#include <algorithm>
#include <cmath>

#include "biquad.h"
#include "rng.h"

namespace racer::synth {

namespace {
// The start must not be negative, because the remainder would then be negative and turn into a
// huge index. With a loop of 100 samples and a start of 95, sample 7 of the note lands at index 2;
// a note longer than the loop wraps more than once.
void addWrapped(std::vector<double>& loop, long start, const std::vector<double>& x, double gain) {
  if (gain == 0.0) return;
  const long n = long(loop.size());
  for (size_t k = 0; k < x.size(); ++k) loop[size_t((start + long(k)) % n)] += gain * x[k];
}

/// A delay line with a damped feedback path, run over the loop twice.
std::vector<double> echo(const std::vector<double>& send, size_t delay, double feedback, int rate) {
  const size_t n = send.size();
  // At least one slot is kept, since the position is taken modulo the line's size.
  std::vector<double> line(std::max<size_t>(delay, 1), 0.0), out(n);
  Biquad damp = Biquad::lowPass(rate, 3500.0);
  size_t at = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      // Reading the slot before overwriting it makes the delay exactly the line's length. The
      // line, position and filter carry over between the passes.
      const double y = line[at];
      line[at] = send[i] + feedback * damp.process(y);
      at = (at + 1) % line.size();
      if (pass == 1) out[i] = y;
    }
  return out;
}

/// A small mono reverb: parallel damped combs into series all-passes, run over the loop twice.
std::vector<double> reverb(const std::vector<double>& send, double size, int rate) {
  static constexpr size_t kComb[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr size_t kAllPass[] = {556, 441, 341, 225};
  // The lengths are sample counts at 44100 Hz and are scaled to keep the same times at other
  // rates: at 48000 Hz, 1116 becomes 1214 plus 1.
  const double scale = double(rate) / 44100.0;
  struct Comb {
    std::vector<double> buf;
    size_t at = 0;
    double store = 0.0;
  };
  struct AllPass {
    std::vector<double> buf;
    size_t at = 0;
  };
  std::vector<Comb> combs;
  for (size_t len : kComb) combs.push_back({std::vector<double>(size_t(double(len) * scale) + 1, 0.0)});
  std::vector<AllPass> passes;
  for (size_t len : kAllPass) passes.push_back({std::vector<double>(size_t(double(len) * scale) + 1, 0.0)});
  const double damping = 0.25;
  const size_t n = send.size();
  std::vector<double> out(n);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      // Keeps the sum of eight combs in range. For steady input each comb builds up to 1 / (1 -
      // size), so a size of 0.84 gives 6.25 each, 50 together and 0.75 after this factor.
      const double in = send[i] * 0.015;
      double sum = 0.0;
      for (Comb& c : combs) {
        const double y = c.buf[c.at];
        // A one-pole low-pass inside the feedback makes high frequencies die sooner. It passes
        // steady input at full level, so the tail decays only while size stays below 1.
        c.store = y * (1.0 - damping) + c.store * damping;
        c.buf[c.at] = in + c.store * size;
        c.at = (c.at + 1) % c.buf.size();
        sum += y;
      }
      for (AllPass& a : passes) {
        const double b = a.buf[a.at];
        a.buf[a.at] = sum + b * 0.5;
        a.at = (a.at + 1) % a.buf.size();
        sum = b - sum;
      }
      if (pass == 1) out[i] = sum;
    }
  return out;
}
}  // namespace

// Twelve steps double the frequency: 81 gives 880 Hz and 57 gives 220 Hz.
double MusicSynth::hz(int pitch) { return 440.0 * std::pow(2.0, double(pitch - 69) / 12.0); }

// Uses the same limits on tempo and bars as render relies on. At 120 bpm, 8 bars last 16 s, or
// 705600 samples at 44100 Hz.
size_t MusicSynth::loopFrames(const Song& song) {
  const double bpm = std::clamp(song.bpm, 40.0, 240.0);
  const int bars = std::clamp(song.bars, 1, 64);
  return size_t(std::lround(double(bars) * 4.0 * 60.0 / bpm * song.sampleRate));
}

std::vector<float> MusicSynth::render(const Song& song) {
  const int rate = song.sampleRate;
  const size_t n = loopFrames(song);
  // Derived from the rounded loop length rather than from the tempo, so the beats fill the loop
  // exactly and no error builds up towards its end.
  const double samplesPerBeat = double(n) / (std::clamp(song.bars, 1, 64) * 4.0);
  const double secondsPerBeat = samplesPerBeat / rate;

  // The dip under each kick drum, laid out over the loop.
  std::vector<double> duckEnv(n, 1.0);
  const double recover = std::max(0.01, double(song.duckSeconds)) * rate;
  for (const Note& note : song.notes) {
    if (note.instrument != Instrument::Kick) continue;
    const long start = std::lround(note.beat * samplesPerBeat);
    // After four time constants the dip is down to about 2 percent, so the rest is dropped.
    const auto span = size_t(recover * 4.0);
    for (size_t d = 0; d < span && d < n; ++d) {
      const double t = double(d);
      // The gain ramps down over 4 ms instead of jumping, which would click, and then recovers
      // exponentially.
      const double shape = t < 0.004 * rate ? t / (0.004 * rate) : std::exp(-(t - 0.004 * rate) / recover);
      const auto i = size_t((start + long(d)) % long(n));
      // Where dips overlap the deeper one wins; they do not multiply.
      duckEnv[i] = std::min(duckEnv[i], 1.0 - 0.999 * shape);
    }
  }

  std::vector<double> dry(n, 0.0), delaySend(n, 0.0), reverbSend(n, 0.0);
  // Instruments that dip under the kick collect apart; the dip is applied once at the end.
  std::array<std::vector<double>, kInstrumentCount> duckedDry, duckedDelay;
  for (size_t k = 0; k < song.notes.size(); ++k) {
    const Note& note = song.notes[k];
    const auto which = size_t(note.instrument);
    const Channel& ch = song.mix[which];
    if (ch.level <= 0.0f && ch.delaySend <= 0.0f && ch.reverbSend <= 0.0f) continue;
    // The seed follows the note's index in the list, so silencing one channel leaves the seeds of
    // the other notes as they were.
    const std::vector<double> x = Voices::note(note.instrument, hz(note.pitch), note.length * secondsPerBeat,
                                               note.velocity, rate, Rng::mix(song.seed, k + 1));
    const long start = std::lround(std::max(0.0, note.beat) * samplesPerBeat) % long(n);
    // Buffers are made on first use, and an empty one later marks an instrument with nothing to
    // dip.
    if (ch.duck > 0.0f) {
      if (duckedDry[which].empty()) {
        duckedDry[which].assign(n, 0.0);
        duckedDelay[which].assign(n, 0.0);
      }
      addWrapped(duckedDry[which], start, x, ch.level);
      addWrapped(duckedDelay[which], start, x, ch.delaySend);
    } else {
      addWrapped(dry, start, x, ch.level);
      addWrapped(delaySend, start, x, ch.delaySend);
    }
    // The reverb send skips the dip, so the reverb fed by a ducked instrument does not pump with
    // the kick.
    addWrapped(reverbSend, start, x, ch.reverbSend);
  }
  for (size_t which = 0; which < duckedDry.size(); ++which) {
    if (duckedDry[which].empty()) continue;
    const double depth = std::clamp(double(song.mix[which].duck), 0.0, 1.0);
    for (size_t i = 0; i < n; ++i) {
      // A depth of 0.6 where the envelope is 0.25 gives a gain of 1 - 0.6 * 0.75 = 0.55.
      const double g = 1.0 - depth * (1.0 - duckEnv[i]);
      dry[i] += g * duckedDry[which][i];
      delaySend[i] += g * duckedDelay[which][i];
    }
  }

  const auto delay = size_t(std::lround(std::max(0.01, song.delayBeats) * samplesPerBeat));
  const std::vector<double> echoed = echo(delaySend, delay, std::clamp(double(song.delayFeedback), 0.0, 0.9), rate);
  std::vector<double> verbIn(n);
  for (size_t i = 0; i < n; ++i) verbIn[i] = reverbSend[i] + 0.5 * echoed[i];
  const std::vector<double> verb = reverb(verbIn, std::clamp(double(song.reverbSize), 0.0, 0.98), rate);

  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = dry[i] + song.delayReturn * echoed[i] + song.reverbReturn * verb[i];
  Biquad dc = Biquad::highPass(rate, 25.0);
  for (int pass = 0; pass < 2; ++pass)
    for (double& v : x) {
      const double y = dc.process(v);
      if (pass == 1) v = y;
    }

  double p = 0.0;
  for (double v : x) p = std::max(p, std::abs(v));
  const double drive = std::clamp(double(song.drive), 1.0, 4.0);
  const double norm = std::tanh(drive);
  std::vector<float> out(n);
  double q = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // Dividing by the peak first makes the saturation independent of how loud the mix is. With a
    // drive of 1.2, a sample at half the peak comes out at about 0.64, while the peak itself stays
    // at 1. A silent mix gives zeros instead of a division by zero.
    x[i] = p > 0 ? std::tanh(drive * x[i] / p) / norm : 0.0;
    q = std::max(q, std::abs(x[i]));
  }
  const double scale = q > 0 ? std::clamp(double(song.peak), 0.0, 0.99) / q : 0.0;
  for (size_t i = 0; i < n; ++i) out[i] = float(x[i] * scale);
  return out;
}

}  // namespace racer::synth
