// The song's mixing desk: a stereo dry bus and a reverb send that the
// instruments write into, then the master chain (reverb, a gentle bus
// compressor, loudness normalisation and a look-ahead peak limiter) that
// turns them into the finished stereo song.
#pragma once

#include <cstddef>
#include <vector>

namespace song {

struct Mix {
  std::vector<float> l, r;            // dry
  std::vector<float> send_l, send_r;  // into the reverb

  explicit Mix(double seconds);
  size_t frames() const { return l.size(); }

  // Adds one sample at frame i with an equal-power pan (-1 left .. 1 right)
  // and a share of it into the reverb.
  void add(size_t i, double v, double pan_l, double pan_r, double send) {
    if (i >= l.size()) return;
    l[i] += float(v * pan_l);
    r[i] += float(v * pan_r);
    send_l[i] += float(v * pan_l * send);
    send_r[i] += float(v * pan_r * send);
  }
};

// Equal-power gains for a pan position.
struct Pan {
  double l, r;
  explicit Pan(double position);
};

struct MasterDesc {
  double target_lufs = -14.0;
  double ceiling_db = -2.0;  // sample peak before encoding: Vorbis overshoots by up to a decibel
  double reverb_room = 0.82;
  double reverb_damp = 0.35;
  double reverb_return = 0.32;
};

// Renders the master into interleaved stereo (l, r, l, r ...), trimmed to
// end `tail_seconds` after the music has died away below -60 dB of its
// peak, with a short fade over the last few milliseconds of that tail.
std::vector<float> master(Mix& mix, const MasterDesc& desc);

}  // namespace song
