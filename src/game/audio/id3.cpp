/*
 * Reads song tags from the ID3v2 block at the start of a file and the 128-byte ID3v1 block at its
 * end, and joins them into one set of UTF-8 texts. read_file() fetches just those two pieces from
 * disk, while read_bytes() cuts them from a buffer; both pass them to parse_v2() and parse_v1()
 * and let merge() combine the results. Text bytes go through decode(), which stops at the first
 * terminator. The integer helpers index without checking, so the parsers must establish the sizes
 * before calling them.
 */
#include "game/audio/id3.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/log.h"

namespace umbra::id3 {
namespace {

using Bytes = std::span<const uint8_t>;

// Each byte carries seven bits, so 00 00 02 01 is 2 × 128 + 1 = 257 and the largest result is 2^28
// - 1. Needs four bytes from `at`.
uint32_t syncsafe(Bytes b, size_t at) {
  return (uint32_t(b[at] & 0x7f) << 21) | (uint32_t(b[at + 1] & 0x7f) << 14) | (uint32_t(b[at + 2] & 0x7f) << 7) |
         uint32_t(b[at + 3] & 0x7f);
}
// All eight bits count here, so the same bytes 00 00 02 01 give 513.
uint32_t be32(Bytes b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}
uint32_t be24(Bytes b, size_t at) { return (uint32_t(b[at]) << 16) | (uint32_t(b[at + 1]) << 8) | uint32_t(b[at + 2]); }

// Asks for all ten header bytes, which lets callers read the version, the flags and the size at
// offset 6 without another check.
bool is_v2_header(Bytes b) { return b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3'; }

// Packs a code point into one to four bytes: U+20AC becomes e2 82 ac. Surrogates are not filtered
// here; decode() replaces them first.
void put_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xc0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += char(0xe0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  } else {
    out += char(0xf0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3f));
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  }
}

bool is_utf16(uint8_t encoding) { return encoding == 1 || encoding == 2; }

// Where the first terminator starts, or text.size() when there is none.
size_t find_term(uint8_t encoding, Bytes text) {
  if (is_utf16(encoding)) {
    // Steps by whole units so that zeros from two neighbouring characters don't match: 41 00 00 01
    // has two zeros in a row but no terminator.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
      if (text[i] == 0 && text[i + 1] == 0) return i;
    return text.size();
  }
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == 0) return i;
  return text.size();
}
size_t term_width(uint8_t encoding) { return is_utf16(encoding) ? 2 : 1; }

// The values of a text, cut at terminators; the last one runs to the end.
std::vector<Bytes> split_term(uint8_t encoding, Bytes text) {
  // A terminator at the very end adds no empty part, so "A\0B\0" gives A and B. Empty text gives
  // one empty part, which text_frame() skips.
  std::vector<Bytes> parts;
  while (true) {
    size_t at = find_term(encoding, text);
    parts.push_back(text.subspan(0, at));
    if (at >= text.size()) break;
    text = text.subspan(std::min(text.size(), at + term_width(encoding)));
    if (text.empty()) break;
  }
  return parts;
}

// Decodes the part before the first terminator.
std::string decode(uint8_t encoding, Bytes text) {
  text = text.subspan(0, find_term(encoding, text));
  std::string out;
  if (is_utf16(encoding)) {
    // Without a byte order mark, encoding 2 is read as big-endian and encoding 1 as little-endian.
    // A mark overrides either and is removed from the text.
    bool big = encoding == 2;
    if (text.size() >= 2 && text[0] == 0xfe && text[1] == 0xff) {
      big = true;
      text = text.subspan(2);
    } else if (text.size() >= 2 && text[0] == 0xff && text[1] == 0xfe) {
      big = false;
      text = text.subspan(2);
    }
    size_t units = text.size() / 2;  // a trailing odd byte is dropped
    auto unit = [&](size_t i) -> uint32_t {
      return big ? (uint32_t(text[2 * i]) << 8) | text[2 * i + 1] : (uint32_t(text[2 * i + 1]) << 8) | text[2 * i];
    };
    for (size_t i = 0; i < units; ++i) {
      uint32_t u = unit(i);
      if (u >= 0xd800 && u < 0xdc00 && i + 1 < units) {
        uint32_t lo = unit(i + 1);
        if (lo >= 0xdc00 && lo < 0xe000) {
          // Joins a surrogate pair: d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = U+1F600. The
          // extra ++i consumes the low half.
          put_utf8(out, 0x10000 + ((u - 0xd800) << 10) + (lo - 0xdc00));
          ++i;
          continue;
        }
      }
      if (u >= 0xd800 && u < 0xe000) u = 0xfffd;  // a lone surrogate is no character
      put_utf8(out, u);
    }
  } else if (encoding == 3) {
    out = clean_text(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  } else {
    // Encoding 0 and any unknown number are read as Latin-1, whose byte values equal the first 256
    // code points.
    for (uint8_t c : text) put_utf8(out, c);
  }
  return out;
}

std::string trim(std::string s) {
  // The cast matters where char is signed: bytes of multi-byte characters would be negative,
  // compare below the space and be trimmed away.
  auto space = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t a = 0, b = s.size();
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// An empty key means the frame is not one of the plain text frames, and parse_v2() goes on to its
// other cases.
std::string_view key_of_frame(std::string_view id) {
  for (const FrameKey& fk : FRAME_KEYS)
    if (fk.frame == id) return fk.key;
  return {};
}

// The length of the valid UTF-8 sequence starting at `i`, or 0.
size_t utf8_run(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  // c0, c1 and everything from f5 up match no branch, as they could only begin overlong or
  // out-of-range forms. Stray continuation bytes end up at 0 too.
  size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xc0) != 0x80) return 0;
  // No overlong forms, surrogates or code points past U+10FFFF.
  if (n == 3 && ((c == 0xe0 && b(i + 1) < 0xa0) || (c == 0xed && b(i + 1) >= 0xa0))) return 0;
  if (n == 4 && ((c == 0xf0 && b(i + 1) < 0x90) || (c == 0xf4 && b(i + 1) >= 0x90))) return 0;
  return n;
}

std::string text_frame(Bytes body) {
  if (body.empty()) return {};
  // One encoding byte covers all values of the frame. "Rock\0\0Pop" comes out as "Rock, Pop", the
  // empty value being dropped.
  uint8_t enc = body[0];
  std::string joined;
  for (Bytes part : split_term(enc, body.subspan(1))) {
    std::string value = trim(decode(enc, part));
    if (value.empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += value;
    // Thousands of values add up too: stop once the cap is reached.
    if (joined.size() >= MAX_TEXT_CHARS * 4) break;
  }
  // The loop's limit allows four bytes per character, the longest UTF-8 form, so stopping there
  // still leaves at least MAX_TEXT_CHARS characters to cut from.
  return cap_text(std::move(joined));
}

// Description, then the value after its terminator ("" when there is none).
std::pair<std::string, std::string> described(uint8_t enc, Bytes text) {
  size_t at = find_term(enc, text);
  std::string desc = decode(enc, text.subspan(0, at));
  std::string value;
  // Description and value are decoded separately, so in UTF-16 each may begin with its own byte
  // order mark.
  if (at < text.size()) value = decode(enc, text.subspan(std::min(text.size(), at + term_width(enc))));
  return {desc, value};
}

// These fields have a fixed width: decode() stops at zero padding and trim() removes space
// padding.
std::string latin1_field(Bytes b, size_t at, size_t len) { return trim(decode(0, b.subspan(at, len))); }

}  // namespace

std::string clean_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (size_t n = utf8_run(s, i)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      // A byte that starts no valid sequence is taken as Latin-1, so a lone e9 becomes é, while
      // valid UTF-8 passes unchanged.
      put_utf8(out, static_cast<unsigned char>(s[i++]));
    }
  }
  return out;
}

std::string cap_text(std::string text, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each character starts at a byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
    // Cuts at the first byte of the character after the limit, never inside one: "aéb" with a
    // limit of 2 is cut at byte 3 and leaves "aé".
    if (chars++ == max_chars) {
      text.resize(i);
      break;
    }
  }
  return text;
}

std::string Tags::get(std::string_view key) const {
  // A missing key and an empty value look the same to the caller.
  auto it = texts.find(key);
  return it == texts.end() ? std::string() : it->second;
}

Tags parse_v2(Bytes b, bool* damaged) {
  Tags tags;
  if (damaged) *damaged = false;
  if (!is_v2_header(b)) return tags;
  const int version = b[3];
  const uint8_t flags = b[5];
  // The declared size leaves out the ten header bytes.
  const uint64_t declared_end = 10 + uint64_t(syncsafe(b, 6));
  const size_t end = size_t(std::min<uint64_t>(declared_end, b.size()));
  // 64 bits wide, so adding a 32-bit size can't wrap; a position past the end just fails the loop
  // condition.
  uint64_t pos = 10;

  // Skips the extended header. Its size leaves out its own four bytes in version 3 but includes
  // them in version 4, hence the extra 4 in one branch.
  if ((flags & 64) && version >= 3 && b.size() > 14) {
    if (version == 3)
      pos += 4 + uint64_t(be32(b, 10));
    else
      pos += syncsafe(b, 10);
  }

  // Version 2 frames have a three-letter id and a three-byte size; later ones have four of each
  // plus two flag bytes.
  const size_t header = version == 2 ? 6 : 10;
  const size_t id_len = version == 2 ? 3 : 4;
  while (pos + header <= end) {
    const size_t at = size_t(pos);
    if (b[at] == 0) break;  // padding
    std::string id(reinterpret_cast<const char*>(&b[at]), id_len);
    uint64_t size = version == 2 ? be24(b, at + 3) : version == 3 ? be32(b, at + 4) : syncsafe(b, at + 4);
    if (size == 0) break;
    if (pos + header + size > end) {
      // A frame cut off by our own read limit is not the tag's fault.
      bool capped = declared_end > b.size() && b.size() >= MAX_TAG_BYTES;
      if (damaged && !capped) *damaged = true;
      break;
    }
    Bytes body = b.subspan(at + header, size_t(size));
    // Advanced before the body is examined, so the `continue` statements below still move on to
    // the next frame.
    pos += header + size;

    if (std::string_view key = key_of_frame(id); !key.empty()) {
      // A later frame with the same key replaces the earlier one.
      tags.texts[std::string(key)] = text_frame(body);
    } else if (id == "COMM" || id == "COM") {
      if (body.empty()) continue;
      uint8_t enc = body[0];
      // Skips the encoding byte and the three-byte language code; a shorter body leaves empty
      // text.
      Bytes text = body.subspan(std::min<size_t>(4, body.size()));
      tags.texts["comment"] = cap_text(trim(described(enc, text).second));
    } else if (id == "TXXX" || id == "TXX") {
      if (body.empty()) continue;
      uint8_t enc = body[0];
      auto [desc, value] = described(enc, body.subspan(1));
      // Entries are appended, so repeated descriptions are all kept, in file order.
      tags.extra.push_back(cap_text(desc + "=" + value));
    }
  }
  return tags;
}

Tags parse_v1(Bytes b) {
  Tags tags;
  if (b.size() != 128 || b[0] != 'T' || b[1] != 'A' || b[2] != 'G') return tags;
  auto put = [&](const char* key, std::string value) {
    if (!value.empty()) tags.texts[key] = std::move(value);
  };
  put("title", latin1_field(b, 3, 30));
  put("artist", latin1_field(b, 33, 30));
  put("album", latin1_field(b, 63, 30));
  put("year", latin1_field(b, 93, 4));
  // A zero at 125 followed by a nonzero byte marks a track number, which takes the last two bytes
  // of the comment field and leaves it 28.
  if (b[125] == 0 && b[126] != 0) {
    put("track", std::to_string(int(b[126])));
    put("comment", latin1_field(b, 97, 28));
  } else {
    put("comment", latin1_field(b, 97, 30));
  }
  return tags;
}

// v1 only fills keys that v2 lacks or holds empty, since its fixed 30-byte fields may have cut a
// longer text short.
Tags merge(Tags v2, const Tags& v1) {
  for (const auto& [key, value] : v1.texts) {
    auto it = v2.texts.find(key);
    if (it == v2.texts.end())
      v2.texts.emplace(key, value);
    else if (it->second.empty())
      it->second = value;
  }
  return v2;
}

Tags read_bytes(Bytes bytes) {
  Tags v2 = parse_v2(bytes.subspan(0, std::min(bytes.size(), MAX_TAG_BYTES)));
  Tags v1 = bytes.size() >= 128 ? parse_v1(bytes.subspan(bytes.size() - 128)) : Tags{};
  return merge(std::move(v2), v1);
}

Tags read_file(const std::string& path) {
  // Only plain files: opening a pipe or a device named like a song would wait forever.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < 0) return {};
  in.seekg(0);

  auto read_at = [&](std::streamoff offset, size_t count) {
    std::vector<uint8_t> buf(count);
    // An earlier read that met the end of the file leaves error bits set, and the next read would
    // fail without this.
    in.clear();
    in.seekg(offset);
    in.read(reinterpret_cast<char*>(buf.data()), std::streamsize(count));
    // Shrinks the buffer to what was really read, so later size checks see a short read.
    buf.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return buf;
  };

  // Ten bytes are enough to learn whether a tag exists and how long it is. The second read starts
  // at 0 again because parse_v2() expects the header in front of the frames.
  std::vector<uint8_t> head = read_at(0, size_t(std::min<std::streamoff>(length, 10)));
  if (is_v2_header(head)) {
    uint64_t want = std::min<uint64_t>(10 + uint64_t(syncsafe(head, 6)), MAX_TAG_BYTES);
    head = read_at(0, size_t(std::min<uint64_t>(want, uint64_t(length))));
  }
  std::vector<uint8_t> tail;
  if (length >= 128) tail = read_at(length - 128, 128);

  bool damaged = false;
  Tags v2 = parse_v2(head, &damaged);
  if (damaged) log_line("Id3: %s has a damaged tag; keeping what was read before the damage.", path.c_str());
  return merge(std::move(v2), tail.size() == 128 ? parse_v1(tail) : Tags{});
}

}  // namespace umbra::id3
