/*
 * Checks that key codes keep their numbers, that keys map to platform scancodes and back, and that
 * keys have the expected names. every_key() gathers the codes that the mapping test walks, so a
 * key missing from that list is not checked there. Codes that stand for no key are tried
 * separately and must give zero, KEY_NONE or an empty name.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace umbra {
namespace {

// The loops need letters, digits, function keys and keypad digits to have consecutive codes. Keys
// outside these runs are listed one by one, so a new key has to be added here by hand.
std::vector<int32_t> every_key() {
  std::vector<int32_t> keys;
  for (int32_t k = KEY_A; k <= KEY_Z; ++k) keys.push_back(k);
  for (int32_t k = KEY_0; k <= KEY_9; ++k) keys.push_back(k);
  for (int32_t k = KEY_F1; k <= KEY_F12; ++k) keys.push_back(k);
  for (int32_t k = KEY_KP_0; k <= KEY_KP_9; ++k) keys.push_back(k);
  for (int32_t k : {KEY_SPACE, KEY_APOSTROPHE, KEY_COMMA, KEY_MINUS, KEY_PERIOD, KEY_SLASH, KEY_SEMICOLON,
                    KEY_EQUAL, KEY_BRACKET_LEFT, KEY_BACKSLASH, KEY_BRACKET_RIGHT, KEY_GRAVE, KEY_ESCAPE, KEY_TAB,
                    KEY_BACKSPACE, KEY_ENTER, KEY_KP_ENTER, KEY_INSERT, KEY_DELETE, KEY_PAUSE, KEY_PRINT,
                    KEY_SYSREQ, KEY_CLEAR, KEY_HOME, KEY_END, KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_PAGEUP,
                    KEY_PAGEDOWN, KEY_SHIFT, KEY_CTRL, KEY_META, KEY_ALT, KEY_CAPSLOCK, KEY_NUMLOCK,
                    KEY_SCROLLLOCK, KEY_KP_MULTIPLY, KEY_KP_DIVIDE, KEY_KP_SUBTRACT, KEY_KP_PERIOD, KEY_KP_ADD,
                    KEY_MENU})
    keys.push_back(k);
  return keys;
}

TEST(Keys, CodesAreStable) {
  // Stored bindings hold these numbers: they may never move.
  EXPECT_EQ(KEY_W, 87);
  EXPECT_EQ(KEY_A, 'A');
  EXPECT_EQ(KEY_Z, 'Z');
  EXPECT_EQ(KEY_0, '0');
  EXPECT_EQ(KEY_9, '9');
  EXPECT_EQ(KEY_ESCAPE, 0x400001);
  EXPECT_EQ(KEY_UP, 0x400010);
  EXPECT_EQ(KEY_PAGEUP, 0x400013);
  EXPECT_EQ(KEY_F1, 0x40001C);
  EXPECT_EQ(KEY_KP_0, 0x400086);
}

TEST(Keys, EveryKeyHasOnePlatformKeyAndBack) {
  std::set<int> scancodes;
  for (int32_t k : every_key()) {
    int sc = platform_scancode_from_key(k);
    // Zero is the scancode of KEY_NONE, so a zero here means that the key has no mapping. The test
    // stops at once, as the way back could not work.
    ASSERT_NE(sc, 0) << k;
    EXPECT_EQ(key_from_platform_scancode(sc), k) << k;
    // insert() reports false in second when the scancode is already in the set, which means an
    // earlier key claimed it.
    EXPECT_TRUE(scancodes.insert(sc).second) << "two keys share a scancode: " << k;
    EXPECT_FALSE(physical_key_name(k).empty()) << k;
  }
  EXPECT_EQ(platform_scancode_from_key(KEY_NONE), 0);
  EXPECT_EQ(key_from_platform_scancode(0), KEY_NONE);
  EXPECT_EQ(physical_key_name(12345), "");
  EXPECT_EQ(key_name(12345), "");
}

TEST(Keys, Names) {
  struct Case {
    int32_t key;
    const char* name;
  };
  for (Case c : {Case{KEY_W, "W"}, Case{KEY_7, "7"}, Case{KEY_ESCAPE, "Escape"}, Case{KEY_PAGEUP, "PageUp"},
                 Case{KEY_PAGEDOWN, "PageDown"}, Case{KEY_UP, "Up"}, Case{KEY_SHIFT, "Shift"},
                 Case{KEY_F1, "F1"}, Case{KEY_SPACE, "Space"}}) {
    EXPECT_EQ(physical_key_name(c.key), c.name);
    // Without a display the layout is unknown: the key's own name is used.
    EXPECT_EQ(key_name(c.key), c.name);
  }
}

}  // namespace
}  // namespace umbra
