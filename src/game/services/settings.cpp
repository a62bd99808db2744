#include "game/services/settings.h"

#include <array>
#include <cmath>
#include <limits>

#include "game/services/profile.h"
#include "platform/config_file.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/log.h"

namespace umbra {
namespace {

constexpr std::string_view SECTION = "settings";

struct DefaultEntry {
  std::string_view key;
  ValueKind kind;
  bool b = false;
  int i = 0;
  std::string_view text = {};
  // The range of a number setting; stored values outside it are clamped.
  int lo = 0;
  int hi = 0;
};

// Every setting with its default, in the order the file lists them.
constexpr DefaultEntry DEFAULTS[] = {
    {.key = "master_volume", .kind = ValueKind::Int, .i = 100, .lo = 0, .hi = 100},
    {.key = "music_volume", .kind = ValueKind::Int, .i = 80, .lo = 0, .hi = 100},
    {.key = "sfx_volume", .kind = ValueKind::Int, .i = 100, .lo = 0, .hi = 100},
    {.key = "mute", .kind = ValueKind::Bool, .b = false},
    {.key = "mute_unfocused", .kind = ValueKind::Bool, .b = true},
    {.key = "now_playing", .kind = ValueKind::Bool, .b = true},
    {.key = "language", .kind = ValueKind::Text, .text = "en"},
    {.key = "orientation", .kind = ValueKind::Text, .text = "landscape"},
    {.key = "window_mode", .kind = ValueKind::Text, .text = "windowed"},
    {.key = "vsync", .kind = ValueKind::Bool, .b = true},
    {.key = "max_fps", .kind = ValueKind::Int, .i = 0, .lo = 0, .hi = 1000},
    {.key = "show_fps", .kind = ValueKind::Bool, .b = false},
    {.key = "screen_shake", .kind = ValueKind::Int, .i = 70, .lo = 0, .hi = 100},
    {.key = "damage_numbers", .kind = ValueKind::Bool, .b = true},
    {.key = "show_tips", .kind = ValueKind::Bool, .b = true},
    {.key = "aim_mode", .kind = ValueKind::Text, .text = "auto"},
    {.key = "joystick_side", .kind = ValueKind::Text, .text = "left"},
    {.key = "joystick_size", .kind = ValueKind::Int, .i = 100, .lo = 60, .hi = 150},
    {.key = "haptics", .kind = ValueKind::Bool, .b = true},
    {.key = "pause_unfocused", .kind = ValueKind::Bool, .b = true},
    {.key = "keys", .kind = ValueKind::Record},
    {.key = "pads", .kind = ValueKind::Record},
    {.key = "affordable_offers", .kind = ValueKind::Bool, .b = true},
    {.key = "reduce_flashing", .kind = ValueKind::Bool, .b = false},
    {.key = "ui_scale", .kind = ValueKind::Int, .i = 100, .lo = 80, .hi = 150},
    {.key = "colorblind", .kind = ValueKind::Bool, .b = false},
    {.key = "debug", .kind = ValueKind::Debug},
};

constexpr std::array<std::string_view, std::size(DEFAULTS)> KEYS = [] {
  std::array<std::string_view, std::size(DEFAULTS)> out{};
  for (size_t i = 0; i < std::size(DEFAULTS); ++i) out[i] = DEFAULTS[i].key;
  return out;
}();

constexpr std::string_view TAB_AUDIO[] = {"master_volume", "music_volume", "sfx_volume",
                                          "mute",          "mute_unfocused", "now_playing"};
constexpr std::string_view TAB_DISPLAY[] = {"language",     "orientation",    "window_mode",
                                            "vsync",        "max_fps",        "show_fps",
                                            "screen_shake", "damage_numbers", "show_tips"};
constexpr std::string_view TAB_CONTROLS[] = {"aim_mode", "joystick_side",   "joystick_size", "haptics",
                                             "pause_unfocused", "keys", "pads"};
constexpr std::string_view TAB_GAMEPLAY[] = {"affordable_offers"};
constexpr std::string_view TAB_ACCESSIBILITY[] = {"reduce_flashing", "ui_scale", "colorblind"};
constexpr std::string_view TAB_DEBUG[] = {"debug"};

constexpr SettingsTab TABS[] = {
    {"audio", TAB_AUDIO},       {"display", TAB_DISPLAY},
    {"controls", TAB_CONTROLS}, {"gameplay", TAB_GAMEPLAY},
    {"accessibility", TAB_ACCESSIBILITY}, {"debug", TAB_DEBUG},
};

const DefaultEntry* find_default(std::string_view key) {
  for (const DefaultEntry& d : DEFAULTS)
    if (d.key == key) return &d;
  return nullptr;
}

int clamp_to_int(int64_t v) {
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return int(v);
}

std::string shorten_key_name(std::string name) {
  if (name == "Escape") return "Esc";
  if (name == "PageUp") return "PgUp";
  if (name == "PageDown") return "PgDn";
  return name;
}

// A number setting within its range: a non-finite one falls back to the
// default and an out-of-range one is clamped, each with a log line (`source`
// says where the value came from). A real in range stays a real (55.5 %).
SettingValue within_range(const DefaultEntry& d, const SettingValue& value, const char* source) {
  double x = value.as_real(double(d.i));
  std::string key(d.key);
  if (!std::isfinite(x)) {
    log_warning("Settings: %s %s is not a finite number; using the default %d.", source, key.c_str(), d.i);
    return SettingValue(d.i);
  }
  if (x < double(d.lo) || x > double(d.hi)) {
    int clamped = x < double(d.lo) ? d.lo : d.hi;
    log_warning("Settings: %s %s %g is outside %d to %d; using %d.", source, key.c_str(), x, d.lo, d.hi, clamped);
    return SettingValue(clamped);
  }
  return value;
}

// Whether `value` may be stored under a key whose default is `d`.
bool fits(const DefaultEntry& d, const SettingValue& value) {
  if (d.kind == ValueKind::Int) return value.is_number();
  return value.kind() == d.kind;
}

std::optional<ConfigValue> to_config(const SettingValue& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return ConfigValue(v.as_bool());
    case ValueKind::Int: return ConfigValue(v.as_int());
    case ValueKind::Real: return ConfigValue(v.as_real());
    case ValueKind::Text: return ConfigValue(v.as_text());
    case ValueKind::Record: {
      umbra::IntRecord r;
      for (const auto& [k, code] : v.as_record().entries) r.emplace_back(k, int64_t(code));
      return ConfigValue(std::move(r));
    }
    default: return std::nullopt;
  }
}

}  // namespace

std::span<const SettingsTab> settings_tabs() { return TABS; }

std::span<const std::string_view> tab_keys(std::string_view tab) {
  for (const SettingsTab& t : TABS)
    if (t.name == tab) return t.keys;
  return {};
}

std::span<const std::string_view> setting_keys() { return KEYS; }

Settings::Settings(const SettingsDesc& desc)
    : flags_(desc.flags),
      data_dir_(desc.data_dir),
      own_host_(desc.host ? nullptr : std::make_unique<NullHost>()),
      host_(desc.host ? desc.host : own_host_.get()),
      buses_(desc.buses),
      own_actions_(desc.actions ? nullptr : std::make_unique<InputMap>()),
      actions_(desc.actions ? desc.actions : own_actions_.get()),
      version_(desc.version),
      site_(desc.site),
      device_(DeviceWatchDesc{host_, actions_, desc.flags.is_mobile, desc.flags.is_web}),
      device_changed(device_.device_changed),
      pointer_changed(device_.pointer_changed),
      orientation_changed(device_.orientation_changed) {
  if (buses_) {
    if (buses_->bus_index("Music") < 0) buses_->add_bus("Music", "Master");
    if (buses_->bus_index("SFX") < 0) buses_->add_bus("SFX", "Master");
  }
  // Settings starts first: temporary files a killed write left behind go
  // before any store reads or writes.
  if (!data_dir_.empty()) files::remove_stale_temp_files(data_dir_);
  if (desc.carry_over && !data_dir_.empty()) carry_over_old_saves(data_dir_);
  values_.reserve(std::size(DEFAULTS));
  for (const DefaultEntry& d : DEFAULTS) values_.emplace_back(std::string(d.key), default_of(d.key));
  load();
  apply_all();
  device_.check_window();
}

Settings::~Settings() = default;

std::string Settings::path() const {
  return data_dir_.empty() ? std::string() : (files::Path(data_dir_) / SETTINGS_PATH).string();
}

SettingValue* Settings::slot(std::string_view key) {
  for (auto& [k, value] : values_)
    if (k == key) return &value;
  return nullptr;
}

const SettingValue& Settings::v(std::string_view key) const {
  static const SettingValue nothing;
  for (const auto& [k, value] : values_)
    if (k == key) return value;
  return nothing;
}

SettingValue Settings::default_of(std::string_view key) const {
  const DefaultEntry* d = find_default(key);
  if (!d) return {};
  if (key == "orientation") return SettingValue(flags_.is_mobile ? "portrait" : "landscape");
  if (key == "keys") return SettingValue(default_key_bindings());
  if (key == "pads") return SettingValue(default_pad_bindings());
  switch (d->kind) {
    case ValueKind::Bool: return SettingValue(d->b);
    case ValueKind::Int: return SettingValue(d->i);
    case ValueKind::Text: return SettingValue(std::string(d->text));
    case ValueKind::Debug: return SettingValue(DebugRecord{});
    default: return {};
  }
}

void Settings::load() {
  std::string file = path();
  if (file.empty()) return;
  files::ReadError error = files::ReadError::None;
  std::optional<std::string> text = files::read_text(file, SETTINGS_FILE_LIMIT, &error);
  if (!text) {
    if (error == files::ReadError::Missing) return;
    log_warning("Settings: %s is unreadable (%s); using the defaults.", file.c_str(),
                files::read_error_text(error, SETTINGS_FILE_LIMIT).c_str());
    unreadable_on_disk_ = true;
    return;
  }
  ConfigFile cfg;
  cfg.parse(*text, file);
  if (!cfg.has_section(SECTION)) {
    log_warning("Settings: %s holds no settings; using the defaults.", file.c_str());
    return;
  }
  for (const DefaultEntry& d : DEFAULTS) {
    if (d.kind == ValueKind::Debug) continue;  // developer starts never survive a restart
    std::optional<ConfigValue> stored = cfg.get_value(SECTION, d.key);
    if (!stored) continue;
    SettingValue* current = slot(d.key);
    switch (d.kind) {
      case ValueKind::Record: {
        if (!stored->is_record()) break;
        IntDict merged = current->as_record();
        // Only the actions we know, each one separately: a file from another
        // version may lack some or hold others.
        for (auto& [action, code] : merged.entries)
          if (std::optional<int64_t> got = stored->record_get(action)) code = clamp_to_int(*got);
        *current = SettingValue(std::move(merged));
        break;
      }
      case ValueKind::Int:
        if (stored->is_int()) *current = within_range(d, SettingValue(clamp_to_int(stored->as_int())), "stored");
        else if (stored->is_real()) *current = within_range(d, SettingValue(stored->as_real()), "stored");
        break;
      case ValueKind::Bool:
        if (stored->is_bool()) *current = SettingValue(stored->as_bool());
        break;
      case ValueKind::Text:
        if (stored->is_text()) *current = SettingValue(stored->as_text());
        break;
      default: break;
    }
  }
}

void Settings::save() {
  std::string file = path();
  if (file.empty()) return;
  if (unreadable_on_disk_) {
    // The player's file is moved aside, never overwritten.
    std::optional<files::Path> aside = files::keep_aside(file, local_file_stamp());
    if (!aside && files::exists(file)) {
      log_warning("Settings: could not keep the unreadable %s aside; not overwriting it.", file.c_str());
      return;
    }
    if (aside) log_line("Settings: kept the unreadable settings as %s.", aside->c_str());
    unreadable_on_disk_ = false;
  }
  ConfigFile cfg;
  for (const auto& [key, value] : values_) {
    if (key == "debug") continue;
    if (std::optional<ConfigValue> c = to_config(value)) cfg.set_value(SECTION, key, std::move(*c));
  }
  // A failed write keeps the new values in memory; the next change tries again.
  if (files::make_dirs(data_dir_)) cfg.save(file);
}

void Settings::set_value(std::string_view key, SettingValue value) {
  const DefaultEntry* d = find_default(key);
  SettingValue* s = slot(key);
  if (!d || !s) {
    log_warning("Settings: no setting named '%.*s'", int(key.size()), key.data());
    return;
  }
  if (!fits(*d, value)) {
    log_warning("Settings: a value of the wrong type for '%.*s' was refused", int(key.size()), key.data());
    return;
  }
  *s = d->kind == ValueKind::Int ? within_range(*d, value, "new") : std::move(value);
  apply(key);
  save();
  changed.emit(std::string(key));
}

void Settings::reset_keys(std::span<const std::string_view> keys) {
  std::vector<std::string_view> done;
  done.reserve(keys.size());
  for (std::string_view key : keys) {
    SettingValue* s = slot(key);
    if (!s) continue;
    *s = default_of(key);
    apply(key);
    done.push_back(key);
  }
  save();
  for (std::string_view key : done) changed.emit(std::string(key));
}

void Settings::reset_all() { reset_keys(KEYS); }

void Settings::apply_all() {
  for (const DefaultEntry& d : DEFAULTS) apply(d.key);
}

SettingValue Settings::dbg(std::string_view key) const {
  const DebugRecord& r = v("debug").as_debug();
  if (key == "enabled") return r.enabled;
  if (key == "start_wave") return r.start_wave;
  if (key == "level") return r.level;
  if (key == "weapons") return r.weapons;
  if (key == "items") return r.items;
  if (key == "memories") return r.memories;
  if (key == "invincible") return r.invincible;
  return {};
}

void Settings::set_dbg(std::string_view key, SettingValue value) {
  DebugRecord r = v("debug").as_debug();
  bool ok = true;
  if (key == "enabled" && value.kind() == ValueKind::Bool) r.enabled = value.as_bool();
  else if (key == "start_wave" && value.is_number()) r.start_wave = value.as_int();
  else if (key == "level" && value.is_number()) r.level = value.as_int();
  else if (key == "weapons" && value.kind() == ValueKind::List) r.weapons = value.as_list();
  else if (key == "items" && value.kind() == ValueKind::Record) r.items = value.as_record();
  else if (key == "memories" && value.is_number()) r.memories = value.as_int();
  else if (key == "invincible" && value.kind() == ValueKind::Bool) r.invincible = value.as_bool();
  else ok = false;
  if (!ok) {
    log_warning("Settings: no debug entry '%.*s' of that type", int(key.size()), key.data());
    return;
  }
  set_value("debug", SettingValue(std::move(r)));
}

bool Settings::debug_on() const { return flags_.is_developer && v("debug").as_debug().enabled; }

bool Settings::desktop_window() const {
  return host_->has_display() && host_->has_window() && !flags_.is_mobile && !flags_.is_web;
}

void Settings::apply(std::string_view key) {
  if (key == "master_volume" || key == "music_volume" || key == "sfx_volume") {
    apply_volumes();
  } else if (key == "mute" || key == "mute_unfocused") {
    apply_mute();
  } else if (key == "window_mode") {
    if (!desktop_window()) return;
    const std::string& mode = v(key).as_text();
    if (mode == "fullscreen") host_->set_window_mode(WindowMode::Fullscreen);
    else if (mode == "borderless") host_->set_window_mode(WindowMode::Borderless);
    // Only leave fullscreen when in it, so a window keeps its size and place.
    else if (host_->window_mode() != WindowMode::Windowed) host_->set_window_mode(WindowMode::Windowed);
  } else if (key == "orientation") {
    device_.apply_orientation(v(key).as_text());
  } else if (key == "vsync") {
    if (desktop_window()) host_->set_vsync(v(key).as_bool());
  } else if (key == "max_fps") {
    if (host_->has_display()) host_->set_max_fps(std::max(v(key).as_int(), 0));
  } else if (key == "show_fps") {
    show_fps_changed.emit(v(key).as_bool());
  } else if (key == "language") {
    host_->set_locale(v(key).as_text());
  } else if (key == "keys" || key == "pads") {
    apply_input_map();
  }
}

void Settings::apply_volumes() {
  if (!buses_) return;
  constexpr std::pair<std::string_view, std::string_view> routes[] = {
      {"Master", "master_volume"}, {"Music", "music_volume"}, {"SFX", "sfx_volume"}};
  for (const auto& [bus, key] : routes) {
    int index = buses_->bus_index(bus);
    if (index < 0) continue;
    buses_->set_volume_db(index, linear_to_db(float(v(key).as_real(100.0) / 100.0)));
  }
}

void Settings::apply_mute() {
  if (!buses_) return;
  bool mute = v("mute").as_bool() || (v("mute_unfocused").as_bool() && !focused_);
  buses_->set_mute(buses_->bus_index("Master"), mute);
}

void Settings::apply_input_map() {
  umbra::apply_input_map(*actions_, v("keys").as_record(), v("pads").as_record(), menu_keys_);
}

void Settings::notify_focus(bool focused) {
  if (!focused) actions_->release_all();  // releases made elsewhere never reach us
  focused_ = focused;
  apply_mute();
  focus_changed.emit(focused);
}

void Settings::handle_input(const InputEvent& event) {
  actions_->feed(event);
  device_.handle_input(event);
}

void Settings::window_resized() { device_.check_window(); }

void Settings::rumble(float weak, float strong, int ms) {
  if (!v("haptics").as_bool() || !host_->has_display()) return;
  if (flags_.is_mobile) host_->vibrate_handheld(ms);
  else host_->rumble_pads(weak, strong, ms);
}

std::string Settings::version_history_url() const {
  std::string url = site_ + std::string(HISTORY_PATH);
  if (!version_.empty()) url += "#v" + version_;
  return url;
}

void Settings::open_version_history() { host_->open_url(version_history_url()); }

// --- bindings and prompts ----------------------------------------------------

void Settings::rebind(std::string_view kind, std::string_view action, int code) {
  if ((kind != "keys" && kind != "pads") || !find_action(action)) {
    log_warning("Settings: can't rebind '%.*s' in '%.*s'", int(action.size()), action.data(), int(kind.size()),
                kind.data());
    return;
  }
  set_value(kind, SettingValue(swap_binding(v(kind).as_record(), action, code)));
}

std::string Settings::key_code_name(int32_t code) const {
  bool layout = !flags_.is_web && host_->has_display();
  return shorten_key_name(layout ? umbra::key_name(code) : physical_key_name(code));
}

std::string Settings::key_name(std::string_view action) const {
  if (find_action(action)) return key_code_name(v("keys").as_record().get(action, 0));
  for (const ActionEvent& e : actions_->events(action))
    if (e.kind == ActionEvent::Kind::Key) return key_code_name(e.physical_key ? e.physical_key : e.logical_key);
  return "?";
}

std::string Settings::pad_name(std::string_view action) const {
  if (find_action(action)) return pad_button_name(v("pads").as_record().get(action, -1));
  for (const ActionEvent& e : actions_->events(action))
    if (e.kind == ActionEvent::Kind::PadButton) return pad_button_name(e.button);
  return "?";
}

std::string Settings::pad_button_name(int32_t index) const { return umbra::pad_button_name(index); }

PromptContext Settings::prompt_context() const {
  return PromptContext{actions_, device_.using_pad(), [this](int32_t code) { return key_code_name(code); }};
}

std::vector<std::string> Settings::bound_names(std::string_view action, bool pad) const {
  return umbra::bound_names(*actions_, action, pad, [this](int32_t code) { return key_code_name(code); });
}

std::string Settings::prompt(std::string_view action) const { return umbra::prompt(prompt_context(), action); }
std::string Settings::prompt_all(std::string_view action) const {
  return umbra::prompt_all(prompt_context(), action);
}
std::string Settings::move_prompt() const { return umbra::move_prompt(prompt_context()); }
std::string Settings::nav_prompt(bool with_back) const { return umbra::nav_prompt(prompt_context(), with_back); }
std::string Settings::tabs_prompt() const { return umbra::tabs_prompt(prompt_context()); }

}  // namespace umbra
