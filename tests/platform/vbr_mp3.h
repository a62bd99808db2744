// A test fixture: a variable-bitrate MP3 without its Xing/Info frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound.h"

namespace umbra::testing {

// A variable-bitrate MP3 whose first second is loud noise (many bytes per
// frame) and the rest near silence (few), with its Xing/Info frame removed,
// as some encoders write them: a length guessed from the first frame's
// bitrate and the file size comes out far too short. After the first second
// comes `chord` (MIDI notes, quietly), or a faint tone without one.
inline std::string vbr_mp3_without_xing(const std::filesystem::path& path, double seconds,
                                        const std::vector<int>& chord = {}) {
  auto s = std::make_shared<SoundData>();
  s->channels = 1;
  s->samples.resize(size_t(seconds * 48000));
  uint32_t seed = 12345;
  for (size_t i = 0; i < s->samples.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    float noise = float(seed >> 8) / float(1 << 24) - 0.5f;
    float tone = 0.0f;
    for (int m : chord) tone += 0.03f * float(std::sin(2.0 * 3.14159265358979 * 440.0 * std::pow(2.0, (m - 69) / 12.0) * double(i) / 48000.0));
    if (chord.empty()) tone = 0.01f * std::sin(float(i) * 0.05f);
    s->samples[i] = i < 48000 ? noise * 1.6f : tone;
  }
  std::string raw = (path.string() + ".raw.mp3");
  EXPECT_TRUE(write_sound(raw, *s, SoundFileFormat::Mp3Variable));
  std::FILE* f = std::fopen(raw.c_str(), "rb");
  std::string bytes;
  char buf[65536];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
  std::fclose(f);
  std::filesystem::remove(raw);
  size_t at = 0;
  if (bytes.compare(0, 3, "ID3") == 0)
    at = 10 + ((size_t(bytes[6]) & 0x7f) << 21 | (size_t(bytes[7]) & 0x7f) << 14 | (size_t(bytes[8]) & 0x7f) << 7 |
               (size_t(bytes[9]) & 0x7f));
  // The first frame: MPEG-1 layer III at 48 kHz.
  const auto b = [&](size_t i) { return uint8_t(bytes[i]); };
  EXPECT_EQ(b(at), 0xff);
  static const int KBPS[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  size_t frame = 144000 * size_t(KBPS[(b(at + 2) >> 4) & 15]) / 48000 + ((b(at + 2) >> 1) & 1);
  std::string first = bytes.substr(at, frame);
  EXPECT_TRUE(first.find("Xing") != std::string::npos || first.find("Info") != std::string::npos);
  bytes.erase(at, frame);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return path.string();
}

}  // namespace umbra::testing
