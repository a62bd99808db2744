// The song decoder's front on any bytes, as a packaged or damaged song
// reaches it: open, report a format, read the start, seek, render a stretch.
// It must never crash or read out of bounds, and what it reports stays sane.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace umbra;
  static bool quiet = [] {
    set_log_sink([](bool, const std::string&) {});
    return true;
  }();
  (void)quiet;
  SoundDecoder d;
  if (!d.open_memory(std::vector<uint8_t>(data, data + size))) return 0;
  if (d.channels() < 1 || d.channels() > 2 || d.sample_rate() <= 0 || d.frames() < 0) std::abort();
  if (!(d.length() >= 0.0)) std::abort();
  std::vector<float> block(size_t(4096) * 2);
  // A bounded look at the start: enough to go through headers and a few packets.
  for (int i = 0; i < 8; ++i) {
    int64_t got = d.read(block.data(), 4096);
    if (got < 0 || got > 4096) std::abort();
    if (got == 0) break;
  }
  d.seek(d.frames() / 2);
  d.read(block.data(), 1024);
  d.render(d.length() * 0.5, 1024, AUDIO_MIX_RATE, block.data());
  d.render(1e300, 16, AUDIO_MIX_RATE, block.data());
  d.render(-1.0, 16, AUDIO_MIX_RATE, block.data());
  return 0;
}
