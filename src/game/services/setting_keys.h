// The settings' keys as typed constants. Code names a setting by its constant
// (`settings::SCREEN_SHAKE`), so a misspelt key does not compile and a read
// comes back in the setting's own type; the key texts of "settings.cfg" live
// only in the store's table beside these indices. Constant data; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/services/setting_value.h"
#include "platform/window.h"

namespace umbra {

// One setting, whatever its type: its row in the store's table. `changed`
// hands listeners one, which they compare with the constants below.
struct SettingId {
  uint8_t index = 0;
  constexpr bool operator==(const SettingId&) const = default;
};

// A setting read as T. Percentages read as double, since a file may hold
// 55.5 %; whole-number choices (frame cap, sizes) read as int; the text
// settings that code branches on read as their enums, a text the game does
// not know reading as the default choice.
template <class T>
struct Setting : SettingId {};

enum class AimMode : uint8_t { Auto, Manual };     // "auto", "manual"
enum class StickSide : uint8_t { Left, Right };    // "left", "right"
// WindowMode (platform/window.h): "windowed", "borderless", "fullscreen".

namespace settings {

inline constexpr Setting<double> MASTER_VOLUME{{0}};
inline constexpr Setting<double> MUSIC_VOLUME{{1}};
inline constexpr Setting<double> SFX_VOLUME{{2}};
inline constexpr Setting<bool> MUTE{{3}};
inline constexpr Setting<bool> MUTE_UNFOCUSED{{4}};
inline constexpr Setting<bool> NOW_PLAYING{{5}};
inline constexpr Setting<std::string> LANGUAGE{{6}};
inline constexpr Setting<std::string> ORIENTATION{{7}};
inline constexpr Setting<WindowMode> WINDOW_MODE{{8}};
inline constexpr Setting<bool> VSYNC{{9}};
inline constexpr Setting<int> MAX_FPS{{10}};
inline constexpr Setting<bool> SHOW_FPS{{11}};
inline constexpr Setting<double> SCREEN_SHAKE{{12}};
inline constexpr Setting<bool> DAMAGE_NUMBERS{{13}};
inline constexpr Setting<bool> SHOW_TIPS{{14}};
inline constexpr Setting<AimMode> AIM_MODE{{15}};
inline constexpr Setting<StickSide> JOYSTICK_SIDE{{16}};
inline constexpr Setting<int> JOYSTICK_SIZE{{17}};
inline constexpr Setting<bool> HAPTICS{{18}};
inline constexpr Setting<bool> PAUSE_UNFOCUSED{{19}};
inline constexpr Setting<IntDict> KEYS{{20}};
inline constexpr Setting<IntDict> PADS{{21}};
inline constexpr Setting<bool> AFFORDABLE_OFFERS{{22}};
inline constexpr Setting<bool> REDUCE_FLASHING{{23}};
inline constexpr Setting<int> UI_SCALE{{24}};
inline constexpr Setting<bool> COLORBLIND{{25}};
inline constexpr Setting<DebugRecord> DEBUG_RECORD{{26}};  // never saved

inline constexpr size_t COUNT = 27;

}  // namespace settings
}  // namespace umbra
