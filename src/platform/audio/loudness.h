// Loudness and peak measurement of rendered audio: integrated loudness after
// ITU-R BS.1770 (K-weighting, 400 ms blocks with 75 % overlap, the absolute
// gate at -70 LUFS and the relative gate 10 LU below), and the sample peak.
// Used by the song generator to master its songs and by tests to check them.
// Pure functions over caller-owned samples; any thread.
#pragma once

#include <cstdint>

namespace umbra::loudness {

// Integrated loudness in LUFS of `frames` interleaved frames of `channels`
// channels (1 or 2 are weighted alike); -HUGE_VAL for silence or for less
// than one 400 ms block.
double integrated_lufs(const float* samples, int64_t frames, int channels, int sample_rate);

// The largest absolute sample, in dBFS (-HUGE_VAL for silence).
double sample_peak_db(const float* samples, int64_t frames, int channels);

}  // namespace umbra::loudness
