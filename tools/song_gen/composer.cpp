#include "composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dsp.h"
#include "instruments.h"

namespace song {
namespace {

// ---- harmony -----------------------------------------------------------------

constexpr std::array<int, 7> MAJOR_SCALE = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> MINOR_SCALE = {0, 2, 3, 5, 7, 8, 10};

struct Chord {
  int degree = 0;         // 0 = the tonic chord .. 6
  bool seventh = false;   // adds the seventh above the root
  bool major_v = false;   // in minor: the dominant with the raised leading tone
  bool operator==(const Chord&) const = default;
};
using Progression = std::array<Chord, 4>;  // one chord a bar, four bars

constexpr Chord V_MAJ{4, false, true};

// Progressions chosen so the key stays plain to a listener and to the key
// detector: each leans on the tonic and the dominant, and none dwells on
// the relative key's tonic.
constexpr Progression MINOR_A{{{0}, {5}, {3}, V_MAJ}};             // i VI iv V
constexpr Progression MINOR_B{{{3}, {0}, {6}, {0}}};               // iv i VII i
constexpr Progression MINOR_C{{{5}, {6}, {0}, {0}}};               // VI VII i i
constexpr Progression MINOR_DOWN{{{0}, {6}, {5}, V_MAJ}};          // i VII VI V, the descent
constexpr Progression MINOR_STILL{{{0}, {0}, {3}, {0}}};           // i i iv i
constexpr Progression MINOR_CADENCE{{{3}, V_MAJ, {0}, {0}}};       // iv V i i
constexpr Progression MAJOR_A{{{0}, {4}, {5}, {3}}};               // I V vi IV
constexpr Progression MAJOR_B{{{3}, {0}, {4}, {0}}};               // IV I V I
constexpr Progression MAJOR_C{{{0, true}, {5, true}, {1, true}, {4, true}}};  // I vi ii V, with sevenths
constexpr Progression MAJOR_STILL{{{0}, {3}, {0}, {4}}};           // I IV I V
constexpr Progression MAJOR_CADENCE{{{3}, {4}, {0}, {0}}};         // IV V I I

struct Key {
  int root;
  Mode mode;
  const std::array<int, 7>& scale() const { return mode == Mode::Major ? MAJOR_SCALE : MINOR_SCALE; }
  // Semitones above the tonic of a scale degree (any integer: 7 is the octave).
  int semitones(int degree) const {
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    return scale()[size_t(degree - octave * 7)] + 12 * octave;
  }
  // Semitones above the tonic of chord tone `k` (0 root, 1 third, 2 fifth, 3 seventh).
  int chord_tone(const Chord& c, int k) const {
    int s = semitones(c.degree + 2 * k);
    if (c.major_v && mode == Mode::Minor && k == 1) s += 1;
    return s;
  }
  int tones(const Chord& c) const { return c.seventh ? 4 : 3; }
  bool is_chord_tone(const Chord& c, int pitch_class) const {
    for (int k = 0; k < tones(c); ++k)
      if (((chord_tone(c, k) + root) % 12 + 12) % 12 == ((pitch_class % 12) + 12) % 12) return true;
    return false;
  }
};

// The midi note of `semitones` above the tonic, moved by octaves into [lo, hi].
int place(const Key& key, int semitones, int lo, int hi) {
  int midi = key.root + semitones + 60;
  while (midi > hi) midi -= 12;
  while (midi < lo) midi += 12;
  return midi;
}

// ---- form --------------------------------------------------------------------

enum Layer : unsigned {
  PAD = 1u << 0,
  DRONE = 1u << 1,
  BASS = 1u << 2,
  ARP = 1u << 3,
  LEAD = 1u << 4,
  BELL = 1u << 5,   // the motif on the bell: augmented in breakdowns
  DRUMS = 1u << 6,  // the style's kit
  ROLL = 1u << 7,   // a build: a snare roll that thickens, kick joining halfway
  PULSE = 1u << 8,  // a heartbeat kick under quiet sections
  RISER = 1u << 9,  // a noise swell over the last bars
  STABS = 1u << 10, // offbeat chord stabs on the bell
};

enum class Development {
  Statement,  // the motif and its answer
  Inversion,  // the motif upside down, its long notes split
  Augmented,  // every note twice as long, one motif over two bars
  Octave,     // the return: an octave up, with passing notes
  Fragment,   // the motif's head only, then rest
  Insistent,  // the same motif every bar, unaltered but for the chord
};

struct Section {
  int bars;
  Progression chords;
  Progression cadence;  // the last four bars, so sections close
  double energy_from, energy_to;
  unsigned layers;
  Development lead = Development::Statement;
  bool fill = false;  // a drum fill in the last bar
};

// The instruments and patterns a style plays with.
struct Sound {
  bool dark = false;        // dark pad and a darker lead
  bool soft_bass = false;   // round FM bass instead of the saw bass
  int bass_steps = 8;       // bass notes a bar: 2, 4, 8 or 16
  int arp_steps = 16;       // arpeggio notes a bar
  enum class Kit { Drive, HalfTime, Light, None } kit = Kit::Drive;
};

Sound sound_of(Style style) {
  switch (style) {
    case Style::Wave: return {.bass_steps = 8, .arp_steps = 16, .kit = Sound::Kit::Drive};
    case Style::Unforgettable: return {.bass_steps = 8, .arp_steps = 16, .kit = Sound::Kit::Drive};
    case Style::Blackout: return {.dark = true, .bass_steps = 16, .arp_steps = 8, .kit = Sound::Kit::HalfTime};
    case Style::Menu: return {.soft_bass = true, .bass_steps = 2, .arp_steps = 8, .kit = Sound::Kit::Light};
    case Style::Shop: return {.soft_bass = true, .bass_steps = 4, .arp_steps = 8, .kit = Sound::Kit::Light};
    case Style::Victory: return {.bass_steps = 4, .arp_steps = 8, .kit = Sound::Kit::Light};
    case Style::Defeat: return {.dark = true, .soft_bass = true, .bass_steps = 2, .arp_steps = 4, .kit = Sound::Kit::None};
  }
  return {};
}

std::vector<Section> form_of(Style style, Mode mode) {
  const bool minor = mode == Mode::Minor;
  const Progression A = minor ? MINOR_A : MAJOR_A, B = minor ? MINOR_B : MAJOR_B, C = minor ? MINOR_C : MAJOR_C;
  const Progression still = minor ? MINOR_STILL : MAJOR_STILL, cad = minor ? MINOR_CADENCE : MAJOR_CADENCE;
  switch (style) {
    case Style::Wave:
      return {
          {8, still, still, 0.25, 0.45, PAD | DRONE | ARP | RISER},
          {16, A, A, 0.6, 0.7, PAD | BASS | ARP | DRUMS, Development::Statement, true},
          {16, B, C, 0.75, 0.85, PAD | BASS | ARP | LEAD | DRUMS, Development::Inversion, true},
          {8, still, still, 0.35, 0.4, PAD | DRONE | BELL, Development::Augmented},
          {4, A, cad, 0.5, 0.95, PAD | BASS | ARP | ROLL | RISER},
          {16, A, cad, 1.0, 1.0, PAD | BASS | ARP | LEAD | DRUMS, Development::Octave, true},
          {4, still, cad, 0.5, 0.3, PAD | DRONE | ARP | BASS, Development::Fragment},
      };
    case Style::Unforgettable:
      return {
          {8, still, still, 0.3, 0.5, PAD | DRONE | BELL | PULSE | RISER, Development::Insistent},
          {16, A, A, 0.65, 0.75, PAD | BASS | ARP | LEAD | DRUMS, Development::Insistent, true},
          {12, minor ? MINOR_DOWN : B, C, 0.8, 0.9, PAD | BASS | ARP | LEAD | DRUMS, Development::Inversion, true},
          {8, still, still, 0.4, 0.45, PAD | DRONE | BELL | PULSE, Development::Insistent},
          {8, A, cad, 0.55, 0.95, PAD | BASS | ARP | ROLL | RISER | LEAD, Development::Insistent},
          {12, A, cad, 1.0, 1.0, PAD | BASS | ARP | LEAD | DRUMS, Development::Insistent, true},
          {4, still, still, 0.5, 0.35, PAD | DRONE | BELL, Development::Insistent},
      };
    case Style::Blackout:
      // The darkness closes in: every section adds weight while the pad's
      // light goes down and the line keeps descending.
      return {
          {8, still, still, 0.3, 0.45, PAD | DRONE | PULSE},
          {16, MINOR_DOWN, MINOR_DOWN, 0.6, 0.7, PAD | BASS | ARP | DRUMS, Development::Statement, true},
          {16, MINOR_DOWN, MINOR_CADENCE, 0.75, 0.85, PAD | BASS | ARP | LEAD | DRUMS, Development::Inversion, true},
          {8, still, still, 0.4, 0.45, PAD | DRONE | PULSE | BELL, Development::Augmented},
          {4, MINOR_DOWN, MINOR_CADENCE, 0.55, 0.95, PAD | BASS | PULSE | ROLL | RISER},
          {12, MINOR_DOWN, MINOR_CADENCE, 1.0, 1.0, PAD | DRONE | BASS | ARP | LEAD | DRUMS, Development::Octave, true},
          {4, still, still, 0.45, 0.3, PAD | DRONE | PULSE, Development::Fragment},
      };
    case Style::Menu:
      return {
          {4, still, still, 0.25, 0.35, PAD | DRONE | BELL, Development::Fragment},
          {8, A, cad, 0.45, 0.55, PAD | BASS | ARP | BELL, Development::Statement},
          {8, B, B, 0.55, 0.6, PAD | BASS | ARP | LEAD | DRUMS, Development::Inversion},
          {8, A, cad, 0.5, 0.4, PAD | BASS | ARP | BELL | DRUMS, Development::Octave},
          {4, still, still, 0.35, 0.25, PAD | DRONE | BELL, Development::Fragment},
      };
    case Style::Shop:
      // A groove that settles: fullest first, thinning toward the end.
      return {
          {2, still, still, 0.5, 0.55, PAD | BASS},
          {12, C, C, 0.7, 0.7, PAD | BASS | ARP | STABS | DRUMS, Development::Statement},
          {8, A, cad, 0.65, 0.6, PAD | BASS | LEAD | STABS | DRUMS, Development::Inversion},
          {8, still, still, 0.5, 0.45, PAD | BASS | BELL, Development::Augmented},
          {8, C, cad, 0.35, 0.2, PAD | BASS | BELL, Development::Octave},
          {4, still, still, 0.3, 0.25, PAD | DRONE | BELL, Development::Fragment},
      };
    case Style::Victory:
      return {
          {2, still, still, 0.6, 0.7, PAD | BELL | DRUMS, Development::Fragment},
          {8, A, cad, 0.8, 0.9, PAD | BASS | ARP | LEAD | DRUMS, Development::Statement, true},
      };
    case Style::Defeat:
      return {
          {6, minor ? MINOR_DOWN : still, minor ? MINOR_CADENCE : cad, 0.4, 0.3, PAD | DRONE | BELL | BASS,
           Development::Augmented},
      };
  }
  return {};
}

// ---- the motif ---------------------------------------------------------------

struct MotifNote {
  double beat;  // within the bar
  double length;
  int step;     // scale steps above the chord's root
};
using Motif = std::vector<MotifNote>;

// A one-bar motif of the song's own: one of a few rhythms that leave room to
// breathe, and a contour that starts on a chord tone, moves mostly by step
// and leaps once.
Motif make_motif(Random& rng, bool insistent) {
  static const std::vector<std::vector<std::pair<double, double>>> RHYTHMS = {
      {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}},
      {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
      {{0, 1.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 1.5}},
      {{0, 0.75}, {0.75, 0.75}, {1.5, 0.5}, {2, 2}},
  };
  // One note hammered, as an obsession would: repeated pitches, a turn.
  static const std::vector<std::pair<double, double>> INSISTENT = {
      {0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3, 0.5}, {3.5, 0.5}};
  const auto& rhythm = insistent ? INSISTENT : RHYTHMS[size_t(rng.below(int(RHYTHMS.size())))];
  Motif motif;
  int step = std::array{0, 2, 4}[size_t(rng.below(3))];
  bool leapt = false;
  for (size_t i = 0; i < rhythm.size(); ++i) {
    motif.push_back({rhythm[i].first, rhythm[i].second, step});
    if (insistent) {
      step = (i == 3) ? step + 1 : (i == 4 ? step - 1 : step);
      continue;
    }
    if (!leapt && rng.chance(0.3)) {
      step += rng.chance(0.5) ? 3 : -3;
      leapt = true;
    } else {
      step += std::array{-2, -1, -1, 1, 1, 2}[size_t(rng.below(6))];
    }
    step = std::clamp(step, -2, 7);
  }
  return motif;
}

// The motif as played in bar `bar` of a four-bar phrase, developed.
Motif develop(const Motif& motif, Development how, int bar) {
  Motif out;
  const int phrase_bar = bar % 4;
  switch (how) {
    case Development::Statement:
      if (phrase_bar == 3) return {{0, 3, motif.front().step}};  // a held cadence note
      out = motif;
      if (phrase_bar == 1) out.back().step = motif.front().step - 2;  // the answer turns away
      return out;
    case Development::Inversion: {
      const int pivot = motif.front().step;
      for (MotifNote n : motif) {
        n.step = pivot - (n.step - pivot);
        if (n.length >= 1.0) {  // long notes split into two
          out.push_back({n.beat, n.length / 2, n.step});
          out.push_back({n.beat + n.length / 2, n.length / 2, n.step + 1});
        } else {
          out.push_back(n);
        }
      }
      if (phrase_bar == 2)
        for (MotifNote& n : out) n.step += 2;  // the sequence climbs a third
      if (phrase_bar == 3) return {{0, 2, pivot}, {2, 2, pivot - 1}};
      return out;
    }
    case Development::Augmented:
      // Bar pairs carry one motif at half speed.
      for (const MotifNote& n : motif) {
        const double beat = n.beat * 2 - (bar % 2) * 4;
        if (beat >= 0 && beat < 4) out.push_back({beat, std::min(n.length * 2, 4 - beat), n.step});
      }
      return out;
    case Development::Octave:
      for (size_t i = 0; i < motif.size(); ++i) {
        MotifNote n = motif[i];
        n.step += 7;
        if (n.length >= 1.0 && i + 1 < motif.size()) {
          // A passing note fills the long note's second half.
          out.push_back({n.beat, n.length / 2, n.step});
          out.push_back({n.beat + n.length / 2, n.length / 2, (n.step + motif[i + 1].step + 7) / 2});
        } else {
          out.push_back(n);
        }
      }
      if (phrase_bar == 3) return {{0, 1, motif.front().step + 7}, {1, 3, motif.front().step + 5}};
      return out;
    case Development::Fragment:
      if (phrase_bar % 2 == 1) return {};
      for (size_t i = 0; i < std::min<size_t>(2, motif.size()); ++i) out.push_back(motif[i]);
      out.back().length = 4 - out.back().beat;
      return out;
    case Development::Insistent:
      return motif;
  }
  return motif;
}

// ---- the arrangement -----------------------------------------------------------

class Arranger {
 public:
  Arranger(const SongDef& def, Mix& mix)
      : key_{def.root, def.mode}, sound_(sound_of(def.style)), mix_(mix), rng_(def.seed * 2654435761u + 7),
        beat_(60.0 / def.bpm) {
    motif_ = make_motif(rng_, def.style == Style::Unforgettable);
  }

  // Plays the sections one after another, then the final tonic chord.
  void play(const std::vector<Section>& form) {
    double t = 0;
    for (size_t s = 0; s < form.size(); ++s) {
      section(form[s], t, s == 0);
      t += form[s].bars * bar();
    }
    final_chord(t);
  }

 private:
  double bar() const { return 4 * beat_; }
  static double lerp(double a, double b, double x) { return a + (b - a) * x; }
  double level(double energy) const { return 0.55 + 0.45 * energy; }

  Chord chord_at(const Section& s, int b) const {
    return b >= s.bars - 4 ? s.cadence[size_t(b - (s.bars - 4))] : s.chords[size_t(b % 4)];
  }

  void section(const Section& s, double start, bool first) {
    if ((s.layers & DRUMS) && !first && sound_.kit != Sound::Kit::None) crash(mix_, start, 0.5, next_seed());
    // The arpeggio's pattern changes from section to section.
    arp_pattern_ = rng_.below(3);
    for (int b = 0; b < s.bars; ++b) {
      const double t0 = start + b * bar();
      const double x = s.bars > 1 ? double(b) / (s.bars - 1) : 0.0;
      const double energy = lerp(s.energy_from, s.energy_to, x);
      const Chord chord = chord_at(s, b);
      const Chord next = b + 1 < s.bars ? chord_at(s, b + 1) : Chord{0};
      const bool last = b == s.bars - 1;

      if (s.layers & PAD) pads(chord, t0, energy, b == 0 || !(chord == chord_at(s, b - 1)), s, b);
      if (s.layers & DRONE && b % 2 == 0) {
        drone(mix_, {.start = t0, .held = std::min(2, s.bars - b) * bar(), .midi = double(place(key_, 0, 45, 56)),
                     .velocity = 0.05 * level(energy), .send = 0.3},
              energy);
      }
      if (s.layers & BASS) bass_line(chord, next, t0, energy, (s.layers & ROLL) && x < 0.5);
      if (s.layers & ARP) arpeggio(chord, t0, (s.layers & RISER) && !(s.layers & BASS) ? x * energy : energy);
      if (s.layers & LEAD) melody(s.lead, chord, b, t0, energy, false);
      if (s.layers & BELL) melody(s.lead, chord, b, t0, energy, true);
      if (s.layers & STABS) stabs(chord, t0, energy);
      if (s.layers & DRUMS) drums(t0, energy, last && s.fill, chord);
      if (s.layers & ROLL) roll(t0, x, b == s.bars - 1);
      if (s.layers & PULSE) heartbeat(t0, energy, x);
    }
    if (s.layers & RISER) {
      const double len = std::min(4, s.bars) * bar();
      riser(mix_, start + s.bars * bar() - len, len, 0.35 * level(s.energy_to), next_seed());
    }
  }

  // Close voicing in the middle register: each tone moved by octaves into
  // one octave band, which keeps common tones and moves the rest by step.
  void pads(const Chord& c, double t0, double energy, bool attack, const Section& s, int b) {
    if (!attack) return;  // a chord held over several bars sounds once
    int bars = 1;
    while (b + bars < s.bars && chord_at(s, b + bars) == c) ++bars;
    const double held = bars * bar() - 0.05;
    const double bright = sound_.dark ? 0.35 * energy : energy;
    for (int k = 0; k < key_.tones(c); ++k) {
      const Note n{.start = t0, .held = held, .midi = double(place(key_, key_.chord_tone(c, k), 53, 64)),
                   .velocity = 0.11 * level(energy), .pan = (k - 1) * 0.45, .send = 0.45};
      sound_.dark ? dark_pad(mix_, n, bright) : pad(mix_, n, bright);
    }
  }

  // Roots on the strong beats, the fifth and octave between, and on the last
  // step a note a scale step from the next chord's root, leading into it.
  void bass_line(const Chord& c, const Chord& next, double t0, double energy, bool sparse) {
    const int steps = sparse ? 2 : sound_.bass_steps;
    const double step = bar() / steps;
    const int root = place(key_, key_.chord_tone(c, 0), 31, 42);
    const int fifth = place(key_, key_.chord_tone(c, 2), root, root + 11);
    const int next_root = place(key_, key_.chord_tone(next, 0), 31, 42);
    const int approach = next_root > root ? place(key_, key_.semitones(next.degree - 1), next_root - 4, next_root)
                                          : place(key_, key_.semitones(next.degree + 1), next_root, next_root + 4);
    for (int i = 0; i < steps; ++i) {
      int midi = root;
      if (steps >= 8) {
        const int pos = i % 8;
        midi = pos == 3 ? root + 12 : pos == 6 ? fifth : root;
      } else if (steps == 4) {
        midi = i == 2 ? fifth : root;
      } else if (steps == 2) {
        midi = i == 1 ? fifth : root;
      }
      if (i == steps - 1 && !(next == c) && steps >= 4) midi = approach;
      const double accent = (i * 4 % steps == 0) ? 1.0 : 0.8;
      const Note n{.start = t0 + i * step, .held = step * (steps >= 8 ? 0.7 : 0.9), .midi = double(midi),
                   .velocity = (sound_.soft_bass ? 0.3 : 0.26) * accent * level(energy), .send = 0.05};
      sound_.soft_bass ? soft_bass(mix_, n, energy) : bass(mix_, n, energy);
    }
  }

  void arpeggio(const Chord& c, double t0, double bright) {
    const int steps = sound_.arp_steps;
    const double step = bar() / steps;
    const int tones = key_.tones(c);
    std::array<int, 8> notes{};
    for (int i = 0; i < 8; ++i) {
      const int octave = i / tones;
      notes[size_t(i)] = place(key_, key_.chord_tone(c, i % tones), 60, 71) + 12 * std::min(octave, 1);
    }
    static constexpr std::array<std::array<int, 8>, 3> PATTERNS = {{
        {0, 1, 2, 3, 4, 3, 2, 1},  // up and down
        {0, 2, 1, 3, 2, 4, 3, 5},  // broken thirds
        {0, 2, 4, 2, 1, 3, 5, 3},  // leaps
    }};
    const auto& pattern = PATTERNS[size_t(arp_pattern_)];
    const double register_shift = sound_.dark ? -12 : 0;
    for (int i = 0; i < steps; ++i) {
      const double accent = i % 4 == 0 ? 1.0 : 0.75;
      pluck(mix_,
            {.start = t0 + i * step, .held = step * 0.6, .midi = notes[size_t(pattern[size_t(i % 8)])] + register_shift,
             .velocity = 0.09 * accent * level(bright), .pan = (i % 2 ? 0.35 : -0.35), .send = 0.3},
            bright);
    }
  }

  // The lead or the bell plays the developed motif over the chord: steps
  // count from the chord's root, strong beats land on chord tones, and each
  // note is placed in the octave nearest the last one.
  void melody(Development how, const Chord& c, int b, double t0, double energy, bool on_bell) {
    const Motif notes = develop(motif_, how, b);
    for (const MotifNote& m : notes) {
      int degree = c.degree + m.step;
      int semis = key_.semitones(degree);
      const bool strong = std::fmod(m.beat, 2.0) == 0.0;
      if (strong && !key_.is_chord_tone(c, key_.root + semis)) {
        // The nearest chord tone, searching down first so lines settle.
        for (int d : {-1, 1, -2, 2}) {
          if (key_.is_chord_tone(c, key_.root + key_.semitones(degree + d))) {
            degree += d;
            break;
          }
        }
        semis = key_.semitones(degree);
      }
      if (c.major_v && key_.mode == Mode::Minor && ((semis % 12) + 12) % 12 == 10) semis += 1;  // the leading tone
      const int lo = on_bell ? 60 : 64, hi = on_bell ? 79 : 86;
      int midi = key_.root + 60 + semis;
      while (midi - last_melody_ > 6 && midi - 12 >= lo) midi -= 12;
      while (last_melody_ - midi > 6 && midi + 12 <= hi) midi += 12;
      while (midi > hi) midi -= 12;
      while (midi < lo) midi += 12;
      last_melody_ = midi;
      const Note n{.start = t0 + m.beat * beat_, .held = m.length * beat_ * 0.92, .midi = double(midi),
                   .velocity = (on_bell ? 0.13 : 0.15) * level(energy), .pan = on_bell ? -0.15 : 0.1, .send = 0.35};
      if (on_bell) bell(mix_, n, energy);
      else lead(mix_, n, sound_.dark ? 0.3 * energy : energy);
    }
  }

  void stabs(const Chord& c, double t0, double energy) {
    for (int q = 0; q < 4; ++q) {
      for (int k = 0; k < key_.tones(c); ++k) {
        bell(mix_,
             {.start = t0 + (q + 0.5) * beat_, .held = beat_ * 0.3, .midi = double(place(key_, key_.chord_tone(c, k), 60, 72)),
              .velocity = 0.05 * level(energy), .pan = 0.3, .send = 0.25},
             0.2);
      }
    }
  }

  void drums(double t0, double energy, bool fill, const Chord& c) {
    const double lv = level(energy);
    switch (sound_.kit) {
      case Sound::Kit::Drive:
        for (int q = 0; q < 4; ++q) {
          const double t = t0 + q * beat_;
          if (!(fill && q == 3)) kick(mix_, t, 0.9 * lv);
          if (q % 2 == 1 && !(fill && q >= 2)) snare(mix_, t, 0.45 * lv, next_seed());
          hat(mix_, t + beat_ / 2, 0.22 * lv, q == 3 && bar_count_ % 2 == 1, next_seed());
          if (energy > 0.8) {
            hat(mix_, t, 0.1 * lv, false, next_seed());
            hat(mix_, t + beat_ * 0.75, 0.08 * lv, false, next_seed());
          }
        }
        break;
      case Sound::Kit::HalfTime:
        kick(mix_, t0, 0.95 * lv);
        kick(mix_, t0 + 2.5 * beat_, 0.8 * lv);
        if (energy > 0.7) kick(mix_, t0 + 0.75 * beat_, 0.6 * lv);
        if (!fill) snare(mix_, t0 + 2 * beat_, 0.5 * lv, next_seed());
        for (int i = 0; i < 16; ++i)
          hat(mix_, t0 + i * beat_ / 4, (i % 4 == 2 ? 0.16 : 0.07) * lv, false, next_seed());
        break;
      case Sound::Kit::Light:
        kick(mix_, t0, 0.5 * lv);
        kick(mix_, t0 + 2.5 * beat_, 0.35 * lv);
        for (int i = 0; i < 8; ++i) shaker(mix_, t0 + i * beat_ / 2, (i % 2 ? 0.22 : 0.14) * lv, next_seed());
        snare(mix_, t0 + beat_, 0.12 * lv, next_seed());
        snare(mix_, t0 + 3 * beat_, 0.14 * lv, next_seed());
        break;
      case Sound::Kit::None:
        break;
    }
    ++bar_count_;
    if (fill && sound_.kit != Sound::Kit::None && sound_.kit != Sound::Kit::Light) {
      // The last two beats: snare sixteenths growing louder, then toms down
      // the chord's tones into the next section.
      for (int i = 0; i < 4; ++i) snare(mix_, t0 + 2 * beat_ + i * beat_ / 4, (0.25 + 0.08 * i) * lv, next_seed());
      for (int i = 0; i < 4; ++i) {
        const int midi = place(key_, key_.chord_tone(c, 2 - i % 3), 40, 52) - (i == 3 ? 12 : 0);
        tom(mix_, t0 + 3 * beat_ + i * beat_ / 4, 0.5 * lv, midi);
      }
    }
  }

  // A build: a snare roll that doubles its pace every quarter of the
  // section, the kick joining on the beat halfway through.
  void roll(double t0, double x, bool last_bar) {
    const int per_bar = last_bar ? 32 : x < 0.25 ? 4 : x < 0.5 ? 8 : 16;
    for (int i = 0; i < per_bar; ++i) {
      const double at = double(i) / per_bar;
      snare(mix_, t0 + at * bar(), 0.12 + 0.45 * std::min(1.0, x + at / 8), next_seed());
    }
    if (x >= 0.5)
      for (int q = 0; q < 4; ++q) kick(mix_, t0 + q * beat_, 0.7);
  }

  // A heartbeat, lub-dub, quickening as the section goes on.
  void heartbeat(double t0, double energy, double x) {
    const int beats = x < 0.5 ? 1 : 2;
    for (int i = 0; i < beats; ++i) {
      const double t = t0 + i * 2 * beat_;
      kick(mix_, t, 0.55 * level(energy));
      kick(mix_, t + beat_ * 0.3, 0.35 * level(energy));
    }
  }

  // The tonic chord, held two bars and let ring: the song ends on its music.
  void final_chord(double t) {
    const Chord tonic{0};
    const double held = 2 * bar();
    for (int k = 0; k < 3; ++k) {
      const Note n{.start = t, .held = held, .midi = double(place(key_, key_.chord_tone(tonic, k), 53, 64)),
                   .velocity = 0.12, .pan = (k - 1) * 0.45, .send = 0.5};
      sound_.dark ? dark_pad(mix_, n, 0.3) : pad(mix_, n, 0.5);
    }
    const Note low{.start = t, .held = held * 0.8, .midi = double(place(key_, 0, 31, 42)), .velocity = 0.25, .send = 0.1};
    sound_.soft_bass ? soft_bass(mix_, low, 0.2) : bass(mix_, low, 0.2);
    bell(mix_, {.start = t, .held = held, .midi = double(place(key_, 0, 67, 78)), .velocity = 0.12, .send = 0.5}, 0.4);
    if (sound_.kit == Sound::Kit::Drive || sound_.kit == Sound::Kit::HalfTime) crash(mix_, t, 0.35, next_seed());
  }

  uint32_t next_seed() { return rng_.next(); }

  Key key_;
  Sound sound_;
  Mix& mix_;
  Random rng_;
  double beat_;
  Motif motif_;
  int arp_pattern_ = 0;
  int last_melody_ = 72;
  int bar_count_ = 0;
};

int total_bars(const std::vector<Section>& form) {
  int bars = 0;
  for (const Section& s : form) bars += s.bars;
  return bars;
}

constexpr double TAIL_SECONDS = 8.0;  // the final chord's two bars are added to this

}  // namespace

double composed_seconds(const SongDef& song) {
  return (total_bars(form_of(song.style, song.mode)) + 2) * 4 * 60.0 / song.bpm;
}

std::vector<SectionSpan> sections_of(const SongDef& song) {
  std::vector<SectionSpan> spans;
  const double bar = 4 * 60.0 / song.bpm;
  double t = 0;
  for (const Section& s : form_of(song.style, song.mode)) {
    spans.push_back({t, t + s.bars * bar, 0.5 * (s.energy_from + s.energy_to)});
    t += s.bars * bar;
  }
  return spans;
}

Mix compose(const SongDef& song) {
  Mix mix(composed_seconds(song) + TAIL_SECONDS);
  Arranger(song, mix).play(form_of(song.style, song.mode));
  return mix;
}

}  // namespace song
