// The typed value of one setting: nothing, a boolean, an integer, a real, a
// text, a record from names to integers (key and button bindings, item
// counts), a list of texts, or the developer-start record. Values are plain
// data with value semantics: copying one copies records deeply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace umbra {

// Names to integers, in insertion order.
struct IntDict {
  std::vector<std::pair<std::string, int>> entries;

  IntDict() = default;
  IntDict(std::initializer_list<std::pair<std::string, int>> init) : entries(init) {}

  bool has(std::string_view key) const;
  int get(std::string_view key, int fallback = 0) const;
  // Replaces the value in place, or appends the key.
  void set(std::string_view key, int value);
  void erase(std::string_view key);
  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  bool operator==(const IntDict&) const = default;
};

using TextList = std::vector<std::string>;

// The developer start of a run; lives in memory only.
struct DebugRecord {
  bool enabled = false;
  int start_wave = 1;
  int level = -1;       // -1 keeps the run-setup choice
  TextList weapons;     // up to six ids, "" for an empty slot
  IntDict items;      // item key to count
  int memories = 0;
  bool invincible = false;
  bool operator==(const DebugRecord&) const = default;
};

enum class ValueKind : uint8_t { Nil, Bool, Int, Real, Text, Record, List, Debug };

class SettingValue {
 public:
  SettingValue() = default;
  SettingValue(bool b) : v_(b) {}
  SettingValue(int i) : v_(i) {}
  SettingValue(double r) : v_(r) {}
  SettingValue(const char* s) : v_(std::string(s)) {}
  SettingValue(std::string s) : v_(std::move(s)) {}
  SettingValue(IntDict r) : v_(std::move(r)) {}
  SettingValue(TextList l) : v_(std::move(l)) {}
  SettingValue(DebugRecord d) : v_(std::move(d)) {}

  ValueKind kind() const { return ValueKind(v_.index()); }
  bool is_nil() const { return kind() == ValueKind::Nil; }
  bool is_number() const { return kind() == ValueKind::Int || kind() == ValueKind::Real; }

  // Readers answer the fallback for a value of another kind, except that
  // numbers read as either kind (reals truncate toward zero).
  bool as_bool(bool fallback = false) const;
  int as_int(int fallback = 0) const;
  double as_real(double fallback = 0.0) const;
  const std::string& as_text() const;  // "" for another kind
  const IntDict& as_record() const;  // empty for another kind
  const TextList& as_list() const;
  const DebugRecord& as_debug() const;

  bool operator==(const SettingValue&) const = default;

 private:
  std::variant<std::monostate, bool, int, double, std::string, IntDict, TextList, DebugRecord> v_;
};

}  // namespace umbra
