// Comparing two ways of drawing the same thing: the frame a paint function
// leaves on a plain ground through the batching canvas and the software
// rasteriser, and the largest channel difference between two such frames.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/batch_canvas.h"
#include "platform/image.h"
#include "platform/soft_raster.h"

namespace umbra::testing {

inline Image rasterised(int w, int h, Color ground, const std::function<void(Canvas&)>& paint) {
  BatchCanvas canvas;
  canvas.begin_frame();
  paint(canvas);
  SoftRaster raster;
  raster.resize(w, h);
  raster.clear(ground);
  raster.draw(canvas);
  return raster.to_image();
}

inline int largest_difference(const Image& a, const Image& b) {
  int worst = 0;
  for (size_t i = 0; i < a.byte_size(); ++i) worst = std::max(worst, std::abs(int(a.data()[i]) - int(b.data()[i])));
  return worst;
}

}  // namespace umbra::testing
