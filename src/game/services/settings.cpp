/*
 * Holds the player's settings in memory, one value per row of a constant defaults table, and
 * carries them to the audio buses, the host window, the input map and the file. Construction fills
 * in the defaults, merges the stored file over them and applies the result. A single change is
 * checked for type, clamped if it is a number, stored, applied, saved and only then announced, so
 * listeners find it already in effect. The debug record takes the same path in memory, but loading
 * and saving both skip it.
 */
#include "game/services/settings.h"

#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "game/services/profile.h"
#include "platform/config_file.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/log.h"

namespace umbra {
namespace {

constexpr std::string_view SECTION = "settings";

// One row of the table. `kind` decides which default counts: `b` for Bool, `i` with `lo` and `hi`
// for Int, `text` for Text. Record and Debug rows fill in none of them, because default_of()
// builds those values at run time.
struct DefaultEntry {
  SettingId id;
  std::string_view key;  // as "settings.cfg" names it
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
    {.id = settings::MASTER_VOLUME, .key = "master_volume", .kind = ValueKind::Int, .i = 100, .lo = 0, .hi = 100},
    {.id = settings::MUSIC_VOLUME, .key = "music_volume", .kind = ValueKind::Int, .i = 80, .lo = 0, .hi = 100},
    {.id = settings::SFX_VOLUME, .key = "sfx_volume", .kind = ValueKind::Int, .i = 100, .lo = 0, .hi = 100},
    {.id = settings::MUTE, .key = "mute", .kind = ValueKind::Bool, .b = false},
    {.id = settings::MUTE_UNFOCUSED, .key = "mute_unfocused", .kind = ValueKind::Bool, .b = true},
    {.id = settings::NOW_PLAYING, .key = "now_playing", .kind = ValueKind::Bool, .b = true},
    {.id = settings::LANGUAGE, .key = "language", .kind = ValueKind::Text, .text = "en"},
    {.id = settings::ORIENTATION, .key = "orientation", .kind = ValueKind::Text, .text = "landscape"},
    {.id = settings::WINDOW_MODE, .key = "window_mode", .kind = ValueKind::Text, .text = "windowed"},
    {.id = settings::VSYNC, .key = "vsync", .kind = ValueKind::Bool, .b = true},
    {.id = settings::MAX_FPS, .key = "max_fps", .kind = ValueKind::Int, .i = 0, .lo = 0, .hi = 1000},
    {.id = settings::SHOW_FPS, .key = "show_fps", .kind = ValueKind::Bool, .b = false},
    {.id = settings::SCREEN_SHAKE, .key = "screen_shake", .kind = ValueKind::Int, .i = 70, .lo = 0, .hi = 100},
    {.id = settings::DAMAGE_NUMBERS, .key = "damage_numbers", .kind = ValueKind::Bool, .b = true},
    {.id = settings::SHOW_TIPS, .key = "show_tips", .kind = ValueKind::Bool, .b = true},
    {.id = settings::AIM_MODE, .key = "aim_mode", .kind = ValueKind::Text, .text = "auto"},
    {.id = settings::JOYSTICK_SIDE, .key = "joystick_side", .kind = ValueKind::Text, .text = "left"},
    {.id = settings::JOYSTICK_SIZE, .key = "joystick_size", .kind = ValueKind::Int, .i = 100, .lo = 60, .hi = 150},
    {.id = settings::HAPTICS, .key = "haptics", .kind = ValueKind::Bool, .b = true},
    {.id = settings::PAUSE_UNFOCUSED, .key = "pause_unfocused", .kind = ValueKind::Bool, .b = true},
    {.id = settings::KEYS, .key = "keys", .kind = ValueKind::Record},
    {.id = settings::PADS, .key = "pads", .kind = ValueKind::Record},
    {.id = settings::AFFORDABLE_OFFERS, .key = "affordable_offers", .kind = ValueKind::Bool, .b = true},
    {.id = settings::REDUCE_FLASHING, .key = "reduce_flashing", .kind = ValueKind::Bool, .b = false},
    {.id = settings::UI_SCALE, .key = "ui_scale", .kind = ValueKind::Int, .i = 100, .lo = 80, .hi = 150},
    {.id = settings::COLORBLIND, .key = "colorblind", .kind = ValueKind::Bool, .b = false},
    {.id = settings::DEBUG_RECORD, .key = "debug", .kind = ValueKind::Debug},
};

// The constants of setting_keys.h index this table: row i is setting i, and
// each constant reads its row's kind.
constexpr bool rows_in_index_order() {
  // Lookups index the table directly instead of searching, so position and index must agree. If
  // the rows of SFX_VOLUME (2) and MUTE (3) were swapped, row 2 would hold index 3, this would
  // return false and the build would stop.
  if (std::size(DEFAULTS) != settings::COUNT) return false;
  for (size_t i = 0; i < std::size(DEFAULTS); ++i)
    if (DEFAULTS[i].id.index != i) return false;
  return true;
}
static_assert(rows_in_index_order(), "the defaults table and the setting constants disagree");

// Matches a constant's C++ type against its row's kind. int and double both need an Int row, since
// number defaults and ranges are whole even where the stored value may be real. Enums need a Text
// row, because v() derives them from the stored text.
template <class T>
constexpr bool reads_its_kind(Setting<T> s) {
  ValueKind kind = DEFAULTS[s.index].kind;
  if constexpr (std::is_same_v<T, bool>) return kind == ValueKind::Bool;
  else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) return kind == ValueKind::Int;
  else if constexpr (std::is_same_v<T, std::string> || std::is_enum_v<T>) return kind == ValueKind::Text;
  else if constexpr (std::is_same_v<T, IntDict>) return kind == ValueKind::Record;
  else return kind == ValueKind::Debug;
}
// Each constant has its own type, so no loop can visit them; a new constant has to be added to
// this list by hand to be checked.
static_assert(reads_its_kind(settings::MASTER_VOLUME) && reads_its_kind(settings::MUSIC_VOLUME) &&
              reads_its_kind(settings::SFX_VOLUME) && reads_its_kind(settings::MUTE) &&
              reads_its_kind(settings::MUTE_UNFOCUSED) && reads_its_kind(settings::NOW_PLAYING) &&
              reads_its_kind(settings::LANGUAGE) && reads_its_kind(settings::ORIENTATION) &&
              reads_its_kind(settings::WINDOW_MODE) && reads_its_kind(settings::VSYNC) &&
              reads_its_kind(settings::MAX_FPS) && reads_its_kind(settings::SHOW_FPS) &&
              reads_its_kind(settings::SCREEN_SHAKE) && reads_its_kind(settings::DAMAGE_NUMBERS) &&
              reads_its_kind(settings::SHOW_TIPS) && reads_its_kind(settings::AIM_MODE) &&
              reads_its_kind(settings::JOYSTICK_SIDE) && reads_its_kind(settings::JOYSTICK_SIZE) &&
              reads_its_kind(settings::HAPTICS) && reads_its_kind(settings::PAUSE_UNFOCUSED) &&
              reads_its_kind(settings::KEYS) && reads_its_kind(settings::PADS) &&
              reads_its_kind(settings::AFFORDABLE_OFFERS) && reads_its_kind(settings::REDUCE_FLASHING) &&
              reads_its_kind(settings::UI_SCALE) && reads_its_kind(settings::COLORBLIND) &&
              reads_its_kind(settings::DEBUG_RECORD),
              "a setting constant reads a type its default does not have");

// Built from the table itself, so setting_keys() and reset_all() cover new rows without further
// edits. The debug record is included.
constexpr std::array<SettingId, settings::COUNT> ALL_SETTINGS = [] {
  std::array<SettingId, settings::COUNT> out{};
  for (size_t i = 0; i < settings::COUNT; ++i) out[i] = DEFAULTS[i].id;
  return out;
}();

namespace tab_lists {
using namespace settings;
// Each constant is cut down to its SettingId base here. Setting<T> adds no data, so nothing is
// lost, and settings of different types can share one array.
constexpr SettingId TAB_AUDIO[] = {MASTER_VOLUME, MUSIC_VOLUME, SFX_VOLUME, MUTE, MUTE_UNFOCUSED, NOW_PLAYING};
constexpr SettingId TAB_DISPLAY[] = {LANGUAGE, ORIENTATION,  WINDOW_MODE,    VSYNC,    MAX_FPS,
                                     SHOW_FPS, SCREEN_SHAKE, DAMAGE_NUMBERS, SHOW_TIPS};
constexpr SettingId TAB_CONTROLS[] = {AIM_MODE, JOYSTICK_SIDE, JOYSTICK_SIZE, HAPTICS, PAUSE_UNFOCUSED, KEYS, PADS};
constexpr SettingId TAB_GAMEPLAY[] = {AFFORDABLE_OFFERS};
constexpr SettingId TAB_ACCESSIBILITY[] = {REDUCE_FLASHING, UI_SCALE, COLORBLIND};
constexpr SettingId TAB_DEBUG[] = {DEBUG_RECORD};
}  // namespace tab_lists

// The key lists are views of the tab_lists arrays, which have static storage, so what
// settings_tabs() and tab_keys() hand out stays valid for the whole run.
constexpr SettingsTab TABS[] = {
    {"audio", tab_lists::TAB_AUDIO},
    {"display", tab_lists::TAB_DISPLAY},
    {"controls", tab_lists::TAB_CONTROLS},
    {"gameplay", tab_lists::TAB_GAMEPLAY},
    {"accessibility", tab_lists::TAB_ACCESSIBILITY},
    {"debug", tab_lists::TAB_DEBUG},
};

// The assert is compiled out under NDEBUG, so the index must be valid before the call.
// setting_name() tests the range first, which lets it answer "?" for an index of 27 or more.
const DefaultEntry& entry(SettingId id) {
  assert(id.index < settings::COUNT && "a SettingId comes from the constants of setting_keys.h");
  return DEFAULTS[id.index];
}

// Saturates instead of wrapping, for the 64-bit integers that the config file yields. load() uses
// it for binding codes as well as for number settings.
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
  // The default passed here matters only for a value that is no number, which fits() and the
  // checks in load() have already ruled out.
  double x = value.as_real(double(d.i));
  std::string key(d.key);
  // This test has to come before the range test: NaN compares false both ways and would pass as in
  // range, and an infinity would be clamped instead of replaced by the default.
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
  // Number rows take integers and reals alike; other rows need their exact kind. No row has the
  // kind Nil, so a nil value is refused rather than acting as a reset.
  if (d.kind == ValueKind::Int) return value.is_number();
  return value.kind() == d.kind;
}

// Nil, List and Debug values have no form in the file and give nullopt, for which save() writes no
// entry.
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

std::span<const SettingId> tab_keys(std::string_view tab) {
  for (const SettingsTab& t : TABS)
    if (t.name == tab) return t.keys;
  return {};
}

std::span<const SettingId> setting_keys() { return ALL_SETTINGS; }

std::string_view setting_name(SettingId id) { return id.index < settings::COUNT ? entry(id).key : "?"; }

std::optional<SettingId> find_setting(std::string_view name) {
  for (const DefaultEntry& d : DEFAULTS)
    if (d.key == name) return d.id;
  return std::nullopt;
}

// Members are initialized in the order the class declares them, not in the order of this list.
// host_ reads own_host_, actions_ reads own_actions_, and device_ reads both host_ and actions_,
// so the declarations must keep that order. A host or action map from the caller is used but not
// owned; without one, Settings creates its own.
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
  // The buses must exist before apply_all() below, because apply_volumes() skips a bus it can't
  // find.
  if (buses_) {
    if (buses_->bus_index("Music") < 0) buses_->add_bus("Music", "Master");
    if (buses_->bus_index("SFX") < 0) buses_->add_bus("SFX", "Master");
  }
  // Settings starts first: temporary files a killed write left behind go
  // before any store reads or writes.
  if (!data_dir_.empty()) files::remove_stale_temp_files(data_dir_);
  // Has to run before load(), so that a settings file it brings in would be read on this same
  // start.
  if (desc.carry_over && !data_dir_.empty()) carry_over_old_saves(data_dir_);
  // load() merges into these values. A binding record takes from the file only the actions it
  // already holds, so an empty record here would ignore every stored binding.
  for (const DefaultEntry& d : DEFAULTS) values_[d.id.index] = default_of(d.id);
  load();
  // Runs even when load() returned early, so a first start still pushes the defaults to the host,
  // the buses and the input map.
  apply_all();
  device_.check_window();
}

Settings::~Settings() = default;

// An empty path means the settings live in memory only: load() and save() return at once.
std::string Settings::path() const {
  return data_dir_.empty() ? std::string() : (files::Path(data_dir_) / SETTINGS_PATH).string();
}

// Only "manual" is tested, so an unknown text, even "Manual", reads as Auto. The stored text
// itself is left alone, and save() writes it back as it was.
AimMode Settings::v(Setting<AimMode> s) const {
  return values_[s.index].as_text() == "manual" ? AimMode::Manual : AimMode::Auto;
}

StickSide Settings::v(Setting<StickSide> s) const {
  return values_[s.index].as_text() == "right" ? StickSide::Right : StickSide::Left;
}

WindowMode Settings::v(Setting<WindowMode> s) const {
  const std::string& mode = values_[s.index].as_text();
  if (mode == "fullscreen") return WindowMode::Fullscreen;
  if (mode == "borderless") return WindowMode::Borderless;
  return WindowMode::Windowed;
}

// The special cases go ahead of the switch. Orientation depends on the mobile flag, so the text in
// its table row is not used here. The binding records have no field in the table; without their
// two lines the switch would return nil and load() would have no actions to merge into.
SettingValue Settings::default_of(SettingId id) const {
  const DefaultEntry& d = entry(id);
  if (id == settings::ORIENTATION) return SettingValue(flags_.is_mobile ? "portrait" : "landscape");
  if (id == settings::KEYS) return SettingValue(default_key_bindings());
  if (id == settings::PADS) return SettingValue(default_pad_bindings());
  switch (d.kind) {
    case ValueKind::Bool: return SettingValue(d.b);
    case ValueKind::Int: return SettingValue(d.i);
    case ValueKind::Text: return SettingValue(std::string(d.text));
    case ValueKind::Debug: return SettingValue(DebugRecord{});
    default: return {};
  }
}

// A stored value replaces the default only when its type fits, so one bad entry costs just that
// setting. Nothing is applied or announced here; the constructor calls apply_all() afterwards.
void Settings::load() {
  std::string file = path();
  if (file.empty()) return;
  files::ReadError error = files::ReadError::None;
  std::optional<std::string> text = files::read_text(file, SETTINGS_FILE_LIMIT, &error);
  if (!text) {
    // No file is the normal state of a first start, so it needs neither a log line nor the flag.
    // Other read errors set unreadable_on_disk_, which makes the next save() move the file aside
    // before it writes.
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
  for (const std::string& key : cfg.keys(SECTION))
    if (!find_setting(key))
      log_warning("Settings: %s holds '%s', which is no setting; it is dropped at the next save.", file.c_str(),
                  key.c_str());
  for (const DefaultEntry& d : DEFAULTS) {
    if (d.kind == ValueKind::Debug) continue;  // developer starts never survive a restart
    std::optional<ConfigValue> stored = cfg.get_value(SECTION, d.key);
    if (!stored) continue;
    SettingValue* current = &values_[d.id.index];
    bool fits_kind = true;
    switch (d.kind) {
      case ValueKind::Record: {
        // The assignment inside the test keeps the verdict for the warning after the switch, and
        // the break leaves the default bindings untouched.
        if (!(fits_kind = stored->is_record())) break;
        IntDict merged = current->as_record();
        // Only the actions we know, each one separately: a file from another
        // version may lack some or hold others.
        for (auto& [action, code] : merged.entries)
          if (std::optional<int64_t> got = stored->record_get(action)) code = clamp_to_int(*got);
        *current = SettingValue(std::move(merged));
        break;
      }
      case ValueKind::Int:
        // An integer is narrowed twice, first to int and then to the row's range: a max_fps of
        // 5000000000 becomes 2147483647 and then 1000. A real skips the first step, so a
        // master_volume of 55.5 stays 55.5.
        if (stored->is_int()) *current = within_range(d, SettingValue(clamp_to_int(stored->as_int())), "stored");
        else if (stored->is_real()) *current = within_range(d, SettingValue(stored->as_real()), "stored");
        else fits_kind = false;
        break;
      case ValueKind::Bool:
        if ((fits_kind = stored->is_bool())) *current = SettingValue(stored->as_bool());
        break;
      case ValueKind::Text:
        // Any text is accepted here, even one that no enum knows; the enum readers settle that on
        // each read.
        if ((fits_kind = stored->is_text())) *current = SettingValue(stored->as_text());
        break;
      default: break;
    }
    if (!fits_kind)
      log_warning("Settings: stored %.*s holds a value of the wrong type; using the default.", int(d.key.size()),
                  d.key.data());
  }
}

// Rewrites the whole file from memory. `cfg` starts empty and is not merged with what is on disk,
// so keys that load() did not recognize drop out.
void Settings::save() {
  std::string file = path();
  if (file.empty()) return;
  if (unreadable_on_disk_) {
    // The player's file is moved aside, never overwritten.
    std::optional<files::Path> aside = files::keep_aside(file, local_file_stamp());
    // No new path while the file still exists means the move failed. The flag then stays set, so a
    // later save tries again. If the file has vanished there is nothing to keep, and the write
    // goes ahead.
    if (!aside && files::exists(file)) {
      log_warning("Settings: could not keep the unreadable %s aside; not overwriting it.", file.c_str());
      return;
    }
    if (aside) log_line("Settings: kept the unreadable settings as %s.", aside->c_str());
    unreadable_on_disk_ = false;
  }
  ConfigFile cfg;
  for (const DefaultEntry& d : DEFAULTS) {
    if (d.kind == ValueKind::Debug) continue;
    if (std::optional<ConfigValue> c = to_config(values_[d.id.index])) cfg.set_value(SECTION, d.key, std::move(*c));
  }
  // A failed write keeps the new values in memory; the next change tries again.
  if (files::make_dirs(data_dir_)) cfg.save(file);
}

// The value must be stored before apply(), which reads it back from values_, and listeners come
// last. A refused value changes nothing and emits nothing. The old value is not compared, so
// setting the same value again still applies, saves and emits. A save that fails doesn't hold back
// the signal.
void Settings::set_value(SettingId id, SettingValue value) {
  const DefaultEntry& d = entry(id);
  if (!fits(d, value)) {
    log_warning("Settings: a value of the wrong type for '%.*s' was refused", int(d.key.size()), d.key.data());
    return;
  }
  values_[id.index] = d.kind == ValueKind::Int ? within_range(d, value, "new") : std::move(value);
  apply(id);
  save();
  changed.emit(id);
}

// Two passes, so that resetting many settings writes the file once and listeners run only when the
// whole group holds its defaults. With one set_value() per key, a listener told about KEYS could
// still read the old PADS.
void Settings::reset_keys(std::span<const SettingId> keys) {
  for (SettingId id : keys) {
    values_[id.index] = default_of(id);
    apply(id);
  }
  save();
  for (SettingId id : keys) changed.emit(id);
}

// This includes the debug record, which goes back to disabled.
void Settings::reset_all() { reset_keys(ALL_SETTINGS); }

void Settings::apply_all() {
  for (const DefaultEntry& d : DEFAULTS) apply(d.id);
}

// Returns a copy of one field, wrapped in the matching kind. An unknown key gives nil, which
// differs from any real field's value.
SettingValue Settings::dbg(std::string_view key) const {
  const DebugRecord& r = v(settings::DEBUG_RECORD);
  if (key == "enabled") return r.enabled;
  if (key == "start_wave") return r.start_wave;
  if (key == "level") return r.level;
  if (key == "weapons") return r.weapons;
  if (key == "items") return r.items;
  if (key == "memories") return r.memories;
  if (key == "invincible") return r.invincible;
  return {};
}

// Edits a copy and hands the whole record to set_value(), so a wrong key or type leaves the stored
// record as it was, and listeners are told of DEBUG_RECORD, not of the single field. Number fields
// accept reals and truncate them: a start_wave of 3.7 is stored as 3.
void Settings::set_dbg(std::string_view key, SettingValue value) {
  DebugRecord r = v(settings::DEBUG_RECORD);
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
  set_value(settings::DEBUG_RECORD, SettingValue(std::move(r)));
}

// The developer flag is checked as well, so an enabled record alone does not switch debugging on.
bool Settings::debug_on() const { return flags_.is_developer && v(settings::DEBUG_RECORD).enabled; }

bool Settings::desktop_window() const {
  return host_->has_display() && host_->has_window() && !flags_.is_mobile && !flags_.is_web;
}

// Pushes one setting from values_ to whatever keeps its own state for it. Settings without a
// branch need no push because they are read when needed, as rumble() reads HAPTICS on each call.
void Settings::apply(SettingId id) {
  using namespace settings;
  // A change to one volume sends all three again, so the branch needs no mapping from setting to
  // bus.
  if (id == MASTER_VOLUME || id == MUSIC_VOLUME || id == SFX_VOLUME) {
    apply_volumes();
  } else if (id == MUTE || id == MUTE_UNFOCUSED) {
    apply_mute();
  } else if (id == WINDOW_MODE) {
    // On mobile, on the web or without a window the choice is still stored and saved; it just
    // doesn't reach the host.
    if (!desktop_window()) return;
    WindowMode mode = v(WINDOW_MODE);
    // Only leave fullscreen when in it, so a window keeps its size and place.
    if (mode != WindowMode::Windowed || host_->window_mode() != WindowMode::Windowed) host_->set_window_mode(mode);
  } else if (id == ORIENTATION) {
    device_.apply_orientation(v(ORIENTATION));
  } else if (id == VSYNC) {
    if (desktop_window()) host_->set_vsync(v(VSYNC));
  } else if (id == MAX_FPS) {
    if (host_->has_display()) host_->set_max_fps(std::max(v(MAX_FPS), 0));
  } else if (id == SHOW_FPS) {
    show_fps_changed.emit(v(SHOW_FPS));
  } else if (id == LANGUAGE) {
    host_->set_locale(v(LANGUAGE));
  } else if (id == KEYS || id == PADS) {
    apply_input_map();
  }
}

void Settings::apply_volumes() {
  if (!buses_) return;
  constexpr std::pair<std::string_view, Setting<double>> routes[] = {
      {"Master", settings::MASTER_VOLUME}, {"Music", settings::MUSIC_VOLUME}, {"SFX", settings::SFX_VOLUME}};
  for (const auto& [bus, volume] : routes) {
    int index = buses_->bus_index(bus);
    if (index < 0) continue;
    // The percentage becomes a linear factor before the conversion to decibels: 100 is passed as
    // 1.0, 80 as 0.8 and 55.5 as 0.555.
    buses_->set_volume_db(index, linear_to_db(float(v(volume) / 100.0)));
  }
}

void Settings::apply_mute() {
  if (!buses_) return;
  // MUTE wins regardless of focus. With MUTE off and MUTE_UNFOCUSED on, losing focus mutes the
  // master bus and regaining it unmutes, without changing either stored setting.
  bool mute = v(settings::MUTE) || (v(settings::MUTE_UNFOCUSED) && !focused_);
  buses_->set_mute(buses_->bus_index("Master"), mute);
}

// Both binding records go in together, whichever of them changed. The umbra:: prefix is needed
// because this member hides the free function of the same name.
void Settings::apply_input_map() {
  game_actions_ = umbra::apply_input_map(*actions_, v(settings::KEYS), v(settings::PADS), menu_keys_);
}

// Held actions are released before listeners hear of the lost focus. focused_ must be updated
// before apply_mute(), which reads it.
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

// A handheld gets only the duration; `weak` and `strong` matter only for pads.
void Settings::rumble(float weak, float strong, int ms) {
  if (!v(settings::HAPTICS) || !host_->has_display()) return;
  if (flags_.is_mobile) host_->vibrate_handheld(ms);
  else host_->rumble_pads(weak, strong, ms);
}

// The version becomes the link's fragment, so "1.2" ends the address with "#v1.2". An empty
// version links to the page itself.
std::string Settings::version_history_url() const {
  std::string url = site_ + std::string(HISTORY_PATH);
  if (!version_.empty()) url += "#v" + version_;
  return url;
}

void Settings::open_version_history() { host_->open_url(version_history_url()); }

// --- bindings and prompts ----------------------------------------------------

void Settings::rebind(Setting<IntDict> bindings, std::string_view action, int code) {
  // Only the two binding records and actions known to find_action() may be changed. The result of
  // swap_binding() replaces the whole record through set_value(), so a rebind is applied, saved
  // and announced like any other change.
  if ((bindings != settings::KEYS && bindings != settings::PADS) || !find_action(action)) {
    std::string_view kind = setting_name(bindings);
    log_warning("Settings: can't rebind '%.*s' in '%.*s'", int(action.size()), action.data(), int(kind.size()),
                kind.data());
    return;
  }
  set_value(bindings, SettingValue(swap_binding(v(bindings), action, code)));
}

// umbra::key_name() is asked only with a display and off the web; otherwise the name comes from
// physical_key_name(). Both results are shortened, so "Escape" reads "Esc" either way.
std::string Settings::key_code_name(int32_t code) const {
  bool layout = !flags_.is_web && host_->has_display();
  return shorten_key_name(layout ? umbra::key_name(code) : physical_key_name(code));
}

// An action known to find_action() is named from the stored bindings. Any other is looked up in
// the action map, where the first key event counts: its physical key if that is not 0, else its
// logical one. "?" means it has no key event.
std::string Settings::key_name(std::string_view action) const {
  if (find_action(action)) return key_code_name(v(settings::KEYS).get(action, 0));
  for (const ActionEvent& e : actions_->events(action))
    if (e.kind == ActionEvent::Kind::Key) return key_code_name(e.physical_key ? e.physical_key : e.logical_key);
  return "?";
}

// Follows the same two sources as key_name(), but a missing binding falls back to -1 here, not to
// 0.
std::string Settings::pad_name(std::string_view action) const {
  if (find_action(action)) return pad_button_name(v(settings::PADS).get(action, -1));
  for (const ActionEvent& e : actions_->events(action))
    if (e.kind == ActionEvent::Kind::PadButton) return pad_button_name(e.button);
  return "?";
}

std::string Settings::pad_button_name(int32_t index) const { return umbra::pad_button_name(index); }

// The callback captures `this`, so a context must not outlive these settings. using_pad() is read
// while the context is built, so a kept one would not follow a later switch between keyboard and
// pad.
PromptContext Settings::prompt_context() const {
  return PromptContext{actions_, device_.using_pad(), [this](int32_t code) { return key_code_name(code); }};
}

// The caller picks keyboard or pad here, whichever device is in use.
std::vector<std::string> Settings::bound_names(std::string_view action, bool pad) const {
  return umbra::bound_names(*actions_, action, pad, [this](int32_t code) { return key_code_name(code); });
}

// Each of these wrappers builds a fresh context per call, so its text follows the device in use at
// that moment.
std::string Settings::prompt(std::string_view action) const { return umbra::prompt(prompt_context(), action); }
std::string Settings::prompt_all(std::string_view action) const {
  return umbra::prompt_all(prompt_context(), action);
}
std::string Settings::move_prompt() const { return umbra::move_prompt(prompt_context()); }
std::string Settings::nav_prompt(bool with_back) const { return umbra::nav_prompt(prompt_context(), with_back); }
std::string Settings::tabs_prompt() const { return umbra::tabs_prompt(prompt_context()); }

}  // namespace umbra
