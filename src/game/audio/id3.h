// Reads the descriptive tags of MP3 files: the ID3v2 tag at the start
// (versions 2.2, 2.3, 2.4) and the ID3v1 / ID3v1.1 tag in the last 128 bytes,
// merged into one small record of texts.
//
// Stateless; every function may run on any thread. Bytes are never trusted: a
// short, truncated or damaged tag gives whatever was read before the damage,
// never a crash. Unsynchronisation, compression, encryption, footers and
// appended tags are not undone or looked for; such frames read as plain.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace umbra::id3 {

// No more than this is read from the start of a file for the ID3v2 tag, so a
// folder of long songs is described quickly.
inline constexpr size_t MAX_TAG_BYTES = 8u * 1024u * 1024u;
// No tag text is longer than this many characters (what a screen can show);
// longer ones are cut at a character boundary.
inline constexpr size_t MAX_TEXT_CHARS = 256;

// The tag record. Texts are UTF-8, keyed "title", "artist", "album", "track",
// "year", "grouping", "genre" and "comment"; a key is present only when a tag
// named it. "extra" holds the user text frames as "description=value", in
// file order, and counts as present only when non-empty.
struct Tags {
  std::map<std::string, std::string, std::less<>> texts;
  std::vector<std::string> extra;

  bool empty() const { return texts.empty() && extra.empty(); }
  bool has(std::string_view key) const { return texts.find(key) != texts.end(); }
  // "" when absent.
  std::string get(std::string_view key) const;
};

struct FrameKey {
  std::string_view frame;
  std::string_view key;
};
// Text frames and the record key each one sets.
inline constexpr FrameKey FRAME_KEYS[] = {
    {"TIT2", "title"}, {"TT2", "title"},     {"TPE1", "artist"},   {"TP1", "artist"},   {"TALB", "album"},
    {"TAL", "album"},  {"TRCK", "track"},    {"TRK", "track"},     {"TYER", "year"},    {"TDRC", "year"},
    {"TYE", "year"},   {"TIT1", "grouping"}, {"TT1", "grouping"},  {"GRP1", "grouping"}, {"TCON", "genre"},
    {"TCO", "genre"},
};

// The tags of the file at `path`: at most MAX_TAG_BYTES from its start and its
// last 128 bytes are read. Empty when the file is missing, unreadable or
// untagged. A damaged ID3v2 tag logs one line naming the file.
Tags read_file(const std::string& path);

// The tags in a whole file's bytes.
Tags read_bytes(std::span<const uint8_t> bytes);

// The parts, for callers that already hold the two regions of a file.
// `damaged` (optional) is set when a frame claimed more bytes than the tag has.
Tags parse_v2(std::span<const uint8_t> head, bool* damaged = nullptr);
Tags parse_v1(std::span<const uint8_t> last_128);
// ID3v2 keys win; ID3v1 fills the keys the ID3v2 record lacks or holds as "".
Tags merge(Tags v2, const Tags& v1);

// Text helpers the music library shares for names from outside: `bytes` as
// valid UTF-8 (bytes that do not form UTF-8 read as ISO-8859-1, the usual
// other encoding of file names and tags), and a text cut to at most
// `max_chars` characters.
std::string clean_text(std::string_view bytes);
std::string cap_text(std::string text, size_t max_chars = MAX_TEXT_CHARS);

}  // namespace umbra::id3
