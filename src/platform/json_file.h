// JSON files over nlohmann's ordered_json, which keeps keys in the order they
// were inserted or read, so files written by the game read back (and diff) in
// a stable order.
//
// No exception leaves this module: reading a missing file answers nullopt
// silently, an unreadable or damaged one answers nullopt with one log line
// naming the file; writes go through files::atomic_write. The typed getters
// check types and fall back to the given default instead of throwing.
// Any thread; values are plain data owned by the caller.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace umbra {

using ordered_json = nlohmann::ordered_json;

struct JsonStyle {
  enum Layout : uint8_t { Compact, Indented };
  Layout layout = Indented;
  char indent_char = '\t';  // '\t' or ' '
  int indent_width = 1;     // characters per level

  static JsonStyle compact() { return {Compact, ' ', 0}; }
  static JsonStyle tabs() { return {Indented, '\t', 1}; }
  static JsonStyle spaces(int width) { return {Indented, ' ', width}; }
};

// Documents nested deeper than this (arrays and objects inside each other)
// are refused before they are parsed: parsing, copying and writing a value all
// recurse, and 100,000 nested brackets in a damaged file must not overflow the
// stack. The game's own files stay below ten levels.
inline constexpr int JSON_MAX_DEPTH = 64;
// The largest JSON file read_json_file takes unless told otherwise.
inline constexpr uint64_t JSON_FILE_LIMIT = uint64_t(16) << 20;

// Why a JSON text or file gave no value.
enum class JsonError : uint8_t { None, Missing, Unreadable, Syntax, TooDeep };

// Whether no array or object in `text` lies deeper than `max_depth`; brackets
// inside strings do not count. One pass, no recursion; says nothing about
// whether the rest of the text is valid JSON.
bool json_depth_within(std::string_view text, int max_depth = JSON_MAX_DEPTH);

// Text forms. parse_json logs nothing and refuses texts nested deeper than
// JSON_MAX_DEPTH (`error`, when given, says TooDeep or Syntax); dump_json
// replaces invalid UTF-8 rather than failing.
std::optional<ordered_json> parse_json(std::string_view text, JsonError* error = nullptr);
std::string dump_json(const ordered_json& value, const JsonStyle& style = {});

// A JSON file read without logging, for stores that word their own line.
struct JsonFileRead {
  std::optional<ordered_json> value;
  JsonError error = JsonError::None;
  files::ReadError read_error = files::ReadError::None;  // when error is Unreadable
  // A few words for a log line: "permission denied", "larger than the 4 MB
  // limit", "not valid JSON", "nested deeper than 64 levels".
  std::string why() const;
  uint64_t max_bytes = 0;
};
// At most `max_bytes` are read; a larger file is refused unread.
JsonFileRead load_json_file(const files::Path& path, uint64_t max_bytes = JSON_FILE_LIMIT);

// The same with one log line naming the file and the reason when a file that
// exists gives nothing.
std::optional<ordered_json> read_json_file(const files::Path& path, uint64_t max_bytes = JSON_FILE_LIMIT);
// Indented with tabs by default; a trailing newline ends the file.
bool write_json_file(const files::Path& path, const ordered_json& value, const JsonStyle& style = {});

// The member `key` of `obj`, or nullptr when `obj` is not an object or lacks it.
const ordered_json* json_find(const ordered_json& obj, std::string_view key);

// Reads one value of type T, or `fallback` when it has another type. Numbers:
// an integer is accepted where a real is expected, a real with an integral
// value (3.0) where an integer is, range is checked; booleans and texts never
// count as numbers.
template <class T>
T json_as(const ordered_json& v, T fallback) {
  if constexpr (std::is_same_v<T, bool>) {
    return v.is_boolean() ? v.get<bool>() : fallback;
  } else if constexpr (std::is_integral_v<T>) {
    if (v.is_number_integer()) {
      if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        return u <= uint64_t(std::numeric_limits<T>::max()) ? T(u) : fallback;
      }
      auto i = v.get<int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        return (i >= 0 && uint64_t(i) <= uint64_t(std::numeric_limits<T>::max())) ? T(i) : fallback;
      } else {
        return (i >= int64_t(std::numeric_limits<T>::min()) && i <= int64_t(std::numeric_limits<T>::max()))
                   ? T(i)
                   : fallback;
      }
    }
    if (v.is_number_float()) {
      double d = v.get<double>();
      if (!std::isfinite(d) || d != std::trunc(d)) return fallback;
      // The top is 2^bits exactly as a double: max itself may round up to it.
      constexpr double top = 2.0 * double(std::numeric_limits<T>::max() / 2 + 1);
      if (d < double(std::numeric_limits<T>::min()) || d >= top) return fallback;
      return T(d);
    }
    return fallback;
  } else if constexpr (std::is_floating_point_v<T>) {
    // A number too large for T (1e300 as a float) is no value of T.
    if (!v.is_number()) return fallback;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<T>::max())) return fallback;
    return T(d);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.is_string() ? v.get<std::string>() : fallback;
  } else {
    static_assert(std::is_same_v<T, ordered_json>, "json_as: bool, integer, real, std::string or ordered_json");
    return v;
  }
}

template <class T>
T json_get(const ordered_json& obj, std::string_view key, T fallback) {
  const ordered_json* v = json_find(obj, key);
  return v ? json_as<T>(*v, std::move(fallback)) : fallback;
}

// Text literals read as std::string.
inline std::string json_get(const ordered_json& obj, std::string_view key, const char* fallback) {
  return json_get<std::string>(obj, key, std::string(fallback));
}

// Member `key` when it is an object (json_object) or an array (json_array); a
// shared empty one otherwise,
// so chains like json_object(json_object(p, "records"), "totals") never throw.
const ordered_json& json_object(const ordered_json& obj, std::string_view key);
const ordered_json& json_array(const ordered_json& obj, std::string_view key);

}  // namespace umbra
