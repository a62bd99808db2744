// Build-time generator of the game's own soundtrack: composes a few short
// songs (one or two per context, 30 to 60 seconds each) into the folder given
// on the command line (the build tree's resources/audio/music/soundtrack/),
// as Ogg Vorbis, with the "keys.json" that tells the music library each
// song's key and length. File names carry the tags the library reads.
//
// Every song sits plainly in its key: a four-chord loop built on the scale,
// a bass on the chord roots, an arpeggio and a melody drawn from the scale
// only, so key detection agrees with what keys.json claims. Songs start and
// end on the tonic chord and fade at both ends, so nothing clicks; the last
// chord rings out to the end of the file, with no silence after it. The
// composer's chance is its own seeded generator: the same build always
// writes the same files.
//
// Usage: song_gen OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/sound.h"
#include "platform/json_file.h"

namespace {

constexpr int RATE = 48000;
constexpr double TAU = 6.283185307179586;

enum class Mode { Major, Minor };
enum class Feel { Calm, Drive, Heavy };

struct SongDef {
  std::string_view file;  // name with its tags, without extension
  int root;               // 0 = C .. 11 = B
  Mode mode;
  double bpm;
  int bars;  // of four beats
  Feel feel;
  uint32_t seed;
};

constexpr SongDef SONGS[] = {
    {"Drifting Iris [Menu]", 2, Mode::Minor, 76, 12, Feel::Calm, 11},
    {"Eight Arms at Rest [Menu]", 5, Mode::Major, 84, 14, Feel::Calm, 12},
    {"Thought Storm [Wave]", 4, Mode::Minor, 128, 24, Feel::Drive, 21},
    {"Restless Mind [Wave]", 7, Mode::Minor, 120, 22, Feel::Drive, 22},
    {"Memory Market [Shop]", 0, Mode::Major, 100, 16, Feel::Calm, 31},
    {"Lights Out [Blackout]", 0, Mode::Minor, 140, 24, Feel::Heavy, 41},
    {"Never Forgotten [Unforgettable]", 11, Mode::Minor, 132, 24, Feel::Heavy, 42},
    {"Clear Mind [Victory]", 7, Mode::Major, 104, 14, Feel::Calm, 51},
    {"Fade to Black [Defeat]", 9, Mode::Minor, 68, 9, Feel::Calm, 61},
};

constexpr int MAJOR_SCALE[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int MINOR_SCALE[7] = {0, 2, 3, 5, 7, 8, 10};
// Scale degrees of the chord loops: I IV I V and i iv i v. Loops through the
// relative chords (vi, III, VI) read as the relative key to the detector.
constexpr int MAJOR_LOOP[4] = {0, 3, 0, 4};
constexpr int MINOR_LOOP[4] = {0, 3, 0, 4};

struct Lcg {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int below(int n) { return int(next() % uint32_t(n)); }
};

double freq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Track {
  std::vector<float> l, r;
  explicit Track(double seconds) : l(size_t(seconds * RATE), 0.0f), r(size_t(seconds * RATE), 0.0f) {}
  size_t size() const { return l.size(); }
};

// A note with an attack-decay-release envelope, panned (-1 left .. 1 right).
// `bright` adds the second and third harmonics.
void note(Track& t, double start, double length, int midi, double gain, double pan, double attack, double bright) {
  const double f = freq(midi);
  const double release = std::min(0.25, length * 0.5);
  const size_t a = size_t(start * RATE);
  const size_t n = size_t((length + release) * RATE);
  const double gl = gain * std::sqrt(0.5 * (1.0 - pan)), gr = gain * std::sqrt(0.5 * (1.0 + pan));
  for (size_t i = 0; i < n && a + i < t.size(); ++i) {
    double s = double(i) / RATE;
    double env = s < attack ? s / attack : s < length ? 1.0 - 0.3 * (s - attack) / std::max(length - attack, 1e-3)
                                                     : 0.7 * (1.0 - (s - length) / release);
    env = std::max(env, 0.0);
    double ph = TAU * f * s;
    double v = std::sin(ph) + bright * (0.5 * std::sin(2 * ph) + 0.25 * std::sin(3 * ph));
    t.l[a + i] += float(v * env * gl);
    t.r[a + i] += float(v * env * gr);
  }
}

void kick(Track& t, double start, double gain) {
  const size_t a = size_t(start * RATE), n = size_t(0.25 * RATE);
  double ph = 0;
  for (size_t i = 0; i < n && a + i < t.size(); ++i) {
    double s = double(i) / RATE;
    ph += TAU * (45.0 + 90.0 * std::exp(-s * 30.0)) / RATE;
    float v = float(std::sin(ph) * std::exp(-s * 14.0) * gain);
    t.l[a + i] += v;
    t.r[a + i] += v;
  }
}

void hat(Track& t, double start, double gain, Lcg& rng) {
  const size_t a = size_t(start * RATE), n = size_t(0.05 * RATE);
  float prev = 0;
  for (size_t i = 0; i < n && a + i < t.size(); ++i) {
    double s = double(i) / RATE;
    float white = float(rng.next() % 2001) / 1000.0f - 1.0f;
    float high = white - prev;  // a crude high-pass keeps the noise out of the tonal range
    prev = white;
    float v = float(high * std::exp(-s * 70.0) * gain);
    t.l[a + i] += v * 0.8f;
    t.r[a + i] += v;
  }
}

// Seconds after the last bar: the last chord rings for RING of them, its
// release and the closing fade take the rest.
constexpr double TAIL = 1.5;
constexpr double RING = 1.2;

Track compose(const SongDef& d) {
  const int* scale = d.mode == Mode::Major ? MAJOR_SCALE : MINOR_SCALE;
  const int* loop = d.mode == Mode::Major ? MAJOR_LOOP : MINOR_LOOP;
  const double beat = 60.0 / d.bpm;
  const double bar = 4 * beat;
  const double seconds = d.bars * bar + TAIL;  // room for the last chord to ring
  Track t(seconds);
  Lcg rng{d.seed * 2654435761u + 1};
  const int tonic = 48 + d.root;  // the octave from C3

  auto degree_note = [&](int degree, int octave_base) {
    int oct = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    int idx = degree - oct * 7;
    return octave_base + 12 * oct + scale[idx];
  };

  int melody_degree = 7;  // starts an octave above the tonic
  for (int b = 0; b < d.bars; ++b) {
    const double t0 = b * bar;
    // The first and last bars rest on the tonic.
    const int chord = (b == d.bars - 1) ? 0 : loop[b % 4];
    const int chord_notes[3] = {degree_note(chord, tonic), degree_note(chord + 2, tonic), degree_note(chord + 4, tonic)};

    // Pad: the triad held through the bar; the last one rings on into the
    // room left after the last bar, so the song ends on its decay.
    const double hold = b == d.bars - 1 ? bar + RING : bar;
    for (int k = 0; k < 3; ++k)
      note(t, t0, hold, chord_notes[k], 0.06, (k - 1) * 0.4, d.feel == Feel::Calm ? 0.6 : 0.2, 0.2);

    // A quiet tonic drone holds the key together under every chord.
    note(t, t0, hold, tonic, 0.05, 0.0, 0.3, 0.0);

    // Bass on the chord root.
    const int bass = chord_notes[0] - 12;
    if (d.feel == Feel::Calm) {
      note(t, t0, bar * 0.9, bass, 0.16, 0.0, 0.05, 0.3);
    } else {
      for (int q = 0; q < 8; ++q) note(t, t0 + q * beat * 0.5, beat * 0.4, q % 4 == 3 ? bass + 12 : bass, 0.13, 0.0, 0.01, 0.6);
    }

    // Arpeggio through the chord tones.
    const int steps = d.feel == Feel::Calm ? 8 : 16;
    const double step = bar / steps;
    static constexpr int PATTERN[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int s = 0; s < steps; ++s)
      note(t, t0 + s * step, step * 0.8, chord_notes[PATTERN[s % 8]] + 12, 0.05, s % 2 ? 0.5 : -0.5, 0.005, 0.4);

    // Melody: a walk over the scale that leans on chord tones on strong beats.
    if (b >= 1 || d.feel != Feel::Calm) {
      for (int q = 0; q < 4; ++q) {
        if (rng.below(5) == 0) continue;  // breathing room
        if (q == 0 || q == 2) {
          // Move to the nearest chord tone.
          int best = melody_degree, best_dist = 99;
          for (int c : {chord, chord + 2, chord + 4})
            for (int o = -7; o <= 14; o += 7)
              if (int dist = std::abs(c + o - melody_degree); dist < best_dist && c + o >= 4 && c + o <= 13)
                best = c + o, best_dist = dist;
          melody_degree = best;
        } else {
          melody_degree = std::clamp(melody_degree + rng.below(5) - 2, 4, 13);
        }
        const double len = beat * (rng.below(3) == 0 ? 0.5 : 0.9);
        note(t, t0 + q * beat, len, degree_note(melody_degree, tonic), 0.09, 0.15, 0.02, 0.5);
        if (len < beat * 0.6) {
          int passing = std::clamp(melody_degree + (rng.below(2) ? 1 : -1), 4, 13);
          note(t, t0 + q * beat + beat * 0.5, beat * 0.4, degree_note(passing, tonic), 0.07, 0.15, 0.02, 0.5);
        }
      }
    }

    // Drums for the fights.
    if (d.feel != Feel::Calm && b < d.bars - 1) {
      for (int q = 0; q < 4; ++q) {
        kick(t, t0 + q * beat, d.feel == Feel::Heavy ? 0.5 : 0.4);
        hat(t, t0 + q * beat + beat * 0.5, 0.12, rng);
        if (d.feel == Feel::Heavy) hat(t, t0 + q * beat + beat * 0.75, 0.06, rng);
      }
    }
  }
  return t;
}

// Normalises to `peak` and fades both ends.
void finish(Track& t, double peak) {
  float top = 0;
  for (size_t i = 0; i < t.size(); ++i) top = std::max({top, std::fabs(t.l[i]), std::fabs(t.r[i])});
  const float g = top > 0 ? float(peak / top) : 1.0f;
  const size_t in = size_t(0.05 * RATE), out = size_t(1.5 * RATE);
  for (size_t i = 0; i < t.size(); ++i) {
    float e = 1.0f;
    if (i < in) e = float(i) / float(in);
    if (i + out > t.size()) e = std::min(e, float(t.size() - i) / float(out));
    t.l[i] *= g * e;
    t.r[i] *= g * e;
  }
  // Whatever is left below a 16-bit step at the very end is cut: the song
  // ends where its sound does, not in digital silence.
  constexpr float QUIET = 1.0f / 32768.0f;
  size_t end = t.size();
  while (end > 0 && std::fabs(t.l[end - 1]) < QUIET && std::fabs(t.r[end - 1]) < QUIET) --end;
  t.l.resize(end);
  t.r.resize(end);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: song_gen OUT_DIR\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  nlohmann::ordered_json keys = nlohmann::ordered_json::object();
  int failures = 0;
  for (const SongDef& d : SONGS) {
    Track t = compose(d);
    finish(t, 0.7);
    umbra::SoundData sound;
    sound.channels = 2;
    sound.sample_rate = RATE;
    sound.samples.resize(t.size() * 2);
    for (size_t i = 0; i < t.size(); ++i) {
      sound.samples[2 * i] = t.l[i];
      sound.samples[2 * i + 1] = t.r[i];
    }
    std::string name = std::string(d.file) + ".ogg";
    std::string path = (out / name).string();
    if (!umbra::write_sound(path, sound, umbra::SoundFileFormat::Ogg)) {
      std::fprintf(stderr, "song_gen: can't write %s\n", path.c_str());
      ++failures;
      continue;
    }
    keys[name] = {{"root", d.root},
                  {"mode", d.mode == Mode::Major ? "major" : "minor"},
                  {"confidence", 1.0},
                  {"length", std::round(sound.length() * 1000.0) / 1000.0}};
  }
  if (!umbra::write_json_file(out / "keys.json", keys, umbra::JsonStyle::tabs())) {
    std::fprintf(stderr, "song_gen: can't write keys.json\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
