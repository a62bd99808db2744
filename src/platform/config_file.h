// An INI-style config file: "[section]" lines and "key=value" entries, where
// each value keeps one of five types and reads back exactly as written:
//
//   [settings]
//   mute=false                          boolean
//   max_fps=0                           integer (64-bit)
//   music_volume=55.5                   real (always a '.' or exponent; shortest
//                                       text that reads back the same double)
//   language="en"                       text, quoted, JSON-style escapes
//   keys={"move_up": 87, "recall": 81}  record of integers, key order kept
//
// Sections and keys keep insertion order. Blank lines and lines starting with
// ';' or '#' are comments. A damaged line is skipped with one log line (after
// the first few, one summary line counts the rest) and the rest of the file
// still reads; nothing here throws. Text is stored as UTF-8;
// bytes that are not valid UTF-8 are written as U+FFFD. save() rewrites the whole
// file through files::atomic_write. A ConfigFile is plain data: one thread at
// a time.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/json_file.h"

namespace umbra {

// Action-to-code records such as key bindings, in insertion order.
using IntRecord = std::vector<std::pair<std::string, int64_t>>;

class ConfigValue {
 public:
  enum class Type : uint8_t { Bool, Int, Real, Text, Record };

  ConfigValue() : v_(false) {}
  ConfigValue(bool b) : v_(b) {}
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  ConfigValue(I i) : v_(int64_t(i)) {}
  ConfigValue(double d) : v_(d) {}
  ConfigValue(float f) : v_(double(f)) {}
  ConfigValue(const char* s) : v_(std::string(s)) {}
  ConfigValue(std::string s) : v_(std::move(s)) {}
  ConfigValue(std::string_view s) : v_(std::string(s)) {}
  ConfigValue(IntRecord r) : v_(std::move(r)) {}

  Type type() const { return Type(v_.index()); }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_int() const { return type() == Type::Int; }
  bool is_real() const { return type() == Type::Real; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_text() const { return type() == Type::Text; }
  bool is_record() const { return type() == Type::Record; }

  // Each answers `fallback` for another type, except that as_real also takes
  // an integer.
  bool as_bool(bool fallback = false) const { return is_bool() ? std::get<bool>(v_) : fallback; }
  int64_t as_int(int64_t fallback = 0) const { return is_int() ? std::get<int64_t>(v_) : fallback; }
  double as_real(double fallback = 0.0) const {
    return is_real() ? std::get<double>(v_) : is_int() ? double(std::get<int64_t>(v_)) : fallback;
  }
  const std::string& as_text() const;           // empty for another type
  const IntRecord& as_record() const;           // empty for another type
  std::optional<int64_t> record_get(std::string_view key) const;

  // Equality is by type and value: 1 and 1.0 differ. Reals compare bitwise so
  // NaN equals NaN and -0.0 differs from 0.0, which is what a round trip keeps.
  bool operator==(const ConfigValue& other) const;

  // The text after '=' in the file, and back. from_text answers nullopt for
  // text that is none of the five forms.
  std::string to_text() const;
  static std::optional<ConfigValue> from_text(std::string_view text);

  // Bridges for stores that keep their values as JSON. A JSON object becomes a
  // record only when every member is an integer (an integral real such as 81.0
  // counts); arrays, null and other objects have no config form (nullopt).
  // The same rule reads records in the file.
  ordered_json to_json() const;
  static std::optional<ConfigValue> from_json(const ordered_json& value);

 private:
  std::variant<bool, int64_t, double, std::string, IntRecord> v_;
};

// The largest file ConfigFile::load takes unless told otherwise.
inline constexpr uint64_t CONFIG_FILE_LIMIT = uint64_t(1) << 20;
// Damaged lines logged one by one before the rest are only counted.
inline constexpr int CONFIG_DAMAGED_LINES_LOGGED = 10;

class ConfigFile {
 public:
  // Replaces the contents with the file's. Missing: false, silently.
  // Unreadable or larger than `max_bytes`: false plus a log line saying why.
  // Damaged lines are skipped one by one.
  bool load(const files::Path& path, uint64_t max_bytes = CONFIG_FILE_LIMIT);
  // The same for text already in memory; `source` names it in log lines.
  void parse(std::string_view text, std::string_view source = "config");
  bool save(const files::Path& path) const;
  std::string to_string() const;

  // Section and key names are one line, without surrounding spaces, and a key
  // holds no '='; other names are refused (false, one log line).
  bool set_value(std::string_view section, std::string_view key, ConfigValue value);
  std::optional<ConfigValue> get_value(std::string_view section, std::string_view key) const;
  ConfigValue get_value(std::string_view section, std::string_view key, ConfigValue fallback) const;
  bool has_section(std::string_view section) const;
  bool has_section_key(std::string_view section, std::string_view key) const;
  void erase_section_key(std::string_view section, std::string_view key);
  void erase_section(std::string_view section);
  void clear() { sections_.clear(); }

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

 private:
  struct Entry {
    std::string key;
    ConfigValue value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* find_section(std::string_view name);
  const Section* find_section(std::string_view name) const;

  std::vector<Section> sections_;
};

}  // namespace umbra
