/*
 * Translates between SDL scancodes and the game's key codes, and between key codes and names.
 * Letters, digits, function keys and keypad 1 to 9 are converted by their offset within a run; the
 * other keys share one table that is searched in both directions. Names are reached through the
 * scancode: physical_key_name() names the position, key_name() names what the current layout puts
 * there and falls back to the former. key_from_name() reverses physical_key_name() by trying the
 * known keys in turn.
 */
#include "platform/keys.h"

#include <SDL.h>

#include <cctype>

namespace umbra {
namespace {

// A scancode appears in one row at most, but a key may appear in several, so only the way from key
// to scancode depends on row order.
struct KeyRow {
  SDL_Scancode scancode;
  int32_t key;
};

// Keys outside the letter, digit and function-key runs. Where a key exists
// twice (left and right Shift), the first row is the one names come from.
constexpr KeyRow KEY_ROWS[] = {
    {SDL_SCANCODE_SPACE, KEY_SPACE},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE},
    {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_PERIOD, KEY_PERIOD},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
    {SDL_SCANCODE_EQUALS, KEY_EQUAL},
    {SDL_SCANCODE_LEFTBRACKET, KEY_BRACKET_LEFT},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_BRACKET_RIGHT},
    {SDL_SCANCODE_GRAVE, KEY_GRAVE},
    {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
    {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
    {SDL_SCANCODE_RETURN, KEY_ENTER},
    {SDL_SCANCODE_KP_ENTER, KEY_KP_ENTER},
    {SDL_SCANCODE_INSERT, KEY_INSERT},
    {SDL_SCANCODE_DELETE, KEY_DELETE},
    {SDL_SCANCODE_PAUSE, KEY_PAUSE},
    {SDL_SCANCODE_PRINTSCREEN, KEY_PRINT},
    {SDL_SCANCODE_SYSREQ, KEY_SYSREQ},
    {SDL_SCANCODE_CLEAR, KEY_CLEAR},
    {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_PAGEUP, KEY_PAGEUP},
    {SDL_SCANCODE_PAGEDOWN, KEY_PAGEDOWN},
    {SDL_SCANCODE_LSHIFT, KEY_SHIFT},
    {SDL_SCANCODE_RSHIFT, KEY_SHIFT},
    {SDL_SCANCODE_LCTRL, KEY_CTRL},
    {SDL_SCANCODE_RCTRL, KEY_CTRL},
    {SDL_SCANCODE_LGUI, KEY_META},
    {SDL_SCANCODE_RGUI, KEY_META},
    {SDL_SCANCODE_LALT, KEY_ALT},
    {SDL_SCANCODE_RALT, KEY_ALT},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_KP_MULTIPLY},
    {SDL_SCANCODE_KP_DIVIDE, KEY_KP_DIVIDE},
    {SDL_SCANCODE_KP_MINUS, KEY_KP_SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, KEY_KP_PERIOD},
    {SDL_SCANCODE_KP_PLUS, KEY_KP_ADD},
    {SDL_SCANCODE_KP_0, KEY_KP_0},
    {SDL_SCANCODE_APPLICATION, KEY_MENU},
};

}  // namespace

int32_t key_from_platform_scancode(int scancode) {
  auto sc = SDL_Scancode(scancode);
  // Relies on both sides numbering the letters without gaps: the scancode of C lies 2 above that
  // of A, which gives KEY_A + 2, the code of C.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return KEY_A + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return KEY_1 + (sc - SDL_SCANCODE_1);
  // SDL places 0 after 9, so the offset used for 1 to 9 would put it at KEY_1 + 9. Keypad 0
  // follows keypad 9 in the same way and has its own table row.
  if (sc == SDL_SCANCODE_0) return KEY_0;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return KEY_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return KEY_KP_1 + (sc - SDL_SCANCODE_KP_1);
  for (const KeyRow& row : KEY_ROWS)
    if (row.scancode == sc) return row.key;
  return KEY_NONE;
}

// Undoes key_from_platform_scancode() except for doubled keys: right Shift becomes KEY_SHIFT,
// which comes back as left Shift.
int platform_scancode_from_key(int32_t key) {
  if (key >= KEY_A && key <= KEY_Z) return SDL_SCANCODE_A + (key - KEY_A);
  if (key >= KEY_1 && key <= KEY_9) return SDL_SCANCODE_1 + (key - KEY_1);
  if (key == KEY_0) return SDL_SCANCODE_0;
  if (key >= KEY_F1 && key <= KEY_F12) return SDL_SCANCODE_F1 + (key - KEY_F1);
  if (key >= KEY_KP_1 && key <= KEY_KP_9) return SDL_SCANCODE_KP_1 + (key - KEY_KP_1);
  for (const KeyRow& row : KEY_ROWS)
    if (row.key == key) return row.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

std::string physical_key_name(int32_t physical_code) {
  int sc = platform_scancode_from_key(physical_code);
  if (sc == SDL_SCANCODE_UNKNOWN) return "";
  // The names of the US layout, which is what the codes are named after.
  switch (physical_code) {
    case KEY_SHIFT: return "Shift";
    case KEY_CTRL: return "Ctrl";
    case KEY_ALT: return "Alt";
    case KEY_META: return "Meta";
    default: break;
  }
  const char* name = SDL_GetScancodeName(SDL_Scancode(sc));
  return name ? name : "";
}

// Understands the names physical_key_name() gives, in upper or lower case, not the layout's names
// from key_name(); text that must be read back has to come from the former. A name is built for
// each key tried, so a lookup costs far more than a conversion of codes.
int32_t key_from_name(std::string_view name) {
  auto same = [name](std::string_view other) {
    // A key SDL has no name for yields an empty text, which must not match an empty `name`.
    if (other.size() != name.size() || other.empty()) return false;
    // The casts matter because std::tolower is undefined for negative values, which bytes of UTF-8
    // text can be where char is signed.
    for (size_t i = 0; i < other.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(other[i])) != std::tolower(static_cast<unsigned char>(name[i])))
        return false;
    return true;
  };
  for (int32_t k = KEY_A; k <= KEY_Z; ++k)
    if (same(physical_key_name(k))) return k;
  for (int32_t k = KEY_0; k <= KEY_9; ++k)
    if (same(physical_key_name(k))) return k;
  for (int32_t k = KEY_F1; k <= KEY_F12; ++k)
    if (same(physical_key_name(k))) return k;
  for (int32_t k = KEY_KP_1; k <= KEY_KP_9; ++k)
    if (same(physical_key_name(k))) return k;
  for (const KeyRow& row : KEY_ROWS)
    if (same(physical_key_name(row.key))) return row.key;
  return KEY_NONE;
}

// Gives the label a player sees on the key: on a French AZERTY layout the code of Q reads "A",
// while physical_key_name() still says "Q".
std::string key_name(int32_t physical_code) {
  int sc = platform_scancode_from_key(physical_code);
  if (sc == SDL_SCANCODE_UNKNOWN) return "";
  // The keyboard layout is only known once the video subsystem runs.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return physical_key_name(physical_code);
  SDL_Keycode k = SDL_GetKeyFromScancode(SDL_Scancode(sc));
  // The layout may assign nothing to this position; the physical name still tells the player which
  // key it is.
  if (k == SDLK_UNKNOWN) return physical_key_name(physical_code);
  switch (physical_code) {
    case KEY_SHIFT: case KEY_CTRL: case KEY_ALT: case KEY_META:
      return physical_key_name(physical_code);  // "Left Shift" names one of two keys we treat as one
    default: break;
  }
  const char* name = SDL_GetKeyName(k);
  // SDL answers an empty text rather than null for a key without a name, so both are tested. The
  // result is copied into the returned string, as SDL may reuse its buffer on the next call.
  return name && *name ? name : physical_key_name(physical_code);
}

}  // namespace umbra
