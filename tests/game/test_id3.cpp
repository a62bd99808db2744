/*
 * Builds ID3 tags byte by byte and checks what the reader makes of them. Small helpers nest: a
 * text body goes into a frame, frames go into an ID3v2 tag, and a 128-byte ID3v1 tag may follow at
 * the end. The results go through parse_v2, read_bytes or read_file, which give back texts by key
 * plus a list of user texts. Later tests feed in tags that are oversized, cut short or random,
 * where the reader must keep what came before the damage and invent nothing.
 */
#include "game/audio/id3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rng.h"
#include "temp_dir.h"

namespace umbra {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::LogCapture;
using testing::TempDir;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Packs 7 bits into each byte and leaves the top bit clear, so 200 becomes 0, 0, 1, 72 (128 + 72).
// Bits above the 28th are lost, so sizes must stay below 256 MiB.
Bytes syncsafe(uint32_t v) {
  return {uint8_t((v >> 21) & 0x7f), uint8_t((v >> 14) & 0x7f), uint8_t((v >> 7) & 0x7f), uint8_t(v & 0x7f)};
}
// Plain big-endian: 200 becomes 0, 0, 0, 200.
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// One frame of the given major version with its body.
Bytes frame(int version, std::string_view id, const Bytes& body) {
  // The id is copied as given, so the caller must pass three letters for version 2 and four for 3
  // and 4; a wrong length would shift all that follows.
  Bytes f = bytes_of(id);
  uint32_t n = uint32_t(body.size());
  // Version 2 has a three-byte size and no flags. Versions 3 and 4 have four size bytes and two
  // flag bytes, but only version 4 writes the size syncsafe.
  if (version == 2) {
    append(f, {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  } else {
    append(f, version == 3 ? be32(n) : syncsafe(n));
    append(f, {0, 0});
  }
  append(f, body);
  return f;
}

// The first byte names the encoding: 0 Latin-1, 1 UTF-16 with a byte order mark, 2 UTF-16
// big-endian, 3 UTF-8. It isn't checked against the text, so tests can make the two disagree.
Bytes text_body(uint8_t encoding, const Bytes& text) {
  Bytes b{encoding};
  append(b, text);
  return b;
}
Bytes latin1(std::string_view s) { return text_body(0, bytes_of(s)); }

// Writes the mark and then each unit low byte first. A character outside the basic plane passes
// through as its two surrogate units.
Bytes utf16le_with_mark(std::u16string_view s) {
  Bytes b{0xff, 0xfe};
  for (char16_t c : s) append(b, {uint8_t(c & 0xff), uint8_t(c >> 8)});
  return b;
}
Bytes utf16be_with_mark(std::u16string_view s) {
  Bytes b{0xfe, 0xff};
  for (char16_t c : s) append(b, {uint8_t(c >> 8), uint8_t(c & 0xff)});
  return b;
}

// A whole ID3v2 tag; `declared` overrides the size in the header.
Bytes tag(int version, const std::vector<Bytes>& frames, size_t padding = 0, int64_t declared = -1,
          uint8_t flags = 0, const Bytes& ext = {}) {
  // The extended header comes before the frames and the padding after them, and all three count
  // towards the declared size, which leaves out the ten header bytes.
  Bytes body = ext;
  for (const Bytes& f : frames) append(body, f);
  body.resize(body.size() + padding, 0);
  Bytes t = bytes_of("ID3");
  append(t, {uint8_t(version), 0, flags});
  append(t, syncsafe(declared >= 0 ? uint32_t(declared) : uint32_t(body.size())));
  append(t, body);
  return t;
}

struct V1 {
  std::string title = "", artist = "", album = "", year = "", comment = "";
  int track = -1;  // -1: plain ID3v1
};
// Fields sit at fixed offsets in a block of 128 bytes. Unused bytes stay zero, which is how the
// reader can tell where a short field ends.
Bytes v1_tag(const V1& v) {
  Bytes t(128, 0);
  t[0] = 'T', t[1] = 'A', t[2] = 'G';
  // Longer strings are cut at the field's length, so a field can't run into the next one.
  auto put = [&](size_t at, size_t len, const std::string& s) {
    for (size_t i = 0; i < len && i < s.size(); ++i) t[at + i] = uint8_t(s[i]);
  };
  put(3, 30, v.title);
  put(33, 30, v.artist);
  put(63, 30, v.album);
  put(93, 4, v.year);
  // ID3v1.1 takes the last two comment bytes: a zero at 125 marks the form and 126 holds the
  // track. That leaves 28 characters for the comment instead of 30.
  put(97, v.track >= 0 ? 28 : 30, v.comment);
  if (v.track >= 0) t[125] = 0, t[126] = uint8_t(v.track);
  t[127] = 12;
  return t;
}

// Counts characters (not bytes) of UTF-8 text, checking it is well formed.
size_t utf8_chars(const std::string& s) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length. Continuation bytes and 0xc0 or 0xc1, which could only start
    // overlong forms, give 0, so a cut in the middle of a character is reported here instead of
    // being counted.
    size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
    EXPECT_NE(n, 0u) << "a stray byte at " << i;
    if (n == 0 || i + n > s.size()) return size_t(-1);
    for (size_t k = 1; k < n; ++k) EXPECT_EQ(static_cast<unsigned char>(s[i + k]) & 0xc0, 0x80);
    i += n;
    ++chars;
  }
  return chars;
}

TEST(Id3, LongTextsAreCutAtACharacterBoundary) {
  // A megabyte title in each encoding, with characters of every width, and
  // an equally long comment and user text.
  std::string mixed;
  while (mixed.size() < 1'000'000) mixed += "a\u00e9\u20ac\U0001F3B5";
  // These characters take one UTF-16 unit each but one, two and three bytes in UTF-8, so a limit
  // counted in bytes would give a different length.
  std::u16string wide;
  while (wide.size() < 500'000) wide += u"x\u00e9\u20ac";
  struct Case {
    const char* what;
    Bytes body;
  } cases[] = {
      {"UTF-8", text_body(3, bytes_of(mixed))},
      {"UTF-16", text_body(1, utf16le_with_mark(wide))},
      {"Latin-1", latin1(std::string(1'000'000, '\xe9'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A comment body is the encoding, a three-letter language, a description ended by a zero, and
    // then the text. The description is empty here.
    Bytes long_comment = {0, 'e', 'n', 'g', 0};
    append(long_comment, bytes_of(std::string(300'000, 'c')));
    Bytes user = {0};
    append(user, bytes_of(std::string(1000, 'k') + '\0' + std::string(1000, 'v')));
    Bytes t = tag(4, {frame(4, "TIT2", c.body), frame(4, "COMM", long_comment), frame(4, "TXXX", user)});
    id3::Tags tags = id3::parse_v2(t);
    EXPECT_EQ(utf8_chars(tags.get("title")), id3::MAX_TEXT_CHARS);
    EXPECT_EQ(utf8_chars(tags.get("comment")), id3::MAX_TEXT_CHARS);
    ASSERT_EQ(tags.extra.size(), 1u);
    // Key, equals sign and value join to 1000 + 1 + 1000 = 2001 characters, and the limit applies
    // to the joined text.
    EXPECT_EQ(utf8_chars(tags.extra[0]), id3::MAX_TEXT_CHARS);
  }
  // Short texts, and UTF-8 that is not well formed, come out whole and valid.
  Bytes broken = text_body(3, Bytes{'c', 'a', 'f', 0xe9, 0xc3, 0xa9, 0xff});
  id3::Tags tags = id3::parse_v2(tag(3, {frame(3, "TIT2", broken), frame(3, "TPE1", latin1("Umbra"))}));
  // Bytes that don't form valid UTF-8 are taken as Latin-1 one at a time: the lone 0xe9 becomes é,
  // the pair 0xc3 0xa9 is a proper é, and 0xff becomes ÿ.
  EXPECT_EQ(tags.get("title"), "caf\u00e9\u00e9\u00ff");
  EXPECT_EQ(tags.get("artist"), "Umbra");
  // The limit counts characters: two of three é are kept, which is four bytes of six.
  EXPECT_EQ(id3::cap_text("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
  EXPECT_EQ(id3::cap_text("abc", 3), "abc");
}

TEST(Id3, Utf16TitlesReadTheSameWithEitherByteOrderMark) {
  std::u16string title = u"Nacht \u00fcber Kr\u00e4he";
  id3::Tags le = id3::read_bytes(tag(3, {frame(3, "TIT2", text_body(1, utf16le_with_mark(title)))}));
  id3::Tags be = id3::read_bytes(tag(3, {frame(3, "TIT2", text_body(2, utf16be_with_mark(title)))}));
  // The literal is split because a hex escape takes in as many hex digits as follow, and the b of
  // "ber" is one.
  EXPECT_EQ(le.get("title"), "Nacht \xc3\xbc" "ber Kr\xc3\xa4he");
  EXPECT_EQ(be.get("title"), le.get("title"));

  // The mark beats the encoding byte: a little-endian mark under encoding 2.
  id3::Tags swapped = id3::read_bytes(tag(3, {frame(3, "TIT2", text_body(2, utf16le_with_mark(title)))}));
  EXPECT_EQ(swapped.get("title"), le.get("title"));

  // Encoding 1 without a mark reads little-endian; a trailing odd byte is dropped.
  id3::Tags bare = id3::read_bytes(tag(3, {frame(3, "TIT2", text_body(1, {'H', 0, 'i', 0, 'X'}))}));
  // Two whole units give "Hi"; the X is half a unit and can't form a character.
  EXPECT_EQ(bare.get("title"), "Hi");
}

TEST(Id3, SurrogatePairsBecomeOneCharacter) {
  // The eye is stored as the units D83D and DC41. Converting them one by one would give two
  // invalid three-byte sequences instead of the single four-byte character expected below.
  std::u16string s = u"\U0001F441 eye";
  id3::Tags t = id3::read_bytes(tag(3, {frame(3, "TPE1", text_body(1, utf16le_with_mark(s)))}));
  EXPECT_EQ(t.get("artist"), "\xf0\x9f\x91\x81 eye");
}

TEST(Id3, SeveralValuesInOneFrameJoinWithCommas) {
  // A zero byte separates the values. Each is trimmed before joining, so " Bo " adds no stray
  // spaces around the comma.
  Bytes values = bytes_of("Ann");
  append(values, {0});
  append(values, bytes_of(" Bo "));
  append(values, {0, 0});  // an empty third value is dropped
  id3::Tags t = id3::read_bytes(tag(4, {frame(4, "TPE1", text_body(3, values))}));
  EXPECT_EQ(t.get("artist"), "Ann, Bo");

  // In UTF-16 the separator is two zero bytes, and the second value brings its own mark, which
  // must not end up in the text.
  Bytes wide = utf16le_with_mark(u"One");
  append(wide, {0, 0});
  append(wide, utf16le_with_mark(u"Two"));
  EXPECT_EQ(id3::read_bytes(tag(3, {frame(3, "TPE1", text_body(1, wide))})).get("artist"), "One, Two");
}

TEST(Id3, EveryTextFrameLandsUnderItsKey) {
  struct Case {
    int version;
    const char* frame;
    const char* key;
  };
  const Case cases[] = {
      {3, "TIT2", "title"}, {2, "TT2", "title"},     {3, "TPE1", "artist"},  {2, "TP1", "artist"},
      {3, "TALB", "album"}, {2, "TAL", "album"},     {4, "TRCK", "track"},   {2, "TRK", "track"},
      {3, "TYER", "year"},  {4, "TDRC", "year"},     {2, "TYE", "year"},     {3, "TIT1", "grouping"},
      {2, "TT1", "grouping"}, {4, "GRP1", "grouping"}, {3, "TCON", "genre"}, {2, "TCO", "genre"},
  };
  for (const Case& c : cases) {
    // The spaces around the value are trimmed while the one inside stays. The size check below
    // makes sure a frame fills its own key and no other.
    id3::Tags t = id3::read_bytes(tag(c.version, {frame(c.version, c.frame, latin1("  value 3/12 "))}));
    EXPECT_EQ(t.get(c.key), "value 3/12") << c.frame;
    EXPECT_EQ(t.texts.size(), 1u) << c.frame;
  }
}

TEST(Id3, LaterFramesReplaceEarlierOnesAndUnknownFramesAreSkipped) {
  // The picture frame lies between the two titles, so its 300 bytes must be stepped over by size
  // for the second title to be found. TPE2 is well formed but has no key and leaves no entry.
  id3::Tags t = id3::read_bytes(tag(3, {frame(3, "TIT2", latin1("First")), frame(3, "APIC", Bytes(300, 0xab)),
                                        frame(3, "TIT2", latin1("Second")), frame(3, "TPE2", latin1("Band"))}));
  EXPECT_EQ(t.get("title"), "Second");
  EXPECT_EQ(t.texts.size(), 1u);
}

TEST(Id3, Latin1BytesBecomeUtf8) {
  id3::Tags t = id3::read_bytes(tag(3, {frame(3, "TALB", latin1("Caf\xe9"))}));
  EXPECT_EQ(t.get("album"), "Caf\xc3\xa9");
}

TEST(Id3, FrameSizesFollowTheVersion) {
  // 200 bytes: a syncsafe size and a plain one differ, so reading the wrong
  // kind would lose the next frame.
  std::string long_title(199, 't');
  for (int version : {3, 4}) {
    id3::Tags t = id3::read_bytes(
        tag(version, {frame(version, "TIT2", latin1(long_title)), frame(version, "TPE1", latin1("After"))}));
    EXPECT_EQ(t.get("title"), long_title) << version;
    EXPECT_EQ(t.get("artist"), "After") << version;
  }
  id3::Tags v22 = id3::read_bytes(tag(2, {frame(2, "TT2", latin1(long_title)), frame(2, "TP1", latin1("After"))}));
  EXPECT_EQ(v22.get("title"), long_title);
  EXPECT_EQ(v22.get("artist"), "After");
}

TEST(Id3, ExtendedHeadersAreSkipped) {
  // Version 3: a size field that excludes itself, then that many bytes.
  Bytes ext3 = be32(6);
  append(ext3, {0, 0, 0, 0, 0, 0});
  // Flag 64 announces the extended header. Here 4 + 6 = 10 bytes are skipped; stopping after 6
  // would put the walk on zero bytes, which end it.
  id3::Tags t3 = id3::read_bytes(tag(3, {frame(3, "TIT2", latin1("Three"))}, 0, -1, 64, ext3));
  EXPECT_EQ(t3.get("title"), "Three");
  // Version 4: a syncsafe size that includes itself.
  Bytes ext4 = syncsafe(6);
  append(ext4, {1, 0});
  // The size of 6 already covers its own four bytes, so just two more follow. Skipping 4 + 6 would
  // land inside the title frame.
  id3::Tags t4 = id3::read_bytes(tag(4, {frame(4, "TIT2", latin1("Four"))}, 0, -1, 64, ext4));
  EXPECT_EQ(t4.get("title"), "Four");
}

TEST(Id3, CommentsKeepOnlyTheTextAndUserFramesCollect) {
  Bytes comm{0};
  append(comm, bytes_of("eng"));
  append(comm, bytes_of("desc"));
  append(comm, {0});
  append(comm, bytes_of("  [BOSS] wave  "));
  Bytes wide_comm{1};
  // In UTF-16 the description and the text each carry a mark, and two zero bytes stand between
  // them.
  append(wide_comm, bytes_of("eng"));
  append(wide_comm, utf16le_with_mark(u"d"));
  append(wide_comm, {0, 0});
  append(wide_comm, utf16le_with_mark(u"shop"));

  Bytes txxx1 = latin1("mood");
  append(txxx1, {0});
  append(txxx1, bytes_of(" dark "));
  Bytes txxx2 = latin1("use");
  append(txxx2, {0});
  append(txxx2, bytes_of("menu"));

  id3::Tags t = id3::read_bytes(
      tag(3, {frame(3, "COMM", comm), frame(3, "TXXX", txxx1), frame(3, "TXXX", txxx2)}));
  EXPECT_EQ(t.get("comment"), "[BOSS] wave");
  // User values keep their spaces, unlike the comment, which is trimmed. Their order is that of
  // the frames in the tag.
  EXPECT_EQ(t.extra, (std::vector<std::string>{"mood= dark ", "use=menu"}));

  id3::Tags wide = id3::read_bytes(tag(3, {frame(3, "COMM", comm), frame(3, "COMM", wide_comm)}));
  // The later comment replaces the earlier one, and its description "d" is dropped in the same
  // way.
  EXPECT_EQ(wide.get("comment"), "shop");
  EXPECT_TRUE(wide.extra.empty());

  Bytes com22{0};
  append(com22, bytes_of("eng"));
  append(com22, {0});
  append(com22, bytes_of("old"));
  Bytes txx22 = latin1("k");
  append(txx22, {0});
  append(txx22, bytes_of("v"));
  id3::Tags v22 = id3::read_bytes(tag(2, {frame(2, "COM", com22), frame(2, "TXX", txx22)}));
  EXPECT_EQ(v22.get("comment"), "old");
  EXPECT_EQ(v22.extra, std::vector<std::string>{"k=v"});
}

TEST(Id3, Id3v1FillsWhatId3v2LacksAndLosesOtherwise) {
  Bytes empty_title = tag(3, {frame(3, "TIT2", latin1("")), frame(3, "TPE1", latin1("V2 Artist"))});
  Bytes file = empty_title;
  // Filler between the tags, so the ID3v1 tag is found only by looking at the last 128 bytes.
  append(file, Bytes(500, 0x55));
  append(file, v1_tag({.title = "V1 Title", .artist = "V1 Artist", .album = "V1 Album", .year = "1999"}));
  id3::Tags t = id3::read_bytes(file);
  // A title frame with no text counts as lacking, so the older tag may fill it; the artist has a
  // text and stays.
  EXPECT_EQ(t.get("title"), "V1 Title");
  EXPECT_EQ(t.get("artist"), "V2 Artist");
  EXPECT_EQ(t.get("album"), "V1 Album");
  EXPECT_EQ(t.get("year"), "1999");
  EXPECT_FALSE(t.has("track"));

  Bytes titled = tag(3, {frame(3, "TIT2", latin1("V2 Title"))});
  append(titled, v1_tag({.title = "V1 Title"}));
  EXPECT_EQ(id3::read_bytes(titled).get("title"), "V2 Title");
}

TEST(Id3, Id3v1AndId3v11CommentsAndTracks) {
  // A full 30-character comment leaves no zero at byte 125, so its last two characters must not be
  // taken for a track.
  std::string comment30(30, 'c');
  id3::Tags plain = id3::read_bytes(v1_tag({.title = "  Spaced  ", .comment = comment30}));
  EXPECT_EQ(plain.get("title"), "Spaced");
  EXPECT_EQ(plain.get("comment"), comment30);
  EXPECT_FALSE(plain.has("track"));
  EXPECT_FALSE(plain.has("artist"));  // empty fields are left out

  id3::Tags v11 = id3::read_bytes(v1_tag({.comment = std::string(28, 'd'), .track = 7}));
  EXPECT_EQ(v11.get("track"), "7");
  EXPECT_EQ(v11.get("comment"), std::string(28, 'd'));

  // Fewer than 128 bytes, or no "TAG", gives nothing.
  Bytes short_tag = v1_tag({.title = "X"});
  // At 127 bytes the "TAG" letters are still there, but the block is too short to be read.
  short_tag.pop_back();
  EXPECT_TRUE(id3::read_bytes(short_tag).empty());
  Bytes wrong = v1_tag({.title = "X"});
  wrong[0] = 'Q';
  EXPECT_TRUE(id3::read_bytes(wrong).empty());
}

TEST(Id3, PaddingEndsTheWalk) {
  Bytes t = tag(3, {frame(3, "TIT2", latin1("Before"))}, 64);
  // A frame after the padding, still inside the declared size, is not read.
  Bytes after = frame(3, "TPE1", latin1("Hidden"));
  // Sixteen zero bytes stand where the next frame id would be, and this is what stops the walk.
  Bytes padded = tag(3, {frame(3, "TIT2", latin1("Before")), Bytes(16, 0), after});
  EXPECT_EQ(id3::read_bytes(t).get("title"), "Before");
  id3::Tags p = id3::read_bytes(padded);
  EXPECT_EQ(p.get("title"), "Before");
  EXPECT_FALSE(p.has("artist"));
  // Starts as true, so the check fails unless parse_v2 itself writes false.
  bool damaged = true;
  id3::parse_v2(t, &damaged);
  EXPECT_FALSE(damaged);
}

TEST(Id3, TagsLargerThanTheReadLimitKeepOnlyTheFramesInside) {
  TempDir dir;
  // A 9 MiB picture sits between two titles: only the first is within reach.
  Bytes big = tag(3, {frame(3, "TIT2", latin1("Near")), frame(3, "APIC", Bytes(9u << 20, 7)),
                      frame(3, "TALB", latin1("Far"))});
  // The tag is complete here, so the album goes missing because of the limit and not because the
  // bytes ran out.
  id3::Tags from_bytes = id3::read_bytes(big);
  EXPECT_EQ(from_bytes.get("title"), "Near");
  EXPECT_FALSE(from_bytes.has("album"));

  auto path = dir.root() / "big.mp3";
  dir.write(path, std::string(big.begin(), big.end()));
  LogCapture log;
  id3::Tags from_file = id3::read_file(path.string());
  EXPECT_EQ(from_file.get("title"), "Near");
  EXPECT_FALSE(from_file.has("album"));
  EXPECT_TRUE(log.lines.empty()) << "a tag cut by the read limit is not damaged";
}

TEST(Id3, FilesReadBothEndsAndMissingFilesGiveNothing) {
  TempDir dir;
  Bytes song = tag(4, {frame(4, "TIT2", text_body(3, bytes_of("Front")))});
  // The filler separates the two ends: the title comes from the front, while album and track can
  // come only from the tail.
  append(song, Bytes(4096, 0xfb));
  append(song, v1_tag({.title = "Back", .album = "Tail", .track = 3}));
  auto path = dir.root() / "song.mp3";
  dir.write(path, std::string(song.begin(), song.end()));
  id3::Tags t = id3::read_file(path.string());
  EXPECT_EQ(t.get("title"), "Front");
  EXPECT_EQ(t.get("album"), "Tail");
  EXPECT_EQ(t.get("track"), "3");

  // Three bytes begin like a tag but are shorter than its ten-byte header. A missing file and a
  // directory give the same empty result.
  dir.write(dir.root() / "tiny.mp3", "ID3");
  EXPECT_TRUE(id3::read_file((dir.root() / "tiny.mp3").string()).empty());
  EXPECT_TRUE(id3::read_file((dir.root() / "none.mp3").string()).empty());
  EXPECT_TRUE(id3::read_file(dir.root().string()).empty());
}

TEST(Id3, ADamagedFileLogsOneLineAndKeepsWhatCameBefore) {
  TempDir dir;
  Bytes song = tag(3, {frame(3, "TIT2", latin1("Kept")), frame(3, "TPE1", latin1("Lost artist"))});
  // The sizes in the tag and the frame still promise the full length: the artist's body should
  // have 12 bytes but only 8 remain. The frame is dropped whole, so no half name appears.
  song.resize(song.size() - 4);  // the file ends inside the last frame
  auto path = dir.root() / "cut.mp3";
  dir.write(path, std::string(song.begin(), song.end()));
  LogCapture log;
  id3::Tags t = id3::read_file(path.string());
  EXPECT_EQ(t.get("title"), "Kept");
  EXPECT_FALSE(t.has("artist"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Id3: "), std::string::npos);
  EXPECT_NE(log.lines[0].find("cut.mp3"), std::string::npos);
}

// A full tag with every kind of frame, for the damage tests below.
Bytes rich_tag() {
  Bytes comm{1};
  append(comm, bytes_of("eng"));
  // An empty UTF-16 description is still a mark followed by two zero bytes.
  append(comm, {0xff, 0xfe, 0, 0});
  append(comm, utf16le_with_mark(u"a comment"));
  Bytes txxx = latin1("k");
  append(txxx, {0});
  append(txxx, bytes_of("v"));
  return tag(3, {frame(3, "TIT2", text_body(1, utf16le_with_mark(u"Title"))), frame(3, "TPE1", latin1("Artist")),
                 frame(3, "COMM", comm), frame(3, "TXXX", txxx), frame(3, "TALB", text_body(3, bytes_of("Album"))),
                 frame(3, "TRCK", latin1("4/9"))},
             32);
}

TEST(Id3, TruncatedTagsGiveAConsistentPrefix) {
  Bytes full = rich_tag();
  id3::Tags whole = id3::read_bytes(full);
  ASSERT_EQ(whole.get("title"), "Title");
  ASSERT_EQ(whole.get("comment"), "a comment");
  ASSERT_EQ(whole.get("track"), "4/9");
  size_t seen_keys = 0;
  // Tries all lengths from nothing to the whole tag, so cuts fall inside the header, frame
  // headers, bodies and padding alike.
  for (size_t n = 0; n <= full.size(); ++n) {
    id3::Tags part = id3::read_bytes(std::span(full).first(n));
    // Every frame that fits is read whole, so what a prefix gives agrees with the full tag.
    for (const auto& [key, value] : part.texts) EXPECT_EQ(value, whole.get(key)) << "cut at " << n << " key " << key;
    ASSERT_LE(part.extra.size(), whole.extra.size());
    for (size_t i = 0; i < part.extra.size(); ++i) EXPECT_EQ(part.extra[i], whole.extra[i]);
    // Holds because the frames in this tag use different keys, so one more byte can add an entry
    // but never replace one.
    EXPECT_GE(part.texts.size(), seen_keys) << "a longer prefix never reads less";
    seen_keys = part.texts.size();
  }
  EXPECT_EQ(seen_keys, whole.texts.size());
}

TEST(Id3, RandomAndMutatedBytesNeverBreakTheReader) {
  // The fixed seed makes a failing round come back on the next run.
  Rng rng(1234);
  Bytes base = rich_tag();
  append(base, v1_tag({.title = "T", .track = 2}));
  for (int round = 0; round < 3000; ++round) {
    Bytes b;
    // Rounds go by three: random bytes, the full file with up to 12 bytes overwritten, and the
    // same also cut to a random length. Even rounds of the first kind get the "ID3" letters, since
    // random bytes would hardly ever get past that check.
    if (round % 3 == 0) {
      b.resize(size_t(rng.randi_range(0, 400)));
      for (auto& x : b) x = uint8_t(rng.randi_range(0, 255));
      if (b.size() >= 3 && round % 2 == 0) b[0] = 'I', b[1] = 'D', b[2] = '3';
    } else {
      b = base;
      int flips = rng.randi_range(1, 12);
      for (int i = 0; i < flips; ++i) b[size_t(rng.randi_range(0, int(b.size()) - 1))] = uint8_t(rng.randi_range(0, 255));
      if (round % 3 == 2) b.resize(size_t(rng.randi_range(0, int(b.size()))));
    }
    id3::Tags t = id3::read_bytes(b);
    for (const auto& [key, value] : t.texts) {
      // Comments are accepted by name because their key need not be in the frame table. Any other
      // key would mean that damaged bytes had led to an invented one.
      bool known = key == "comment";
      for (const auto& fk : id3::FRAME_KEYS) known = known || fk.key == key;
      EXPECT_TRUE(known) << key;
    }
  }
}

}  // namespace
}  // namespace umbra
