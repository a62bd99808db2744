// Build-time generator of the game's own sound effects: synthesises one WAV
// per id of the effect table into the folder given on the command line
// (the build tree's resources/audio/sfx/). Every sound is short and shaped by
// an envelope that starts and ends at silence, so nothing clicks. Tonal
// effects are tuned to C, the key the music's key shift is measured from.
// Deterministic: the same build always writes the same files.
//
// Usage: sfx_gen OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/audio/sfx.h"
#include "platform/audio/sound.h"

namespace {

constexpr int RATE = 48000;
constexpr double TAU = 6.283185307179586;

// Note frequencies of C major.
constexpr double C4 = 261.63, E4 = 329.63, G4 = 392.00, C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50,
                 E6 = 1318.51, G6 = 1567.98, C7 = 2093.00;

struct Buffer {
  std::vector<float> s;
  explicit Buffer(double seconds) : s(size_t(seconds * RATE), 0.0f) {}
  size_t size() const { return s.size(); }
};

// A small deterministic noise source.
struct Noise {
  uint32_t state = 0x12345678u;
  float next() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 23) - 1.0f;
  }
};

// Attack then exponential fall: reaches about -60 dB at `length`.
double perc(double t, double attack, double length) {
  if (t < 0 || t >= length) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-6.9 * (t - attack) / std::max(length - attack, 1e-6));
}

// A sine whose frequency glides exponentially from f0 to f1 over `length`,
// starting at `start`, shaped by perc.
void sweep(Buffer& b, double start, double length, double f0, double f1, double amp, double attack = 0.003,
           double harmonic2 = 0.0) {
  double phase = 0;
  size_t from = size_t(start * RATE);
  size_t n = size_t(length * RATE);
  for (size_t i = 0; i < n && from + i < b.size(); ++i) {
    double t = double(i) / RATE;
    double f = f0 * std::pow(f1 / f0, t / length);
    phase += TAU * f / RATE;
    double v = std::sin(phase) + harmonic2 * std::sin(2 * phase);
    b.s[from + i] += float(amp * perc(t, attack, length) * v);
  }
}

// A bell-like note: a few inharmonic-free partials decaying at different rates.
void bell(Buffer& b, double start, double length, double f, double amp) {
  const double partials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}, {4.0, 0.05}};
  size_t from = size_t(start * RATE);
  size_t n = size_t(length * RATE);
  for (size_t i = 0; i < n && from + i < b.size(); ++i) {
    double t = double(i) / RATE;
    double v = 0;
    for (const auto& p : partials) v += p[1] * std::sin(TAU * f * p[0] * t) * perc(t, 0.002, length / p[0]);
    b.s[from + i] += float(amp * perc(t, 0.002, length) * v);
  }
}

// Noise through a one-pole low-pass whose cutoff glides from c0 to c1 (0..1).
void noise_burst(Buffer& b, double start, double length, double c0, double c1, double amp, double attack = 0.002,
                 uint32_t seed = 1) {
  Noise n;
  n.state = seed;
  double y = 0;
  size_t from = size_t(start * RATE);
  size_t count = size_t(length * RATE);
  for (size_t i = 0; i < count && from + i < b.size(); ++i) {
    double t = double(i) / RATE;
    double c = c0 + (c1 - c0) * t / length;
    y += c * (n.next() - y);
    b.s[from + i] += float(amp * perc(t, attack, length) * y);
  }
}

// A soft square-ish tone (a few odd harmonics), held then released.
void tone(Buffer& b, double start, double length, double f, double amp, double release = 0.04) {
  size_t from = size_t(start * RATE);
  size_t n = size_t(length * RATE);
  for (size_t i = 0; i < n && from + i < b.size(); ++i) {
    double t = double(i) / RATE;
    double env = std::min({1.0, t / 0.005, (length - t) / release});
    double v = std::sin(TAU * f * t) + std::sin(3 * TAU * f * t) / 5 + std::sin(5 * TAU * f * t) / 12;
    b.s[from + i] += float(amp * std::max(env, 0.0) * v);
  }
}

// Scales to the peak and fades the very ends, so every file starts and stops at silence.
void finish(Buffer& b, double peak) {
  float top = 0;
  for (float x : b.s) top = std::max(top, std::fabs(x));
  double gain = top > 0 ? peak / top : 0.0;
  size_t fade_in = RATE / 500, fade_out = RATE / 100;
  for (size_t i = 0; i < b.size(); ++i) {
    double g = gain;
    if (i < fade_in) g *= double(i) / fade_in;
    if (b.size() - i <= fade_out) g *= double(b.size() - 1 - i) / fade_out;
    b.s[i] = float(b.s[i] * g);
  }
}

Buffer make(std::string_view id) {
  if (id == "shoot_gaze_bolt") {  // a bright zap falling away
    Buffer b(0.14);
    sweep(b, 0, 0.14, 1500, 420, 0.8, 0.002, 0.3);
    noise_burst(b, 0, 0.03, 0.6, 0.2, 0.25);
    return b;
  }
  if (id == "shoot_barbed_lash") {  // a whip: swish up into a crack
    Buffer b(0.2);
    noise_burst(b, 0, 0.12, 0.05, 0.5, 0.5, 0.08, 7);
    noise_burst(b, 0.1, 0.09, 0.4, 0.15, 0.9, 0.001, 9);
    sweep(b, 0.1, 0.08, 900, 300, 0.3, 0.001);
    return b;
  }
  if (id == "shoot_ichor_spit") {  // a wet blob: low gulp with bubbling
    Buffer b(0.2);
    Noise n;
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      double t = double(i) / RATE;
      double wobble = 1 + 0.25 * std::sin(TAU * 38 * t);
      double f = (320 - 900 * t) * wobble;
      phase += TAU * std::max(f, 80.0) / RATE;
      b.s[i] = float(perc(t, 0.006, 0.2) * (std::sin(phase) + 0.15 * n.next()));
    }
    noise_burst(b, 0, 0.05, 0.15, 0.05, 0.5, 0.002, 3);
    return b;
  }
  if (id == "shoot_dream_needle") {  // a thin glassy ping on C
    Buffer b(0.24);
    bell(b, 0, 0.24, C7, 0.7);
    sweep(b, 0, 0.05, C7 * 1.5, C7, 0.2, 0.001);
    return b;
  }
  if (id == "enemy_hit") {  // a dull thud with a slap on top
    Buffer b(0.1);
    sweep(b, 0, 0.1, 190, 80, 1.0, 0.002);
    noise_burst(b, 0, 0.025, 0.5, 0.1, 0.4, 0.001, 5);
    return b;
  }
  if (id == "enemy_death") {  // a pop that squelches down and fizzles
    Buffer b(0.38);
    sweep(b, 0, 0.3, 520, 55, 0.9, 0.002, 0.2);
    noise_burst(b, 0, 0.38, 0.4, 0.02, 0.45, 0.002, 11);
    return b;
  }
  if (id == "pickup") {  // a bright two-note chime, C then G
    Buffer b(0.3);
    bell(b, 0, 0.18, C6, 0.5);
    bell(b, 0.05, 0.25, G6, 0.6);
    return b;
  }
  if (id == "ui_click") {  // a short wooden tick tuned to C
    Buffer b(0.09);
    bell(b, 0, 0.09, C6, 0.6);
    noise_burst(b, 0, 0.006, 0.5, 0.2, 0.15, 0.0005, 13);
    return b;
  }
  if (id == "ui_denied") {  // two low buzzes, the second falling to the G below
    Buffer b(0.3);
    tone(b, 0, 0.12, C4, 0.5, 0.03);
    tone(b, 0.15, 0.15, G4 / 2, 0.5, 0.05);
    return b;
  }
  if (id == "wave_start") {  // a rising call: C E G C
    Buffer b(0.75);
    const double notes[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) tone(b, 0.1 * i, i == 3 ? 0.45 : 0.14, notes[i], 0.35, i == 3 ? 0.3 : 0.04);
    return b;
  }
  if (id == "wave_end") {  // the call falling back: G E C, softer
    Buffer b(0.7);
    const double notes[] = {G5, E5, C5};
    for (int i = 0; i < 3; ++i) bell(b, 0.12 * i, i == 2 ? 0.45 : 0.25, notes[i], 0.5);
    return b;
  }
  if (id == "victory") {  // a small fanfare ending on a held C major chord
    Buffer b(1.5);
    const double notes[] = {C5, E5, G5};
    for (int i = 0; i < 3; ++i) tone(b, 0.14 * i, 0.13, notes[i], 0.3, 0.03);
    for (double f : {C5, E5, G5, C6}) tone(b, 0.45, 1.0, f, 0.18, 0.6);
    bell(b, 0.45, 1.0, C7, 0.15);
    return b;
  }
  if (id == "shop_buy") {  // a coin: a quick G then a ringing C above
    Buffer b(0.4);
    bell(b, 0, 0.08, G6, 0.5);
    bell(b, 0.06, 0.34, C7, 0.6);
    return b;
  }
  if (id == "shop_reroll") {  // cards shuffled: a swish under quick rising ticks
    Buffer b(0.36);
    noise_burst(b, 0, 0.3, 0.05, 0.3, 0.12, 0.1, 17);
    const double notes[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) bell(b, 0.06 * i, 0.12, notes[i] * 2, 0.5);
    return b;
  }
  if (id == "player_hurt") {  // a harsh, short groan
    Buffer b(0.28);
    double phase = 0;
    Noise n;
    for (size_t i = 0; i < b.size(); ++i) {
      double t = double(i) / RATE;
      double f = 230 * std::pow(140.0 / 230.0, t / 0.28);
      phase += f / RATE;
      double saw = 2 * (phase - std::floor(phase)) - 1;
      double saw2 = 2 * (phase * 1.02 - std::floor(phase * 1.02)) - 1;
      b.s[i] = float(perc(t, 0.004, 0.28) * (0.5 * saw + 0.5 * saw2 + 0.2 * n.next()));
    }
    // Soften the saw's edge so it growls rather than buzzes.
    float y = 0;
    for (float& x : b.s) x = y += 0.3f * (x - y);
    return b;
  }
  if (id == "player_death") {  // a long wavering fall into the dark
    Buffer b(1.3);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      double t = double(i) / RATE;
      double f = 620 * std::pow(45.0 / 620.0, t / 1.3) * (1 + 0.04 * std::sin(TAU * 6 * t));
      phase += TAU * f / RATE;
      double env = std::min(1.0, t / 0.01) * std::pow(1 - t / 1.3, 1.5);
      b.s[i] = float(env * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase)));
    }
    noise_burst(b, 0, 0.5, 0.3, 0.02, 0.25, 0.005, 19);
    return b;
  }
  if (id == "recall") {  // everything rushing home: a rising whoosh
    Buffer b(0.5);
    Noise n;
    double y = 0, phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      double t = double(i) / RATE;
      double env = std::sin(3.14159265 * t / 0.5);
      double c = 0.03 + 0.3 * t / 0.5;
      y += c * (n.next() - y);
      phase += TAU * (300 * std::pow(4.0, t / 0.5)) / RATE;
      b.s[i] = float(env * env * (0.8 * y + 0.35 * std::sin(phase)));
    }
    return b;
  }
  if (id == "forget") {  // a blurred shimmer drifting down and away
    Buffer b(0.65);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      double t = double(i) / RATE;
      double f = 880 * std::pow(0.5, t / 0.65) * (1 + 0.012 * std::sin(TAU * 7 * t));
      p1 += TAU * f / RATE;
      p2 += TAU * f * 1.007 / RATE;
      double env = std::min(1.0, t / 0.03) * std::pow(1 - t / 0.65, 2.0);
      b.s[i] = float(env * (std::sin(p1) + std::sin(p2) + 0.3 * std::sin(1.5 * p1)));
    }
    return b;
  }
  return Buffer(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfx_gen OUT_DIR\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  int failures = 0;
  for (const umbra::SfxRule& rule : umbra::Sfx::rules()) {
    Buffer b = make(rule.id);
    if (b.size() == 0) {
      std::fprintf(stderr, "sfx_gen: no recipe for '%.*s'\n", int(rule.id.size()), rule.id.data());
      ++failures;
      continue;
    }
    finish(b, 0.8);
    umbra::SoundData sound;
    sound.channels = 1;
    sound.sample_rate = RATE;
    sound.samples = std::move(b.s);
    std::string path = (out / (std::string(rule.id) + ".wav")).string();
    if (!umbra::write_sound(path, sound)) {
      std::fprintf(stderr, "sfx_gen: can't write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
