// Writes the fuzz targets' seed corpora into OUT_DIR/id3 and OUT_DIR/song:
// the kinds of tags and songs the tests build (ID3v2.2 to 2.4 frames in every
// text encoding, extended headers, padding, ID3v1 and v1.1; short WAV, Ogg
// and MP3 songs, mono and stereo, constant and variable bitrate).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/sound.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Seven bits to a byte with the top bit clear, high part first: 300 is 2 * 128 + 44, giving 00 00
// 02 2c. Bits above the lowest 28 are dropped.
Bytes syncsafe(uint32_t v) {
  return {char((v >> 21) & 0x7f), char((v >> 14) & 0x7f), char((v >> 7) & 0x7f), char(v & 0x7f)};
}
// The low n bytes of v, highest first: be(300, 3) gives 00 01 2c.
Bytes be(uint32_t v, int n) {
  Bytes b;
  for (int i = n - 1; i >= 0; --i) b += char((v >> (8 * i)) & 0xff);
  return b;
}
// Version 2 has a three-byte size and no flags; 3 and 4 have a four-byte size and two flag bytes,
// zero here. The size counts the body alone. Plain and syncsafe sizes are the same bytes below 128
// and part ways from there, so a longer body is needed to tell versions 3 and 4 apart.
Bytes frame(int version, const std::string& id, const Bytes& body) {
  uint32_t n = uint32_t(body.size());
  if (version == 2) return id + be(n, 3) + body;
  return id + (version == 3 ? be(n, 4) : syncsafe(n)) + Bytes(2, '\0') + body;
}
// The size in the ten-byte header covers the extended header, frames and padding, but not the
// header itself. ext goes in front of the frames as given, so the caller must set the matching bit
// in flags.
Bytes tag(int version, const std::vector<Bytes>& frames, size_t padding = 0, uint8_t flags = 0, const Bytes& ext = {}) {
  Bytes body = ext;
  for (const Bytes& f : frames) body += f;
  body += Bytes(padding, '\0');
  return "ID3" + Bytes{char(version), 0, char(flags)} + syncsafe(uint32_t(body.size())) + body;
}
// A fixed 128-byte block. Each replace swaps in exactly as many bytes as it removes, or the later
// fields would shift. For v1.1 the zero at 125 marks the byte at 126 as a track number.
Bytes v1(bool v11) {
  Bytes t(128, '\0');
  t.replace(0, 3, "TAG");
  t.replace(3, 5, "Title");
  t.replace(33, 6, "Artist");
  t.replace(63, 5, "Album");
  t.replace(93, 4, "1999");
  t.replace(97, 7, "[Shop] ");
  if (v11) t[126] = 7;
  t[127] = 12;
  return t;
}
// Byte order mark, then each unit low byte first. A character beyond 16 bits is already two units
// in s: U+1F3B5 comes out as 3c d8 b5 df.
Bytes utf16le(const std::u16string& s) {
  Bytes b = "\xff\xfe";
  for (char16_t c : s) b += char(c & 0xff), b += char(c >> 8);
  return b;
}
Bytes utf16be(const std::u16string& s) {
  Bytes b = "\xfe\xff";
  for (char16_t c : s) b += char(c >> 8), b += char(c & 0xff);
  return b;
}

void write(const fs::path& p, const Bytes& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Samples are interleaved, and dividing i by channels gives both sides of a stereo frame the same
// value. The frame count is cut to a whole number before it is multiplied, so no frame is left
// half filled. One wave lasts about 105 frames.
umbra::SoundData tone(int channels, double seconds) {
  umbra::SoundData s;
  s.channels = channels;
  s.samples.resize(size_t(seconds * s.sample_rate) * size_t(channels));
  for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = 0.4f * std::sin(float(i / size_t(channels)) * 0.06f);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR\n");
    return 2;
  }
  fs::path out = argv[1];
  fs::create_directories(out / "id3");
  fs::create_directories(out / "song");
  // Filler behind the tags, longer than 128 bytes so that a file without an ID3v1 block ends in
  // filler alone.
  const Bytes audio(300, '\x55');
  write(out / "id3" / "v23_latin1", tag(3, {frame(3, "TIT2", Bytes(1, '\0') + "Night Drive"), frame(3, "TPE1", Bytes(1, '\0') + "Umbra"),
                                            frame(3, "TRCK", Bytes(1, '\0') + "3/12")}) + audio);
  // The encoding byte is a literal of its own because a hex escape takes every hex digit after it:
  // "\x03A" would be the single byte 3a. This seed has a tag at both ends.
  write(out / "id3" / "v24_utf8_values", tag(4, {frame(4, "TPE1", "\x03" "A\0B"), frame(4, "TIT1", "\x03" "[BOSS] Blackout"),
                                                  frame(4, "TXXX", "\x03" "context\0wave"),
                                                  frame(4, "COMM", "\x03" "eng\0shop fight")}, 64) + audio + v1(true));
  write(out / "id3" / "v23_utf16", tag(3, {frame(3, "TIT2", "\x01" + utf16le(u"caf\u00e9 \U0001F3B5")),
                                           frame(3, "TALB", "\x02" + utf16be(u"Tides"))}) + audio);
  write(out / "id3" / "v22", tag(2, {frame(2, "TT2", Bytes(1, '\0') + "Old"), frame(2, "COM", Bytes(1, '\0') + "eng\0menu")}) + audio);
  // Flag 64 announces the extended header. In version 3 its size leaves out its own four bytes, so
  // 6 means six more follow.
  write(out / "id3" / "v23_extended", tag(3, {frame(3, "TIT2", Bytes(1, '\0') + "Ext")}, 0, 64, be(6, 4) + Bytes(6, '\0')) + audio);
  // In version 4 the size includes itself: four size bytes and two more make 6.
  write(out / "id3" / "v24_extended", tag(4, {frame(4, "TIT2", Bytes(1, '\0') + "Ext")}, 0, 64, syncsafe(6) + Bytes(2, '\0')) + audio);
  write(out / "id3" / "v1_only", audio + v1(false));

  using umbra::SoundFileFormat;
  struct Song {
    const char* name;
    int channels;
    SoundFileFormat format;
  } songs[] = {{"mono.wav", 1, SoundFileFormat::Wav},   {"stereo.wav", 2, SoundFileFormat::Wav},
               {"mono.ogg", 1, SoundFileFormat::Ogg},   {"stereo.ogg", 2, SoundFileFormat::Ogg},
               {"stereo.mp3", 2, SoundFileFormat::Mp3}, {"mono_vbr.mp3", 1, SoundFileFormat::Mp3Variable}};
  int failures = 0;
  // A song that fails to write is counted and the rest are still tried; the exit code is then 1,
  // against 2 for wrong usage.
  for (const Song& s : songs)
    if (!umbra::write_sound((out / "song" / s.name).string(), tone(s.channels, 0.05), s.format)) ++failures;
  return failures == 0 ? 0 : 1;
}
