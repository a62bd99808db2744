// Compares two screenshots pixel by pixel and prints one line: the largest
// and the mean difference of any colour channel (0..255), how many pixels
// differ at all, and how many differ by more than a threshold away from an
// edge. An edge pixel is one whose 3x3 neighbourhood in the first picture
// spans more than the threshold in some channel: antialiased borders move a
// little when shapes are drawn another way, flat areas must not.
//
//   shot_diff BEFORE.png AFTER.png [THRESHOLD] [DIFF.png]    (threshold 8 by default)
//
// DIFF.png, when given, shows the differences: grey where a pixel differs,
// red where it differs by more than the threshold away from an edge.
//
// Exits 0 when no pixel away from an edge differs by more than the threshold,
// 1 when one does, 2 when a picture can't be read or the sizes differ.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/image.h"

namespace {

using umbra::Image;

int channel(const Image& img, int x, int y, int c) {
  x = std::clamp(x, 0, img.width() - 1);
  y = std::clamp(y, 0, img.height() - 1);
  return img.data()[size_t(y) * size_t(img.pitch()) + size_t(x) * 4 + size_t(c)];
}

bool is_edge(const Image& img, int x, int y, int threshold) {
  for (int c = 0; c < 3; ++c) {
    int lo = 255, hi = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int v = channel(img, x + dx, y + dy, c);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    if (hi - lo > threshold) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: shot_diff BEFORE.png AFTER.png [THRESHOLD]\n");
    return 2;
  }
  const int threshold = argc > 3 ? std::atoi(argv[3]) : 8;
  Image a = Image::load(argv[1]), b = Image::load(argv[2]);
  if (a.empty() || b.empty()) return 2;
  if (a.width() != b.width() || a.height() != b.height()) {
    std::printf("size differs: %dx%d against %dx%d\n", a.width(), a.height(), b.width(), b.height());
    return 2;
  }
  Image marks(a.width(), a.height(), umbra::Color::black());
  int max_diff = 0;
  double sum = 0;
  long differing = 0, flat_over = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      int d = 0;
      for (int c = 0; c < 3; ++c) {
        int v = std::abs(channel(a, x, y, c) - channel(b, x, y, c));
        d = std::max(d, v);
        sum += v;
      }
      if (d == 0) continue;
      ++differing;
      max_diff = std::max(max_diff, d);
      const bool flat = d > threshold && !is_edge(a, x, y, threshold) && !is_edge(b, x, y, threshold);
      if (flat) ++flat_over;
      float level = 0.25f + 0.75f * float(d) / 255.0f;
      marks.set_pixel(x, y, flat ? umbra::Color{1, 0, 0} : umbra::Color{level, level, level});
    }
  const double pixels = double(a.width()) * double(a.height());
  std::printf("max %3d  mean %.4f  differing %6.2f%%  off-edge over %d: %ld\n", max_diff, sum / (pixels * 3),
              100.0 * double(differing) / pixels, threshold, flat_over);
  if (argc > 4 && !marks.save_png(argv[4])) return 2;
  return flat_over > 0 ? 1 : 0;
}
