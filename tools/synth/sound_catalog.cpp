/*
 * Builds one table of sounds, pairing each sound's metadata with a function that synthesizes its
 * samples on demand. The table is filled on the first call to all(), in a fixed order: engine
 * loops, effects, menu tones, then music. Filling it renders no audio; synthesis happens when a
 * caller invokes an entry's render. find() searches the same table, and compression() derives
 * encoder settings from an entry's name alone.
 */
#include "sound_catalog.h"

#include <cstdio>

#include "effect_synth.h"
#include "engine_styles.h"
#include "song_book.h"

namespace racer::synth {

namespace {
std::vector<SoundEntry> makeCatalog() {
  std::vector<SoundEntry> list;

  // Each style yields four entries, in the order low/on, low/off, high/on, high/off.
  for (const EngineStyle& style : EngineStyles::all())
    for (bool high : {false, true})
      for (bool on : {true, false}) {
        const EngineSettings settings = EngineStyles::loopSettings(style, high, on);
        SoundEntry e;
        e.name = EngineStyles::loopName(style, high, on);
        e.kind = SoundKind::Loop;
        e.sampleRate = settings.sampleRate;
        e.usedBy = "car engine audio (cars with the \"" + style.name + "\" engine)";
        char rpm[32];
        std::snprintf(rpm, sizeof rpm, "%.1f", EngineSynth::timing(settings).rpm);
        e.description = style.description + ", " + (on ? "on" : "off") + " the throttle, loop at " +
                        rpm + " rpm";
        // Captured by value because settings ends with this loop pass, while render runs long
        // after it.
        e.render = [settings] { return EngineSynth::render(settings).samples; };
        list.push_back(std::move(e));
      }

  auto add = [&](std::string name, SoundKind kind, int rate, std::string usedBy, std::string description,
                 std::function<std::vector<float>()> render) {
    list.push_back(SoundEntry{std::move(name), kind, rate, std::move(usedBy), std::move(description),
                              std::move(render)});
  };
  add("tyre_screech", SoundKind::Loop, 44100,
      "wheel effects: the AudioSource on each wheel, looped while the tyre skids",
      "scrubbing noise with two wobbling, chattering squeals",
      [] { return EffectSynth::tyreScreech(ScreechSettings{}); });
  add("nitro", SoundKind::OneShot, 44100,
      "template \"Audio Clip - Nitro\", made when the player's nitro starts",
      "ignition thump, then a sweeping jet hiss with a rising whistle",
      [] { return EffectSynth::nitro(NitroSettings{}); });
  add("countdown", SoundKind::OneShot, 44100,
      "template \"Audio Clip - Race Timer\", made by the race manager 2 s before the start",
      "three beeps 2/3 s apart, then a higher start tone exactly 2 s in",
      [] { return EffectSynth::countdown(CountdownSettings{}); });
  add("gear_shift", SoundKind::OneShot, 44100, "car audio, on every gear change",
      "lever click out of gear, then the clunk and thud into the next",
      [] { return EffectSynth::gearShift(GearShiftSettings{}); });
  add("menu_select", SoundKind::OneShot, 44100, "AudioData menuSelect: forward / confirm in the garage menus",
      "two soft rising tones (E6, B6)", [] { return EffectSynth::blip(BlipSettings{}); });
  add("menu_back", SoundKind::OneShot, 44100, "AudioData menuBack: back / cancel in the garage menus",
      "two soft falling tones (A5, E5)", [] {
        // Starts from the default blip, which menu_select uses unchanged, and overrides only what
        // differs. The second tone is lower than the first (880 to 659.25 Hz), so the pair falls.
        BlipSettings b;
        b.firstHz = 880.0f;
        b.secondHz = 659.25f;
        b.secondSeconds = 0.13f;
        b.peak = 0.5f;
        return EffectSynth::blip(b);
      });
  const std::vector<std::pair<Song, std::string>> songs = {
      {SongBook::drive(), "AudioData music: race track list"},
      {SongBook::rock(), "AudioData music: race track list"},
      {SongBook::menu(), "garage and menu screens"}};
  // Matched to songs by index: a song added or moved above needs the same change here, or the loop
  // below pairs wrong texts or reads past the end.
  static constexpr const char* kMoods[] = {
      "driving synth-pop, 120 bpm, A minor, 8 bars",
      "rock: drums, driven bass, power chords and a lead riff, 140 bpm, E minor, 8 bars",
      "ambient: slow pads, sub bass and echoing bells, 80 bpm, C major, 8 bars"};
  for (size_t k = 0; k < songs.size(); ++k) {
    const Song& song = songs[k].first;
    // The capture copies the Song, although song is a reference, because songs is destroyed when
    // this function returns.
    add("music_" + song.name, SoundKind::Loop, song.sampleRate, songs[k].second, kMoods[k],
        [song] { return MusicSynth::render(song); });
  }
  return list;
}
}  // namespace

const std::vector<SoundEntry>& SoundCatalog::all() {
  // Built once and never modified, so references and the pointers from find() stay valid until
  // static destruction at exit.
  static const std::vector<SoundEntry> list = makeCatalog();
  return list;
}

OggVorbisSettings SoundEntry::compression() const {
  OggVorbisSettings settings;
  settings.quality = kOggQuality;
  uint32_t hash = 2166136261u;  // FNV-1a of the name
  // The uint8_t cast stops bytes above 127 from sign-extending where char is signed, and unsigned
  // overflow wraps modulo 2^32, so the result is the same on every platform. Renaming a sound
  // changes its serial.
  for (const char c : name) hash = (hash ^ uint8_t(c)) * 16777619u;
  settings.serial = hash;
  return settings;
}

const SoundEntry* SoundCatalog::find(std::string_view name) {
  // Linear search for an exact, case-sensitive match; if two entries shared a name, the earlier
  // one would be returned.
  for (const SoundEntry& e : all())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace racer::synth
