/*
 * Checks that settings survive the trip through text, disk and JSON with type and value intact,
 * and that damaged input costs only the entries it touches. ConfigValue converts single values,
 * while ConfigFile arranges them in sections and reads or writes whole files. The tests share a
 * table of awkward values and a fixture whose temporary folder holds the files and whose captured
 * log is counted to check how much gets reported. Tests that provoke messages in several steps
 * clear that log in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/config_file.h"
#include "platform/log.h"
#include "platform/temp_folder.h"

using namespace umbra;

namespace {

// The root and log used by the tests are inherited; this class only passes a name to the base.
class ConfigFileTest : public umbra::testing::TempFolderTest {
 protected:
  ConfigFileTest() : TempFolderTest("umbrakin-cfg") {}
};

// Integer 0 sits beside 0.0 and -0.0, 1.0 / 3.0 needs its full digits, and "true" or "42" would
// change type if written without quotes. NaN can't join the table: it never equals itself, so the
// equality checks would fail.
const ConfigValue kValues[] = {
    true,
    false,
    0,
    -7,
    int64_t(87),
    std::numeric_limits<int64_t>::max(),
    std::numeric_limits<int64_t>::min(),
    0.1,
    55.5,
    1e-7,
    -2.0,
    100.0,
    0.0,
    -0.0,
    1.0 / 3.0,
    6.02214076e23,
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    "",
    "en",
    "say \"hi\"\\ back\\slash",
    "two\nlines\tand\r\ncontrol\x01",
    "ünïcødé ✓ 日本 🎵",
    "  padded  ",
    "=[section]; # not a comment",
    "true",
    "42",
    IntRecord{},
    IntRecord{{"move_up", 87}, {"recall", 81}, {"move_down", 83}},
    IntRecord{{"neg", -1}, {"key with \"quotes\"", 5}, {"zero", 0}},
};

// "k0", "k1", ...: appended rather than concatenated, which GCC 12's
// optimiser misreads as an overlapping copy (-Wrestrict).
static std::string value_key(size_t i) {
  std::string key = "k";
  key += std::to_string(i);
  return key;
}

TEST_F(ConfigFileTest, EveryValueTypeRoundTripsExactlyThroughAFile) {
  ConfigFile out;
  for (size_t i = 0; i < std::size(kValues); ++i)
    ASSERT_TRUE(out.set_value("settings", value_key(i), kValues[i]));
  auto path = root / "settings.cfg";
  ASSERT_TRUE(out.save(path));

  ConfigFile in;
  ASSERT_TRUE(in.load(path));
  EXPECT_TRUE(log.empty()) << log.front();
  for (size_t i = 0; i < std::size(kValues); ++i) {
    SCOPED_TRACE(kValues[i].to_text());
    auto v = in.get_value("settings", value_key(i));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->type(), kValues[i].type());
    EXPECT_EQ(*v, kValues[i]);
  }
  // Comparing whole texts also catches what == on doubles can't see, such as -0.0 read back as
  // 0.0, and any change in key order.
  EXPECT_EQ(in.to_string(), out.to_string());
}

TEST_F(ConfigFileTest, TypesStayApartInTheText) {
  // 1 and 1.0, "true" and true must not collapse into each other.
  struct Case {
    ConfigValue value;
    const char* text;
  };
  // A real keeps a point or an exponent in its text, which is what separates 1.0 from the integer
  // 1 on reading; strings keep their quotes for the same reason.
  const Case cases[] = {
      {1, "1"},           {1.0, "1.0"},         {-0.0, "-0.0"},       {1e-7, "1e-07"},
      {0.1, "0.1"},       {55.5, "55.5"},       {1e21, "1e+21"},      {true, "true"},
      {"true", "\"true\""}, {"a\"b\nc", "\"a\\\"b\\nc\""},
      {IntRecord{{"move_up", 87}, {"recall", 81}}, "{\"move_up\": 87, \"recall\": 81}"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.to_text(), c.text);
    auto back = ConfigValue::from_text(c.text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.value);
  }
  EXPECT_NE(ConfigValue(1), ConfigValue(1.0));
  EXPECT_NE(ConfigValue("1"), ConfigValue(1));
  // NaN compares unequal even to itself, so its round trip is checked with isnan.
  EXPECT_TRUE(std::isnan(ConfigValue::from_text(ConfigValue(std::nan("")).to_text())->as_real()));
}

TEST_F(ConfigFileTest, DamagedLinesAreSkippedAndTheRestIsRead) {
  // Ten lines here are damaged, counting orphan (no section yet) and lost (under the broken
  // header). The byte order mark must be skipped, or the first comment would count as an eleventh.
  const char* text =
      "\xEF\xBB\xBF; settings written by hand\n"
      "orphan=1\n"
      "[settings]\r\n"
      "master_volume=100\r\n"
      "this line has no equals sign\n"
      "music_volume=55.5\n"
      "=5\n"
      "mute=maybe\n"
      "language=\"en\n"
      "keys={\"move_up\": 87, \"recall\": 81.5}\n"
      "big=99999999999999999999\n"
      "hex=0x10\n"
      "pads={\"move_up\": 11, \"pause\": 6.0}\n"
      "[broken\n"
      "lost=1\n"
      "   # indented comment\n"
      "[ other ]\n"
      "  spaced  =   \"  x  \"  \n"
      "[settings]\n"
      "master_volume=90\n";
  auto path = root / "settings.cfg";
  ASSERT_TRUE(files::atomic_write(path, std::string_view(text)));
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(path));

  EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"settings", "other"}));
  // The second [settings] header reopens the first section, and master_volume keeps its first
  // position although its value comes from the last line.
  EXPECT_EQ(cfg.keys("settings"), (std::vector<std::string>{"master_volume", "music_volume", "pads"}));
  EXPECT_EQ(cfg.get_value("settings", "master_volume", 0), ConfigValue(90)) << "a repeated key: the last wins";
  EXPECT_EQ(cfg.get_value("settings", "music_volume", 0), ConfigValue(55.5));
  // 6.0 is a whole number and is taken as 6, while the 81.5 in keys makes that whole record a bad
  // value.
  EXPECT_EQ(cfg.get_value("settings", "pads", 0), ConfigValue(IntRecord{{"move_up", 11}, {"pause", 6}}));
  EXPECT_EQ(cfg.get_value("other", "spaced", 0), ConfigValue("  x  "));
  EXPECT_FALSE(cfg.has_section_key("settings", "lost")) << "entries under a broken header are dropped";
  // One line per damaged line, each naming the file.
  EXPECT_EQ(log.size(), 10u);
  for (auto& line : log) EXPECT_NE(line.find("settings.cfg"), std::string::npos) << line;
}

TEST_F(ConfigFileTest, MissingFileIsEmptyAndSilent) {
  ConfigFile cfg;
  cfg.set_value("settings", "stale", 1);
  // A missing file returns false but still empties the object, so the stale entry can't survive
  // and later reads get their fallbacks.
  EXPECT_FALSE(cfg.load(root / "absent.cfg"));
  EXPECT_TRUE(cfg.sections().empty()) << "load replaces old contents";
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(cfg.get_value("settings", "vsync", true), ConfigValue(true));
}

TEST_F(ConfigFileTest, EditingKeepsInsertionOrderAndRefusesBadNames) {
  ConfigFile cfg;
  cfg.set_value("settings", "master_volume", 100);
  cfg.set_value("settings", "mute", false);
  cfg.set_value("settings", "vsync", true);
  cfg.set_value("settings", "master_volume", 50);  // keeps its place
  EXPECT_EQ(cfg.keys("settings"), (std::vector<std::string>{"master_volume", "mute", "vsync"}));
  EXPECT_EQ(cfg.to_string(), "[settings]\nmaster_volume=50\nmute=false\nvsync=true\n");

  cfg.erase_section_key("settings", "mute");
  EXPECT_FALSE(cfg.has_section_key("settings", "mute"));
  EXPECT_EQ(cfg.keys("settings"), (std::vector<std::string>{"master_volume", "vsync"}));
  cfg.erase_section_key("settings", "master_volume");
  cfg.erase_section_key("settings", "vsync");
  // Erasing the last key removes the section too.
  EXPECT_FALSE(cfg.has_section("settings"));

  // Written out, these names would read back as something else: "a=b" would split at its equals
  // sign, " lead" would lose its space, "[x" would look like a header and ";c" like a comment.
  for (auto [section, key] : std::vector<std::pair<const char*, const char*>>{
           {"s", "a=b"}, {"s", ""}, {"s", " lead"}, {"s", "[x"}, {"s", ";c"}, {"s", "new\nline"}, {"a]b", "k"},
           {"", "k"}}) {
    SCOPED_TRACE(std::string(section) + "/" + key);
    log.clear();
    EXPECT_FALSE(cfg.set_value(section, key, 1));
    EXPECT_EQ(log.size(), 1u);
  }
  // A refused set_value must not leave an empty section "s" behind.
  EXPECT_TRUE(cfg.sections().empty());
}

TEST_F(ConfigFileTest, JsonBridgeKeepsTypesAndRefusesWhatHasNoConfigForm) {
  for (auto& v : kValues) {
    if (v.is_real() && !std::isfinite(v.as_real())) continue;  // JSON has no infinities
    SCOPED_TRACE(v.to_text());
    auto back = ConfigValue::from_json(v.to_json());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
  }
  EXPECT_EQ(ConfigValue::from_json(ordered_json::array({1})), std::nullopt);
  EXPECT_EQ(ConfigValue::from_json(nullptr), std::nullopt);
  EXPECT_EQ(ConfigValue::from_json(ordered_json{{"a", 1}, {"b", "x"}}), std::nullopt);
  // This is 2^64 - 1, above the int64_t maximum of 2^63 - 1, so it is refused rather than wrapped
  // to -1.
  EXPECT_EQ(ConfigValue::from_json(ordered_json(18446744073709551615ull)), std::nullopt);
  EXPECT_EQ(ConfigValue(IntRecord{{"recall", 81}}).record_get("recall"), 81);
  EXPECT_EQ(ConfigValue(IntRecord{{"recall", 81}}).record_get("forget"), std::nullopt);
  EXPECT_EQ(ConfigValue(3).as_real(), 3.0);
  // An integer widens to a real, but a real with a fraction is not truncated: 3.5 gives the
  // fallback.
  EXPECT_EQ(ConfigValue(3.5).as_int(-1), -1);
}

}  // namespace

TEST_F(ConfigFileTest, ARandomFileLogsTheFirstDamagedLinesThenOneSummary) {
  // Random bytes: almost every line is damaged.
  std::string text;
  uint32_t x = 12345;
  for (int line = 0; line < 77000; ++line) {
    for (int i = 0; i < 8; ++i) {
      // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same bytes on every
      // run.
      x = x * 1664525u + 1013904223u;
      // Gives codes 33 to 122, so no spaces or newlines: a top byte of 200 leaves 20, which
      // becomes 53, the character '5'.
      char c = char(33 + (x >> 24) % 90);
      // With these four characters replaced, no line can pass as an entry, header or comment, so
      // all 77000 are damaged.
      text += c == '=' || c == '[' || c == ';' || c == '#' ? 'x' : c;
    }
    text += '\n';
  }
  auto path = root / "settings.cfg";
  ASSERT_TRUE(files::atomic_write(path, text));
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(path));
  ASSERT_EQ(log.size(), size_t(CONFIG_DAMAGED_LINES_LOGGED) + 1);
  // 77000 lines less the 10 logged singly; this number must change along with
  // CONFIG_DAMAGED_LINES_LOGGED.
  EXPECT_NE(log.back().find("has 76990 more damaged lines"), std::string::npos) << log.back();
}

TEST_F(ConfigFileTest, OversizeFilesAreRefusedUnreadAndDeepValuesAreDamagedLines) {
  auto big = root / "big.cfg";
  // Header, key, quotes and newlines add 23 bytes to the 5000, so the file is 5023 bytes, over the
  // 4096 passed below.
  ASSERT_TRUE(files::atomic_write(big, "[settings]\nlanguage=\"" + std::string(5000, 'x') + "\"\n"));
  ConfigFile cfg;
  EXPECT_FALSE(cfg.load(big, 4096));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("big.cfg is unreadable (larger than the 4 KB limit)"), std::string::npos) << log[0];
  EXPECT_TRUE(cfg.load(big));  // the default limit takes it

  log.clear();
  std::string deep;
  // At 100000 levels, a parser that recursed once per level could exhaust the stack; the value has
  // to be rejected as an ordinary damaged line.
  for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
  for (int i = 0; i < 100000; ++i) deep += "}";
  cfg.parse("[settings]\nkeys=" + deep + "\nmute=true\n", "settings.cfg");
  EXPECT_FALSE(cfg.has_section_key("settings", "keys"));
  EXPECT_EQ(cfg.get_value("settings", "mute", false), ConfigValue(true));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("line 2 is damaged (bad value)"), std::string::npos) << log[0];
}
