/*
 * Checks how JSON is dumped, parsed, written to disk and read with typed getters. The fixture
 * tests write a file below root, read it back and compare the value, the error code and the lines
 * caught in log. Parsing is tried with odd key orders, repeated keys, damaged text and nesting on
 * both sides of the depth limit. The getters are tried with values of the wrong type or range,
 * where the caller's fallback has to come back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_file.h"
#include "platform/log.h"
#include "platform/temp_folder.h"

using namespace umbra;

namespace {

class JsonFileTest : public umbra::testing::TempFolderTest {
 protected:
  JsonFileTest() : TempFolderTest("umbrakin-json") {}
};

TEST_F(JsonFileTest, KeyOrderSurvivesWriteAndRead) {
  ordered_json v;
  v["zeta"] = 1;
  // The inner keys are out of alphabetical order too, so a reader that sorts would fail at this
  // level as well as at the top, where sorting would give alpha, mid, zeta.
  v["alpha"] = {{"second", true}, {"first", nullptr}};
  v["mid"] = ordered_json::array({3, 2, 1});
  auto path = root / "profile.json";
  ASSERT_TRUE(write_json_file(path, v));
  auto back = read_json_file(path);
  ASSERT_TRUE(back.has_value());
  std::vector<std::string> keys;
  for (auto it = back->begin(); it != back->end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(back->at("alpha").begin().key(), "second");
  EXPECT_EQ(*back, v);
}

TEST_F(JsonFileTest, StylesGiveTabsSpacesOrOneLine) {
  ordered_json v = {{"a", 1}, {"b", {{"c", "é"}}}};
  EXPECT_EQ(dump_json(v), "{\n\t\"a\": 1,\n\t\"b\": {\n\t\t\"c\": \"é\"\n\t}\n}");
  EXPECT_EQ(dump_json(v, JsonStyle::spaces(2)), "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": \"é\"\n  }\n}");
  EXPECT_EQ(dump_json(v, JsonStyle::compact()), "{\"a\":1,\"b\":{\"c\":\"é\"}}");

  auto path = root / "tabs.json";
  ASSERT_TRUE(write_json_file(path, v));
  // The file holds the default tab style plus one final newline, which dump_json itself does not
  // add.
  EXPECT_EQ(files::read_text(path), dump_json(v) + "\n");
}

TEST_F(JsonFileTest, InvalidUtf8IsReplacedInsteadOfFailing) {
  ordered_json v = {{"name", std::string("bad\xff byte")}};
  // The byte 0xFF can never occur in UTF-8. It becomes U+FFFD, the three bytes EF BF BD, and the
  // text on both sides of it is kept.
  EXPECT_EQ(dump_json(v, JsonStyle::compact()), "{\"name\":\"bad\xEF\xBF\xBD byte\"}");
}

TEST_F(JsonFileTest, MissingIsSilentDamagedLogsOneLineNamingTheFile) {
  EXPECT_EQ(read_json_file(root / "absent.json"), std::nullopt);
  EXPECT_TRUE(log.empty());

  // A cut-off object, an empty file, text after a complete value, and two bytes that are no
  // complete UTF-8 character. An empty file counts as damaged and not as missing, so it has to be
  // logged.
  const char* damaged[] = {"{\"records\": {\"runs\": 3", "", "{\"a\": 1} trailing", "\xEF\xBB"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // All passes reuse one path and one log. Without the clear, the second pass would find two
    // lines and the size check would fail.
    log.clear();
    auto path = root / "run_save.json";
    ASSERT_TRUE(files::atomic_write(path, std::string_view(text)));
    EXPECT_EQ(read_json_file(path), std::nullopt);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("run_save.json"), std::string::npos) << log[0];
  }
}

TEST_F(JsonFileTest, TypedGettersCheckTypesAndNeverThrow) {
  auto obj = parse_json(R"({"i": 7, "neg": -3, "r": 2.5, "whole": 4.0, "s": "text", "b": true,
                            "n": "12", "big": 1e30, "u": 18446744073709551615, "o": {"x": [1]}})");
  ASSERT_TRUE(obj);
  const ordered_json& o = *obj;
  // The type of the fallback selects the type that is read: 0 asks for an int, 0.0 for a double,
  // false for a bool. Where the two must differ, the type is given explicitly, as with uint64_t
  // below.
  EXPECT_EQ(json_get(o, "i", 0), 7);
  EXPECT_EQ(json_get(o, "neg", 0), -3);
  EXPECT_DOUBLE_EQ(json_get(o, "i", 0.0), 7.0) << "an int where a real is expected";
  EXPECT_DOUBLE_EQ(json_get(o, "r", 0.0), 2.5);
  EXPECT_EQ(json_get(o, "whole", 0), 4) << "an integral real where an int is expected";
  EXPECT_EQ(json_get(o, "r", -1), -1) << "a fractional real is not an int";
  EXPECT_EQ(json_get(o, "n", -1), -1) << "a string where a number is expected";
  EXPECT_DOUBLE_EQ(json_get(o, "n", -1.0), -1.0);
  EXPECT_EQ(json_get(o, "b", -1), -1) << "a boolean is not a number";
  EXPECT_EQ(json_get(o, "i", false), false) << "a number is not a boolean";
  EXPECT_EQ(json_get(o, "b", false), true);
  EXPECT_EQ(json_get(o, "big", 5), 5) << "out of range";
  EXPECT_EQ(json_get(o, "u", 5), 5) << "out of range";
  // The same member that was out of range for an int fits here: it is 2^64 - 1, the largest
  // uint64_t.
  EXPECT_EQ(json_get<uint64_t>(o, "u", 0), 18446744073709551615ull);
  // A plain cast would wrap -3 to 4294967293, so a negative number has to count as out of range
  // for an unsigned type.
  EXPECT_EQ(json_get<uint32_t>(o, "neg", 9), 9u);
  EXPECT_EQ(json_get(o, "s", "none"), "text");
  EXPECT_EQ(json_get(o, "i", "none"), "none");
  EXPECT_EQ(json_get(o, "missing", 11), 11);
  EXPECT_EQ(json_get(ordered_json::array({1, 2}), "i", 3), 3) << "not an object";
  EXPECT_EQ(json_array(json_object(o, "o"), "x").size(), 1u);
  // A member of the wrong type gives an empty object, so lookups can be chained without checks
  // between them: "s" is a string, and looking for "deeper" in the empty result is empty again.
  EXPECT_TRUE(json_object(json_object(o, "s"), "deeper").empty());
  EXPECT_TRUE(json_array(o, "o").empty());
}

}  // namespace

namespace {

// Writes all the opening brackets and then as many closing ones, so nested(3) is "[[[]]]". It
// loops, so even a huge depth costs no stack here.
std::string nested(int depth, const char* open = "[", const char* close = "]") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

}  // namespace

TEST_F(JsonFileTest, DeepNestingIsRefusedBeforeAnythingRecurses) {
  // 100,000 levels overflow the stack of anything that recurses over them.
  JsonError why = JsonError::None;
  EXPECT_EQ(parse_json(nested(100000), &why), std::nullopt);
  EXPECT_EQ(why, JsonError::TooDeep);
  EXPECT_EQ(parse_json("{\"a\":" + nested(100000) + "}"), std::nullopt);
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"k\":";
  EXPECT_EQ(parse_json(objects, &why), std::nullopt);  // unfinished, still refused by depth first
  EXPECT_EQ(why, JsonError::TooDeep);

  // Up to the limit is fine; brackets inside strings are text, not nesting.
  EXPECT_TRUE(parse_json(nested(JSON_MAX_DEPTH)));
  // One level more than the limit is refused although the text is well formed, which pins the
  // limit to the exact level.
  EXPECT_EQ(parse_json(nested(JSON_MAX_DEPTH + 1)), std::nullopt);
  // The value is 1000 brackets, one escaped quote and two more brackets, so 1003 characters once
  // unescaped. Before this call why still holds TooDeep, so the None expected below shows that a
  // successful parse resets it.
  auto text = parse_json("{\"title\": \"" + std::string(1000, '[') + "\\\"[[\"}", &why);
  ASSERT_TRUE(text);
  EXPECT_EQ(why, JsonError::None);
  EXPECT_EQ((*text)["title"].get<std::string>().size(), 1003u);
  EXPECT_EQ(parse_json("{\"a\": 1", &why), std::nullopt);
  EXPECT_EQ(why, JsonError::Syntax);
}

TEST_F(JsonFileTest, FileReadsSayWhyAndStayWithinTheirLimit) {
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t limit;
    JsonError error;
    const char* why;
  };
  // The "large" text is valid JSON of 5009 bytes, so only its 4096 byte limit can refuse it, and
  // the error is Unreadable instead of Syntax. The name of each case also becomes its file name.
  const Case cases[] = {
      {"deep", nested(100000), JSON_FILE_LIMIT, JsonError::TooDeep, "nested deeper than 64 levels"},
      {"syntax", "{\"a\": [1, 2", JSON_FILE_LIMIT, JsonError::Syntax, "not valid JSON"},
      {"large", "{\"a\": \"" + std::string(5000, 'x') + "\"}", 4096, JsonError::Unreadable,
       "larger than the 4 KB limit"},
      {"fine", "{\"a\": [[1]]}", 4096, JsonError::None, "no error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = root / (std::string(c.name) + ".json");
    ASSERT_TRUE(files::atomic_write(path, c.bytes));
    JsonFileRead read = load_json_file(path, c.limit);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.why(), c.why);
    EXPECT_EQ(read.value.has_value(), c.error == JsonError::None);
    // load_json_file hands the reason back in its result, while read_json_file puts it in the log.
    // Clearing between the two makes the count below cover the second call alone.
    log.clear();
    EXPECT_EQ(read_json_file(path, c.limit).has_value(), c.error == JsonError::None);
    if (c.error != JsonError::None) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_NE(log[0].find(c.why), std::string::npos) << log[0];
    }
  }
  EXPECT_EQ(load_json_file(root / "absent.json").error, JsonError::Missing);
}

TEST_F(JsonFileTest, GettersRefuseNumbersTheirTypeCannotHold) {
  // 2^63 as a real is one past int64's top, though the top rounds to it.
  EXPECT_EQ(json_as<int64_t>(ordered_json(9223372036854775808.0), 5), 5);
  // 2147483648 is 2^31, one past the top of int32_t, and the next line takes the top itself. The
  // uint8_t pair does the same with 256 and 255.
  EXPECT_EQ(json_as<int32_t>(ordered_json(2147483648.0), 5), 5);
  EXPECT_EQ(json_as<int32_t>(ordered_json(2147483647.0), 5), 2147483647);
  EXPECT_EQ(json_as<uint8_t>(ordered_json(256.0), 5), 5);
  EXPECT_EQ(json_as<uint8_t>(ordered_json(255.0), 5), 255);
  ordered_json big = 1e300;
  // 1e300 is an ordinary double but far above the largest float, about 3.4e38, so the fallback is
  // returned instead of infinity.
  EXPECT_EQ(json_as<float>(big, 2.0f), 2.0f);
  EXPECT_EQ(json_as<double>(big, 2.0), 1e300);
  EXPECT_EQ(json_as<float>(ordered_json(0.5), 2.0f), 0.5f);
}

namespace {

TEST(JsonParse, RepeatedKeysKeepTheirFirstPlaceAndTheirLastValue) {
  auto v = parse_json(R"({"b": 1, "a": {"x": [1, {"y": 2}, []], "z": {}}, "b": 3, "c": null})");
  ASSERT_TRUE(v.has_value());
  std::vector<std::string> order;
  for (auto it = v->begin(); it != v->end(); ++it) order.push_back(it.key());
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ((*v)["b"], 3);
  EXPECT_EQ((*v)["a"]["x"][1]["y"], 2);
  EXPECT_TRUE((*v)["a"]["x"][2].is_array());
  EXPECT_TRUE((*v)["a"]["z"].is_object());
  EXPECT_TRUE((*v)["c"].is_null());
  // Scalars stand alone as whole documents too.
  EXPECT_EQ(parse_json("\"text\"").value_or(nullptr), "text");
  // value_or(nullptr) turns a failed parse into a JSON null, which equals neither expected value,
  // so the check fails without reading an empty optional.
  EXPECT_EQ(parse_json("-7").value_or(nullptr), -7);
}

TEST(JsonParse, DamagedTextIsRefusedWhole) {
  // 1e999 follows the JSON grammar but is too large for a double. It is refused with the same
  // Syntax error as the truly malformed texts.
  for (const char* text : {"", "{", "{\"a\": 1} trailing", "[1, 2,]", "{\"a\" 1}", "{\"a\": 1e999}", "nul"}) {
    JsonError why = JsonError::None;
    EXPECT_FALSE(parse_json(text, &why).has_value()) << text;
    EXPECT_EQ(why, JsonError::Syntax) << text;
  }
}

TEST(JsonParse, AWideObjectKeepsEveryMemberInOrder) {
  // One object of many members, as a key cache of a large music library holds.
  constexpr int MEMBERS = 50000;
  std::string text = "{";
  for (int i = 0; i < MEMBERS; ++i) {
    text += i ? ",\"k" : "\"k";
    // Key numbers fall while values rise: k50000 holds 0 and k1 holds 49999. Sorted keys would put
    // k1 first, so the check on the first key would notice.
    text += std::to_string(MEMBERS - i);
    text += "\":";
    text += std::to_string(i);
  }
  text += "}";
  auto v = parse_json(text);
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->size(), size_t(MEMBERS));
  EXPECT_EQ(v->begin().key(), std::string("k").append(std::to_string(MEMBERS)));
  EXPECT_EQ((*v)["k1"], MEMBERS - 1);
}

}  // namespace
