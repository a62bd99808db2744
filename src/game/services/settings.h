// The settings store: every user setting under a fixed key with its default,
// kept in "settings.cfg" in the per-user data directory, applied to the
// platform (audio buses, window, frame rate, locale, input bindings,
// orientation) and announced through `changed`. It also owns the input
// bindings and prompts and, through DeviceWatch, the device, pointer and
// orientation tracking.
//
// Code names a setting by its typed constant in setting_keys.h and reads it
// with `v` in the setting's type; the key texts appear only in the file. Code
// that draws every frame keeps its own copy, refreshed on `changed`.
//
// The game's owner builds one at start, before Profile: the constructor
// carries old saves over from the former data folder, so that Profile then
// finds them. It lives for the process and keeps running while the game is
// paused. Every change is saved at once; nothing is saved at exit.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/input/bindings.h"
#include "game/input/device.h"
#include "game/services/setting_keys.h"
#include "game/services/setting_value.h"
#include "platform/audio_bus.h"
#include "platform/host.h"
#include "platform/input_map.h"
#include "platform/signal.h"

namespace umbra {

struct PlatformFlags {
  bool is_mobile = false;     // phones and tablets, or --mobile on a desktop
  bool is_web = false;
  bool is_developer = false;  // developer build
};

struct SettingsDesc {
  PlatformFlags flags;
  std::string data_dir;        // per-user data directory; "" keeps everything in memory
  Host* host = nullptr;        // nullptr: no display
  AudioBuses* buses = nullptr; // nullptr: no audio
  InputMap* actions = nullptr; // nullptr: the store keeps a map of its own
  std::string version;         // shown on the version label
  std::string site = "https://umbrakin.example";  // scheme and host of the version history
  bool carry_over = true;      // copy saves from the former data folder at start
};

inline constexpr std::string_view SETTINGS_PATH = "settings.cfg";
// The real file is about 1 KB; a larger one is not the game's and is refused unread.
inline constexpr uint64_t SETTINGS_FILE_LIMIT = uint64_t(256) << 10;
inline constexpr std::string_view HISTORY_PATH = "/portfolio/games/umbrakin/history/";

// Keys reset together by each options tab's button for restoring defaults.
struct SettingsTab {
  std::string_view name;
  std::span<const SettingId> keys;
};
std::span<const SettingsTab> settings_tabs();
// Keys of a tab, empty for an unknown tab.
std::span<const SettingId> tab_keys(std::string_view tab);
// Every setting of the defaults table, in its order (the debug record last).
std::span<const SettingId> setting_keys();
// The setting's key in "settings.cfg" and in log lines.
std::string_view setting_name(SettingId id);
// The setting a file's key names; nothing for a key the game does not know.
std::optional<SettingId> find_setting(std::string_view name);

class Settings {
  // Declared first: the public event references below bind to device_.
  PlatformFlags flags_;
  std::string data_dir_;
  std::unique_ptr<NullHost> own_host_;
  Host* host_;
  AudioBuses* buses_;
  std::unique_ptr<InputMap> own_actions_;
  InputMap* actions_;
  std::string version_;
  std::string site_;
  DeviceWatch device_;
  std::array<SettingValue, settings::COUNT> values_;
  MenuKeys menu_keys_;
  GameActionIds game_actions_;  // resolved by every rebuild of the bindings
  bool focused_ = true;
  bool unreadable_on_disk_ = false;  // kept aside before the first save

 public:
  explicit Settings(const SettingsDesc& desc);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // --- platform flags -------------------------------------------------------
  bool dev_build() const { return flags_.is_developer; }
  bool is_mobile() const { return flags_.is_mobile; }
  bool is_web() const { return flags_.is_web; }

  // --- the store ------------------------------------------------------------
  // The current value in the setting's own type.
  bool v(Setting<bool> s) const { return values_[s.index].as_bool(); }
  int v(Setting<int> s) const { return values_[s.index].as_int(); }
  double v(Setting<double> s) const { return values_[s.index].as_real(); }
  const std::string& v(Setting<std::string> s) const { return values_[s.index].as_text(); }
  const IntDict& v(Setting<IntDict> s) const { return values_[s.index].as_record(); }
  const DebugRecord& v(Setting<DebugRecord> s) const { return values_[s.index].as_debug(); }
  AimMode v(Setting<AimMode> s) const;
  StickSide v(Setting<StickSide> s) const;
  WindowMode v(Setting<WindowMode> s) const;
  // The stored value as it is, for code that serves settings of every type
  // (the options rows); a number may be an integer or a real.
  const SettingValue& value(SettingId id) const { return values_[id.index]; }
  SettingValue default_of(SettingId id) const;
  // Stores, applies, saves, then raises `changed` with the setting. A value
  // of the wrong type is refused (logged).
  void set_value(SettingId id, SettingValue value);
  // Each setting to its default, applied; saved once; then `changed` per setting in order.
  void reset_keys(std::span<const SettingId> keys);
  void reset_all();
  void save();
  void apply_all();
  SettingValue dbg(std::string_view key) const;
  void set_dbg(std::string_view key, SettingValue value);
  bool debug_on() const;

  Signal<SettingId> changed;

  // --- focus ----------------------------------------------------------------
  bool focused() const { return focused_; }
  // The platform says the game lost or regained focus, or went to the
  // background and came back.
  void notify_focus(bool focused);
  // Raised by every focus notice, after the actions were released; the game
  // screen pauses a wave on a loss.
  Signal<bool> focus_changed;

  // --- bindings and prompts ---------------------------------------------------
  InputMap& actions() { return *actions_; }
  const InputMap& actions() const { return *actions_; }
  ActionId action(GameAction a) const { return game_actions_[a]; }
  bool is_action_pressed_event(const InputEvent& event, GameAction a) const {
    return actions_->is_action_pressed_event(event, game_actions_[a]);
  }
  // `bindings` is settings::KEYS or settings::PADS.
  void rebind(Setting<IntDict> bindings, std::string_view action, int code);
  std::string key_name(std::string_view action) const;
  std::string key_code_name(int32_t physical_code) const;
  std::vector<std::string> bound_names(std::string_view action, bool pad) const;
  std::string prompt(std::string_view action) const;
  std::string prompt_all(std::string_view action) const;
  std::string move_prompt() const;
  std::string nav_prompt(bool with_back = true) const;
  std::string tabs_prompt() const;
  std::string pad_name(std::string_view action) const;
  std::string pad_button_name(int32_t index) const;

  // --- device, pointer, orientation -----------------------------------------
  bool using_pad() const { return device_.using_pad(); }
  bool pointer() const { return device_.pointer(); }
  bool portrait() const { return device_.portrait(); }
  bool in_wave = false;  // set by the game screen: a wave of a normal run is on

  Signal<bool>& device_changed;
  Signal<bool>& pointer_changed;
  Signal<bool>& orientation_changed;
  DeviceWatch& device() { return device_; }

  // Every input event, before the screens see it.
  void handle_input(const InputEvent& event);
  // The window was resized.
  void window_resized();
  void block_held_nav() { device_.block_held_nav(); }
  void rumble(float weak, float strong, int ms);
  void open_version_history();
  std::string version_history_url() const;
  // Raised when "show_fps" is applied, so the frame-rate overlay can follow.
  Signal<bool> show_fps_changed;
  const std::string& version() const { return version_; }

  // --- file -----------------------------------------------------------------
  std::string path() const;

 private:
  void load();
  void apply(SettingId id);
  void apply_volumes();
  void apply_mute();
  void apply_input_map();
  bool desktop_window() const;
  PromptContext prompt_context() const;
};

}  // namespace umbra
