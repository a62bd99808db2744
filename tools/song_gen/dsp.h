// The composer's signal-processing parts: a table sine, band-limited
// oscillators (PolyBLEP), a zero-delay-feedback state-variable filter, a
// seeded noise source and envelope shapes. Everything here is a small value
// type that renders one sample at a time, so the instruments can combine them
// freely; none of them allocates after construction.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace song {

// Songs are written at 44.1 kHz: the mixer resamples them, and the smaller
// rate keeps the build's composing and encoding time down.
inline constexpr int RATE = 44100;
inline constexpr double TAU = 6.283185307179586;
inline constexpr double PI = 3.141592653589793;

inline double midi_freq(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }
inline double db_gain(double db) { return std::pow(10.0, db / 20.0); }

// A sine from a table with linear interpolation (about -100 dB of error,
// several times faster than std::sin). Phase is in cycles.
class SineTable {
 public:
  static constexpr int SIZE = 4096;
  SineTable() {
    for (int i = 0; i <= SIZE; ++i) table_[size_t(i)] = float(std::sin(TAU * i / SIZE));
  }
  float operator()(double cycles) const {
    double x = (cycles - std::floor(cycles)) * SIZE;
    int i = int(x);
    float f = float(x - i);
    return table_[size_t(i)] + (table_[size_t(i) + 1] - table_[size_t(i)]) * f;
  }

 private:
  std::array<float, SIZE + 1> table_{};
};
inline const SineTable& sine() {
  static const SineTable table;
  return table;
}

// The correction that removes most of the aliasing of a step in a naive
// oscillator: t is the phase in cycles, dt the phase step per sample.
inline double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Band-limited sawtooth and pulse sharing one phase.
struct Oscillator {
  double phase = 0.0;  // cycles, 0..1
  double step = 0.0;   // cycles per sample

  void set_freq(double hz) { step = hz / RATE; }
  double saw() {
    double v = 2.0 * phase - 1.0 - poly_blep(phase, step);
    advance();
    return v;
  }
  double pulse(double width = 0.5) {
    double v = phase < width ? 1.0 : -1.0;
    v += poly_blep(phase, step);
    double shifted = phase + 1.0 - width;
    shifted -= std::floor(shifted);
    v -= poly_blep(shifted, step);
    advance();
    return v;
  }
  double sin() {
    double v = sine()(phase);
    advance();
    return v;
  }
  void advance() {
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
  }
};

// Andrew Simper's trapezoidal state-variable filter: stable under fast
// cutoff changes, which the filter envelopes rely on.
class Svf {
 public:
  void set(double cutoff_hz, double q) {
    cutoff_hz = std::clamp(cutoff_hz, 20.0, RATE * 0.45);
    const double g = std::tan(PI * cutoff_hz / RATE);
    const double k = 1.0 / std::max(q, 0.3);
    a1_ = 1.0 / (1.0 + g * (g + k));
    a2_ = g * a1_;
    a3_ = g * a2_;
    k_ = k;
  }
  // Low-, band- and high-pass of the same input.
  struct Out {
    double low, band, high;
  };
  Out process(double v0) {
    const double v3 = v0 - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, v0 - k_ * v1 - v2};
  }
  double low(double v) { return process(v).low; }
  double band(double v) { return process(v).band; }
  double high(double v) { return process(v).high; }

 private:
  double a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
  double ic1_ = 0, ic2_ = 0;
};

// xorshift32: the composer's and the noise's chance, seeded, so every build
// writes the same songs.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int below(int n) { return n > 0 ? int(next() % uint32_t(n)) : 0; }
  double unit() { return (next() >> 8) * (1.0 / 16777216.0); }  // 0..1
  double noise() { return 2.0 * unit() - 1.0; }                  // -1..1
  bool chance(double p) { return unit() < p; }
};

// Attack, hold at full for the note, then an exponential release; `decay`
// sinks the held level toward `sustain` while the note is held. Every shape
// starts and ends at zero, so no note clicks.
struct Envelope {
  double attack = 0.01, decay = 0.2, sustain = 0.7, release = 0.2;

  double at(double t, double held) const {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    if (t < held) {
      double d = t - attack;
      return sustain + (1.0 - sustain) * std::exp(-d / std::max(decay, 1e-4));
    }
    double level_at_release = held <= attack ? held / attack
                                             : sustain + (1.0 - sustain) * std::exp(-(held - attack) / std::max(decay, 1e-4));
    double r = (t - held) / std::max(release, 1e-4);
    // The release falls exponentially and is pulled to exactly zero at its end.
    return r >= 1.0 ? 0.0 : level_at_release * std::exp(-4.0 * r) * (1.0 - r);
  }
  double length(double held) const { return std::max(held, attack) + release; }
};

}  // namespace song
