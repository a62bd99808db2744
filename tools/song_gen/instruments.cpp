/*
 * Adds one note or one drum hit at a time to the mix. A pitched instrument builds a local voice,
 * sets its frequencies and brightness, and passes it to a shared loop that supplies the envelope,
 * pan and reverb send; that loop lets the voice update its filter or pitch before each block of
 * samples. A drum passes a callable carrying its own decay to a second loop, which only rounds off
 * the two ends. Voices live for a single call, and noise comes from the caller's seed, so equal
 * arguments add equal samples.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"

namespace song {
namespace {

// Envelopes and filter cutoffs change at a control rate of 16 frames; the
// envelope is interpolated between control points.
constexpr size_t CONTROL = 16;

struct Stereo {
  double l, r;
};

// Renders a voice's samples under an envelope into the mix. A voice has
// control(t), called once per control block, and sample(), which returns
// one stereo frame.
template <class Voice>
void render(Mix& m, const Note& n, const Envelope& env, Voice& voice) {
  // A note that starts before zero is dropped whole, not trimmed; the conversion to size_t below
  // needs a non-negative value.
  if (n.start < 0) return;
  const size_t first = size_t(n.start * RATE);
  const size_t count = size_t(env.length(n.held) * RATE) + 1;
  const Pan pan(n.pan);
  const double gain = n.velocity * std::sqrt(2.0);  // a centred voice keeps its level
  double e0 = env.at(0, n.held);
  for (size_t k = 0; k < count && first + k < m.frames(); k += CONTROL) {
    // The envelope is read at the block's end and carried over as the next block's start, so the
    // gain line has no steps between blocks.
    const double e1 = env.at(double(k + CONTROL) / RATE, n.held);
    // This has to come before the block's samples: a fresh Svf has zero coefficients and its
    // low-pass stays silent until set() has run.
    voice.control(double(k) / RATE);
    // The last block may be cut short by the note's end or by the end of the mix. The
    // interpolation still divides by CONTROL, so the slope stays the same.
    const size_t end = std::min({count, k + CONTROL, m.frames() - first});
    for (size_t j = k; j < end; ++j) {
      const double e = (e0 + (e1 - e0) * double(j - k) / CONTROL) * gain;
      const Stereo s = voice.sample();
      const size_t i = first + j;
      const float l = float(s.l * e * pan.l), r = float(s.r * e * pan.r);
      m.l[i] += l;
      m.r[i] += r;
      // The send is taken after envelope, velocity and pan, and is added on top of the dry signal
      // without lowering it.
      m.send_l[i] += float(l * n.send);
      m.send_r[i] += float(r * n.send);
    }
    e0 = e1;
  }
}

// A second voice of the same pitch an octave and a fifth apart never
// lines up its phase with the first: start oscillators at seeded phases.
double start_phase(double midi, int which) { return std::fmod(midi * 0.1373 + which * 0.291, 1.0); }

}  // namespace

// The low saw goes left, the high one right and the true pitch to both sides, which gives the
// width. The detune of 0.4 percent is about 7 cents each way.
void pad(Mix& m, const Note& n, double bright) {
  struct Voice {
    Oscillator a, b, c;
    Svf fl, fr;
    double f, bright;
    void control(double t) {
      const double lfo = 1.0 + 0.15 * sine()(0.18 * t);
      // The cutoff follows the pitch, so high notes keep their overtones: 440 Hz at bright 0.5
      // gives 880 + 300 + 1300 = 2480 Hz, which the slow sine moves by 15 percent either way.
      const double cut = (f * 2.0 + 300.0 + bright * 2600.0) * lfo;
      fl.set(cut, 0.8);
      fr.set(cut * 1.04, 0.8);
    }
    Stereo sample() {
      const double sa = a.saw(), sb = b.saw(), sc = c.saw();
      return {0.3 * fl.low(0.8 * sa + 0.5 * sb), 0.3 * fr.low(0.8 * sc + 0.5 * sb)};
    }
  } v;
  v.f = midi_freq(n.midi);
  v.bright = bright;
  v.a.set_freq(v.f * 0.996);
  v.b.set_freq(v.f);
  v.c.set_freq(v.f * 1.004);
  // The phases depend on pitch alone, so a repeated note starts identically. For midi 60 they are
  // about 0.238, 0.529 and 0.820.
  v.a.phase = start_phase(n.midi, 0), v.b.phase = start_phase(n.midi, 1), v.c.phase = start_phase(n.midi, 2);
  render(m, n, Envelope{0.6, 1.5, 0.8, 1.4}, v);
}

void dark_pad(Mix& m, const Note& n, double bright) {
  struct Voice {
    Oscillator p, q, sub;
    Svf fl, fr;
    double f, bright;
    void control(double t) {
      // The slow sine scales only the bright share, so at bright 0 the cutoff stands still. At 110
      // Hz it is then 180 + 88 = 268 Hz.
      const double cut = 180.0 + f * 0.8 + bright * 900.0 * (1.0 + 0.2 * sine()(0.07 * t));
      fl.set(cut, 1.3);
      fr.set(cut * 0.96, 1.3);
    }
    Stereo sample() {
      const double a = p.pulse(0.35), b = q.pulse(0.4), s = sub.sin();
      return {0.35 * fl.low(a) + 0.2 * s, 0.35 * fr.low(b) + 0.2 * s};
    }
  } v;
  v.f = midi_freq(n.midi);
  v.bright = bright;
  v.p.set_freq(v.f * 0.997);
  v.q.set_freq(v.f * 1.003);
  v.sub.set_freq(v.f * 0.5);
  v.p.phase = start_phase(n.midi, 0), v.q.phase = start_phase(n.midi, 1);
  render(m, n, Envelope{1.0, 2.5, 0.85, 2.0}, v);
}

void bass(Mix& m, const Note& n, double bright) {
  struct Voice {
    Oscillator saw, sq, sub;
    Svf f;
    double hz, bright;
    // The cutoff drops with a 120 ms time constant. A 55 Hz note at bright 0.5 opens at about 1063
    // Hz and settles near 163 Hz.
    void control(double t) { f.set(hz * 1.5 + 80.0 + bright * 1800.0 * std::exp(-t / 0.12), 1.4); }
    Stereo sample() {
      // The sine bypasses the filter, so the fundamental keeps its weight when the cutoff has
      // closed.
      const double v = 0.5 * f.low(0.6 * saw.saw() + 0.4 * sq.pulse()) + 0.45 * sub.sin();
      return {v, v};
    }
  } v;
  v.hz = midi_freq(n.midi);
  v.bright = bright;
  v.saw.set_freq(v.hz);
  v.sq.set_freq(v.hz * 1.002);
  v.sub.set_freq(v.hz);
  render(m, n, Envelope{0.004, 0.25, 0.7, 0.06}, v);
}

void soft_bass(Mix& m, const Note& n, double bright) {
  struct Voice {
    double hz, bright, phase = 0, sweep = 0.8;
    const double fall = std::exp(-1.0 / (0.2 * RATE));
    void control(double) {}
    Stereo sample() {
      const double index = sweep + 0.3 * bright;
      sweep *= fall;
      phase += hz / RATE;
      // The index is in radians and the table takes cycles, hence the division by TAU. The phase
      // may grow without wrapping because the table drops whole cycles itself.
      const double v = sine()(phase + index * sine()(phase) / TAU);
      return {v, v};
    }
  } v;
  v.hz = midi_freq(n.midi);
  v.bright = bright;
  render(m, n, Envelope{0.006, 0.5, 0.6, 0.12}, v);
}

void pluck(Mix& m, const Note& n, double bright) {
  struct Voice {
    double hz, phase = 0, mod = 0, sweep = 1.0;
    const double fall = std::exp(-1.0 / (0.06 * RATE));
    void control(double) {}
    Stereo sample() {
      const double index = sweep + 0.2;
      sweep *= fall;
      // The modulator runs at twice the carrier's frequency, which leaves only odd harmonics and a
      // hollow tone.
      mod += 2.0 * hz / RATE;
      phase += hz / RATE;
      const double v = sine()(phase + index * sine()(mod) / TAU);
      return {v, v};
    }
  } v;
  v.hz = midi_freq(n.midi);
  // Brightness shapes only the attack: the index starts at 1.4 to 3.4 and falls to 0.2 whatever it
  // was. With a sustain of zero, a long held note dies away by itself.
  v.sweep = 1.2 + 2.0 * bright;
  render(m, n, Envelope{0.002, 0.18, 0.0, 0.08}, v);
}

void lead(Mix& m, const Note& n, double bright) {
  struct Voice {
    Oscillator a, b;
    Svf f;
    double hz, bright, t = 0;
    void control(double now) {
      // Vibrato fades in after a quarter second, as a player would add it.
      const double depth = 0.006 * std::clamp((now - 0.25) / 0.3, 0.0, 1.0);
      // The depth reaches 0.6 percent, about 10 cents, at 0.55 s. Changing the frequency alters
      // only the phase step, so the waveform runs on without a jump.
      const double vib = 1.0 + depth * sine()(5.5 * now);
      a.set_freq(hz * vib);
      b.set_freq(hz * vib * 1.003);
      f.set(hz * 3.0 + 800.0 + 3000.0 * bright, 0.9);
    }
    Stereo sample() {
      const double v = 0.45 * f.low(0.6 * a.saw() + 0.4 * b.pulse(0.25));
      return {v, v};
    }
  } v;
  v.hz = midi_freq(n.midi);
  v.bright = bright;
  render(m, n, Envelope{0.012, 0.4, 0.75, 0.18}, v);
}

void bell(Mix& m, const Note& n, double bright) {
  struct Voice {
    double hz, phase = 0, sweep = 1.0, shine = 0.25;
    const double fall = std::exp(-1.0 / (0.5 * RATE)), shine_fall = std::exp(-1.0 / (0.3 * RATE));
    void control(double) {}
    Stereo sample() {
      const double index = sweep + 0.1;
      sweep *= fall;
      shine *= shine_fall;
      phase += hz / RATE;
      // The octave partial fades faster than the modulation, so the strike is brighter than the
      // ring that follows.
      const double v = sine()(phase + index * sine()(phase) / TAU) + shine * sine()(2.0 * phase);
      return {0.8 * v, 0.8 * v};
    }
  } v;
  v.hz = midi_freq(n.midi);
  v.sweep = 1.0 + bright;
  render(m, n, Envelope{0.002, 1.0, 0.15, 0.5}, v);
}

void drone(Mix& m, const Note& n, double bright) {
  struct Voice {
    Oscillator a, b, c;
    void control(double) {}
    Stereo sample() {
      const double x = a.sin(), y = b.sin(), z = c.sin();
      return {0.5 * x + 0.3 * y + 0.15 * z, 0.3 * x + 0.5 * y + 0.15 * z};
    }
  } v;
  const double f = midi_freq(n.midi);
  v.a.set_freq(f);
  // The offset sets the beating: at 55 Hz the two differ by about 0.08 Hz, one swell in roughly 12
  // seconds.
  v.b.set_freq(f * 1.0015);
  v.c.set_freq(f * 2.0);
  (void)bright;
  render(m, n, Envelope{2.0, 5.0, 0.9, 2.5}, v);
}

// ---- drums ----------------------------------------------------------------

namespace {

// Renders `seconds` of a drum voice that shapes its own amplitude; the
// first millisecond ramps in so even a hard hit starts at zero.
template <class Voice>
void hit(Mix& m, double start, double seconds, double pan, double send, Voice& voice) {
  if (start < 0) return;
  const size_t first = size_t(start * RATE), count = size_t(seconds * RATE);
  const Pan p(pan);
  const size_t ramp = RATE / 1000, fade = RATE / 200;
  for (size_t k = 0; k < count && first + k < m.frames(); ++k) {
    double g = 1.0;
    if (k < ramp) g = double(k) / ramp;
    // An exponential decay never reaches zero, so the last 5 ms are faded. The kick, for one,
    // still has about 13 percent of its body level after 0.6 s.
    if (k + fade > count) g = std::min(g, double(count - k) / fade);
    const double t = double(k) / RATE;
    // The voice must be called once per frame and in order, since its phase, filter and decays
    // advance with each call.
    m.add(first + k, voice(t) * g, p.l, p.r, send);
  }
}

}  // namespace

namespace {

// The drums' decays run as per-sample factors rather than an exp() per
// sample: the same curves, a fraction of the cost.
struct Decay {
  // `seconds` is a time constant, not a length: after that time the level is down to about 37
  // percent.
  double level, factor;
  Decay(double start, double seconds) : level(start), factor(std::exp(-1.0 / (seconds * RATE))) {}
  double next() {
    const double v = level;
    level *= factor;
    return v;
  }
};

}  // namespace

void kick(Mix& m, double start, double velocity) {
  double phase = 0;
  Decay sweep(110.0, 0.035), body(velocity * 0.9, 0.3);
  auto voice = [&](double) {
    // The pitch falls from 158 Hz toward 48 Hz. Summing phase steps keeps the sine continuous
    // while the frequency moves.
    phase += (48.0 + sweep.next()) / RATE;
    return sine()(phase) * body.next();
  };
  hit(m, start, 0.6, 0.0, 0.02, voice);
}

void snare(Mix& m, double start, double velocity, uint32_t seed) {
  Random rng(seed);
  Svf band;
  band.set(1900.0, 0.7);
  double phase = 0;
  Decay tone(velocity * 0.25, 0.04), rattle(velocity * 0.9, 0.11);
  auto voice = [&](double) {
    phase += 190.0 / RATE;
    // The tone decays in 40 ms and the noise in 110 ms, so the hit begins pitched and ends as
    // rattle.
    return sine()(phase) * tone.next() + band.band(rng.noise()) * rattle.next();
  };
  hit(m, start, 0.45, 0.05, 0.25, voice);
}

void hat(Mix& m, double start, double velocity, bool open, uint32_t seed) {
  Random rng(seed);
  Svf high;
  high.set(7500.0, 0.7);
  Decay env(velocity * 0.5, open ? 0.22 : 0.03);
  auto voice = [&](double) { return high.high(rng.noise()) * env.next(); };
  // Both lengths leave the decay several time constants to run. A closed hat does not cut off an
  // open one still ringing; they simply add.
  hit(m, start, open ? 0.8 : 0.15, 0.3, 0.1, voice);
}

void shaker(Mix& m, double start, double velocity, uint32_t seed) {
  Random rng(seed);
  Svf band;
  band.set(5200.0, 1.2);
  auto voice = [&](double t) {
    // The two pieces meet at 1.0 at 12 ms, giving a soft onset instead of a strike.
    const double env = t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) / 0.05);
    return velocity * 0.6 * band.band(rng.noise()) * env;
  };
  hit(m, start, 0.25, -0.35, 0.15, voice);
}

void crash(Mix& m, double start, double velocity, uint32_t seed) {
  Random rng(seed);
  Svf high;
  high.set(3800.0, 0.6);
  Decay env(velocity * 0.35, 1.1);
  auto voice = [&](double) { return high.high(rng.noise()) * env.next(); };
  hit(m, start, 3.5, -0.2, 0.35, voice);
}

void tom(Mix& m, double start, double velocity, double midi) {
  const double f = midi_freq(midi);
  double phase = 0;
  Decay bend(0.5, 0.02), body(velocity * 0.6, 0.22);
  auto voice = [&](double) {
    phase += f * (1.0 + bend.next()) / RATE;
    return sine()(phase) * body.next();
  };
  // Pitch places the drum: midi 48 is centred and 60 sits halfway right. Pan clamps whatever goes
  // beyond the sides.
  hit(m, start, 0.7, (midi - 48.0) / 24.0, 0.25, voice);
}

void riser(Mix& m, double start, double seconds, double velocity, uint32_t seed) {
  Random rng(seed);
  Svf band;
  size_t k = 0;
  auto voice = [&](double t) {
    const double x = std::clamp(t / seconds, 0.0, 1.0);
    // The centre rises by equal ratios, passing about 1550 Hz halfway. The counter starts at zero,
    // so the filter is set before its first sample.
    if (k++ % CONTROL == 0) band.set(300.0 * std::pow(8000.0 / 300.0, x), 1.6);
    // The squared ramp is at a quarter halfway through and loudest at the very end, where the
    // closing fade in hit() stops it.
    return velocity * 0.5 * band.band(rng.noise()) * x * x;
  };
  hit(m, start, seconds, 0.0, 0.4, voice);
}

}  // namespace song
