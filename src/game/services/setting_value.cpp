/*
 * Implements lookups in a small name-to-integer list and the typed reads of a setting's variant.
 * Lookups scan from the front, so with duplicate keys the first entry answers. Readers that return
 * a reference point into the value itself on a match, so that reference lasts only until the value
 * changes or goes away; on a mismatch they return a static empty object.
 */
#include "game/services/setting_value.h"

#include <algorithm>

namespace umbra {

bool IntDict::has(std::string_view key) const {
  return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
}

int IntDict::get(std::string_view key, int fallback) const {
  for (const auto& e : entries)
    if (e.first == key) return e.second;
  return fallback;
}

void IntDict::set(std::string_view key, int value) {
  for (auto& e : entries)
    if (e.first == key) {
      e.second = value;
      return;
    }
  entries.emplace_back(std::string(key), value);
}

void IntDict::erase(std::string_view key) {
  std::erase_if(entries, [&](const auto& e) { return e.first == key; });
}

bool SettingValue::as_bool(bool fallback) const {
  const bool* b = std::get_if<bool>(&v_);
  return b ? *b : fallback;
}

int SettingValue::as_int(int fallback) const {
  if (const int* i = std::get_if<int>(&v_)) return *i;
  if (const double* r = std::get_if<double>(&v_)) {
    // Out-of-range reals would be undefined to convert.
    if (!(*r > -2147483648.0 && *r < 2147483648.0)) return fallback;
    return int(*r);
  }
  return fallback;
}

double SettingValue::as_real(double fallback) const {
  if (const double* r = std::get_if<double>(&v_)) return *r;
  if (const int* i = std::get_if<int>(&v_)) return double(*i);
  return fallback;
}

const std::string& SettingValue::as_text() const {
  static const std::string none;
  const std::string* s = std::get_if<std::string>(&v_);
  return s ? *s : none;
}

const IntDict& SettingValue::as_record() const {
  static const IntDict none;
  const IntDict* r = std::get_if<IntDict>(&v_);
  return r ? *r : none;
}

const TextList& SettingValue::as_list() const {
  static const TextList none;
  const TextList* l = std::get_if<TextList>(&v_);
  return l ? *l : none;
}

const DebugRecord& SettingValue::as_debug() const {
  static const DebugRecord none;
  const DebugRecord* d = std::get_if<DebugRecord>(&v_);
  return d ? *d : none;
}

}  // namespace umbra
