#include "mix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "dsp.h"
#include "platform/audio/loudness.h"

namespace song {

Mix::Mix(double seconds) {
  const size_t n = size_t(std::max(seconds, 0.0) * RATE);
  l.assign(n, 0.0f);
  r.assign(n, 0.0f);
  send_l.assign(n, 0.0f);
  send_r.assign(n, 0.0f);
}

Pan::Pan(double position) {
  const double p = std::clamp(position, -1.0, 1.0);
  l = std::sqrt(0.5 * (1.0 - p));
  r = std::sqrt(0.5 * (1.0 + p));
}

namespace {

// A Schroeder-Moorer reverb in the classic arrangement: eight damped comb
// filters in parallel, then four all-passes in series, per channel, the
// right channel's delays a little longer for width.
class Reverb {
 public:
  Reverb(double room, double damp) : feedback_(0.7 + 0.28 * room), damp_(damp) {
    static constexpr int COMBS[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int ALLPASSES[4] = {556, 441, 341, 225};
    constexpr int SPREAD = 23;
    const double scale = RATE / 44100.0;
    for (int ch = 0; ch < 2; ++ch) {
      for (int i = 0; i < 8; ++i) comb_[ch][size_t(i)].buffer.assign(size_t((COMBS[i] + ch * SPREAD) * scale), 0.0f);
      for (int i = 0; i < 4; ++i)
        allpass_[ch][size_t(i)].buffer.assign(size_t((ALLPASSES[i] + ch * SPREAD) * scale), 0.0f);
    }
  }
  void process(float in, float& out_l, float& out_r) {
    const float input = in * 0.015f;
    float outs[2];
    for (int ch = 0; ch < 2; ++ch) {
      float acc = 0;
      for (Comb& c : comb_[ch]) {
        float y = c.buffer[c.pos];
        c.store = float(y * (1.0 - damp_) + c.store * damp_);
        c.buffer[c.pos] = input + float(c.store * feedback_);
        if (++c.pos == c.buffer.size()) c.pos = 0;
        acc += y;
      }
      for (Allpass& a : allpass_[ch]) {
        float b = a.buffer[a.pos];
        a.buffer[a.pos] = acc + b * 0.5f;
        if (++a.pos == a.buffer.size()) a.pos = 0;
        acc = b - acc;
      }
      outs[ch] = acc;
    }
    out_l = outs[0];
    out_r = outs[1];
  }

 private:
  struct Comb {
    std::vector<float> buffer;
    size_t pos = 0;
    float store = 0;
  };
  struct Allpass {
    std::vector<float> buffer;
    size_t pos = 0;
  };
  std::array<std::array<Comb, 8>, 2> comb_;
  std::array<std::array<Allpass, 4>, 2> allpass_;
  double feedback_, damp_;
};

double peak_of(const std::vector<float>& stereo) {
  float top = 0;
  for (float v : stereo) top = std::max(top, std::fabs(v));
  return top;
}

// A gentle stereo-linked compressor that glues the mix: 2:1 above a soft
// knee, 15 ms attack, 220 ms release, the level measured as a smoothed peak.
void compress(std::vector<float>& stereo, double threshold_db) {
  const double attack = std::exp(-1.0 / (0.015 * RATE)), release = std::exp(-1.0 / (0.22 * RATE));
  const double ratio = 2.0, knee = 6.0;
  constexpr size_t BLOCK = 16;  // the gain is worked out per block and interpolated
  const size_t frames = stereo.size() / 2;
  double level = 0, gain = 1.0;
  for (size_t k = 0; k < frames; k += BLOCK) {
    const size_t end = std::min(frames, k + BLOCK);
    for (size_t i = k; i < end; ++i) {
      const double x = std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
      level = x > level ? attack * level + (1 - attack) * x : release * level + (1 - release) * x;
    }
    const double over = 20.0 * std::log10(std::max(level, 1e-9)) - threshold_db;
    double reduce = 0;
    if (over > knee / 2) reduce = over * (1 - 1 / ratio);
    else if (over > -knee / 2) reduce = (1 - 1 / ratio) * (over + knee / 2) * (over + knee / 2) / (2 * knee);
    const double target = db_gain(-reduce);
    for (size_t i = k; i < end; ++i) {
      const float g = float(gain + (target - gain) * double(i - k + 1) / double(end - k));
      stereo[2 * i] *= g;
      stereo[2 * i + 1] *= g;
    }
    gain = target;
  }
}

// Look-ahead peak limiter over the whole song: the gain each frame needs
// is taken as the minimum over the next 3 ms, averaged over the same span
// (so it has reached its floor when the peak arrives), and recovers at
// most 20 dB a second. The ceiling holds for every sample.
void limit(std::vector<float>& stereo, double ceiling_db) {
  const size_t frames = stereo.size() / 2;
  const double ceiling = db_gain(ceiling_db);
  const size_t ahead = size_t(0.003 * RATE);
  std::vector<float> need(frames);
  for (size_t i = 0; i < frames; ++i) {
    double p = std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
    need[i] = p > ceiling ? float(ceiling / p) : 1.0f;
  }
  // Sliding minimum over [i, i + ahead].
  std::vector<float> floor_ahead(frames);
  std::deque<size_t> window;
  for (size_t j = frames; j-- > 0;) {
    while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
    window.push_back(j);
    while (window.front() > j + ahead) window.pop_front();
    floor_ahead[j] = need[window.front()];
  }
  // Average over the span just before: each term already covers frame i.
  double sum = 0;
  const double recover = db_gain(20.0 / RATE);
  double gain = 1.0;
  for (size_t i = 0; i < frames; ++i) {
    sum += floor_ahead[i];
    if (i > ahead) sum -= floor_ahead[i - ahead - 1];
    double smooth = sum / double(std::min(i + 1, ahead + 1));
    smooth = std::min(smooth, double(need[i]));  // rounding never lets a peak through
    gain = std::min(smooth, std::min(1.0, gain * recover));
    stereo[2 * i] = float(stereo[2 * i] * gain);
    stereo[2 * i + 1] = float(stereo[2 * i + 1] * gain);
  }
}

}  // namespace

std::vector<float> master(Mix& mix, const MasterDesc& desc) {
  const size_t frames = mix.frames();
  std::vector<float> stereo(frames * 2);
  Reverb reverb(desc.reverb_room, desc.reverb_damp);
  for (size_t i = 0; i < frames; ++i) {
    float wl, wr;
    reverb.process(mix.send_l[i] + mix.send_r[i], wl, wr);
    stereo[2 * i] = mix.l[i] + float(wl * desc.reverb_return);
    stereo[2 * i + 1] = mix.r[i] + float(wr * desc.reverb_return);
  }
  // Bring the raw mix to a known level so the compressor's threshold means
  // the same for every song.
  if (double p = peak_of(stereo); p > 0)
    for (float& v : stereo) v = float(v * (0.5 / p));
  compress(stereo, -14.0);

  // Loudness to the target, then the limiter; limiting lowers the loudness
  // a little, so the gain is corrected once and the whole limited again.
  const double ceiling = desc.ceiling_db;
  std::vector<float> out;
  double gain_db = 0;
  const double raw_lufs = umbra::loudness::integrated_lufs(stereo.data(), int64_t(frames), 2, RATE);
  if (std::isfinite(raw_lufs)) gain_db = desc.target_lufs - raw_lufs;
  for (int pass = 0; pass < 2; ++pass) {
    out = stereo;
    const float g = float(db_gain(gain_db));
    for (float& v : out) v *= g;
    limit(out, ceiling);
    const double got = umbra::loudness::integrated_lufs(out.data(), int64_t(frames), 2, RATE);
    if (!std::isfinite(got) || std::fabs(got - desc.target_lufs) < 0.2) break;
    gain_db += std::clamp(desc.target_lufs - got, -3.0, 3.0);
  }

  // End where the music has died away, with a fade over the last 40 ms so
  // the final sample is zero.
  const double quiet = peak_of(out) * db_gain(-60.0);
  size_t end = frames;
  while (end > 0 && std::fabs(out[2 * end - 2]) < quiet && std::fabs(out[2 * end - 1]) < quiet) --end;
  end = std::min(frames, end + size_t(0.1 * RATE));
  out.resize(end * 2);
  const size_t fade = std::min(end, size_t(0.04 * RATE));
  for (size_t k = 0; k < fade; ++k) {
    float g = float(k) / float(fade);
    size_t i = end - 1 - k;
    out[2 * i] *= g;
    out[2 * i + 1] *= g;
  }
  return out;
}

}  // namespace song
