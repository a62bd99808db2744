// The composer's instruments, each our own synthesis: subtractive voices
// (detuned band-limited saws and pulses through a resonant filter), FM
// voices (a sine modulating a sine), and drums made from noise and pitched
// sweeps. Each call renders one note, whole, into the mix, so notes overlap
// freely; every note starts and ends at zero, so nothing clicks.
#pragma once

#include <cstdint>

#include "mix.h"

namespace song {

struct Note {
  double start = 0;     // seconds
  double held = 0.25;   // seconds the key is down; the release follows
  double midi = 60;
  double velocity = 1;  // 0..1
  double pan = 0;       // -1 left .. 1 right
  double send = 0.2;    // share into the reverb
};

// `bright` (0..1) opens the filter or raises the modulation of a voice.
void pad(Mix& m, const Note& n, double bright);        // three detuned saws, slow swell
void dark_pad(Mix& m, const Note& n, double bright);   // pulse and sub, closed filter
void bass(Mix& m, const Note& n, double bright);       // saw and square, filter envelope
void soft_bass(Mix& m, const Note& n, double bright);  // round FM bass
void pluck(Mix& m, const Note& n, double bright);      // FM pluck for arpeggios
void lead(Mix& m, const Note& n, double bright);       // saw and pulse with delayed vibrato
void bell(Mix& m, const Note& n, double bright);       // FM electric-piano bell
void drone(Mix& m, const Note& n, double bright);      // slowly beating sines

void kick(Mix& m, double start, double velocity);
void snare(Mix& m, double start, double velocity, uint32_t seed);
void hat(Mix& m, double start, double velocity, bool open, uint32_t seed);
void shaker(Mix& m, double start, double velocity, uint32_t seed);
void crash(Mix& m, double start, double velocity, uint32_t seed);
void tom(Mix& m, double start, double velocity, double midi);
// A noise swell that opens over `seconds`, ending at `start + seconds`.
void riser(Mix& m, double start, double seconds, double velocity, uint32_t seed);

}  // namespace song
