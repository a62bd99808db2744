// What the music code needs from a decoded song: its length, and its samples
// rendered at the mix rate from any position. The platform's decoders provide
// it; tests provide synthesised songs.
//
// A SongAudio is owned by whoever decoded it. render is const and keeps no
// playback state between calls, so one song may be rendered from a worker
// thread while nothing else touches it.
#pragma once

#include <cstddef>

namespace umbra {

class SongAudio {
 public:
  virtual ~SongAudio() = default;
  // Seconds.
  virtual double length() const = 0;
  // False for a stream that cannot be rendered on demand.
  virtual bool can_render() const { return true; }
  // Writes up to `frames` stereo frames (left, right interleaved) of the song
  // from `seconds` on, at normal speed at the mix rate; returns how many were
  // written, fewer when the song ends first.
  virtual size_t render(double seconds, float* out, size_t frames) const = 0;
};

}  // namespace umbra
