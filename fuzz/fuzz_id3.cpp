// The ID3 reader on any bytes: it must never crash, hang or read out of
// bounds, and every text it gives is valid UTF-8 within the length cap.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/audio/id3.h"
#include "platform/log.h"

namespace {

void check_text(const std::string& text) {
  using namespace umbra::id3;
  if (clean_text(text) != text || cap_text(text) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace umbra;
  static bool quiet = [] {
    set_log_sink([](bool, const std::string&) {});
    return true;
  }();
  (void)quiet;
  std::span<const uint8_t> bytes(data, size);
  id3::Tags tags = id3::read_bytes(bytes);
  for (const auto& [key, text] : tags.texts) check_text(text);
  for (const std::string& text : tags.extra) check_text(text);
  // The parts alone, as the file reader calls them.
  bool damaged = false;
  id3::Tags v2 = id3::parse_v2(bytes, &damaged);
  id3::Tags v1 = size >= 128 ? id3::parse_v1(bytes.subspan(size - 128)) : id3::Tags{};
  id3::Tags merged = id3::merge(v2, v1);
  for (const auto& [key, text] : merged.texts) check_text(text);
  return 0;
}
