/*
 * Loads an Ogg file whole, then walks its pages in memory, putting the new serial number into each
 * header and recomputing the checksum that covers it. Each page's size comes from its own header
 * and leads to the next page. The file is replaced only after the last page has passed, so a
 * malformed page leaves it untouched.
 */
#include "ogg_pages.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace song {
namespace {

// The Ogg page checksum: CRC-32 with the polynomial 0x04c11db7, unreflected,
// starting from zero, over the page with its checksum field zeroed.
const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

uint32_t page_crc(const uint8_t* page, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ crc_table()[((crc >> 24) ^ page[i]) & 0xffu];
  return crc;
}

// Lowest byte first: 0x554d4201 is stored as 01 42 4d 55.
void put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

}  // namespace

bool set_ogg_serial(const std::string& path, uint32_t serial) {
  std::optional<std::vector<uint8_t>> read = umbra::files::read_bytes(path);
  if (!read) return false;
  std::vector<uint8_t>& bytes = *read;
  constexpr size_t HEADER = 27;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < HEADER || bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' ||
        bytes[at + 3] != 'S')
      return false;
    const size_t segments = bytes[at + 26];
    if (bytes.size() - at < HEADER + segments) return false;
    size_t body = 0;
    // Each segment-table byte is one segment's length: entries 255, 255 and 10 give a 520-byte
    // body and a page of 27 + 3 + 520 = 550 bytes.
    for (size_t i = 0; i < segments; ++i) body += bytes[at + HEADER + i];
    const size_t page = HEADER + segments + body;
    if (bytes.size() - at < page) return false;
    put32(&bytes[at + 14], serial);
    // The checksum covers the serial too, so these steps must follow the line above.
    put32(&bytes[at + 22], 0);
    put32(&bytes[at + 22], page_crc(&bytes[at], page));
    at += page;
  }
  return umbra::files::atomic_write(path, bytes);
}

}  // namespace song
