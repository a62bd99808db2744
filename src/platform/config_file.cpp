/*
 * Reads and writes sectioned key=value text with typed values: bool, 64-bit integer, real, quoted
 * text or a record of integers. parse() splits the lines and gives each value to
 * ConfigValue::from_text(), skipping damaged lines so that the rest still loads; to_string()
 * writes everything back through to_text(). These two conversions must agree, or a saved file
 * would load with other values or types. Sections and entries keep the order in which they were
 * first seen, and lookups walk them one by one.
 */
#include "platform/config_file.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace umbra {
namespace {

// Carriage returns count as blanks, so lines ending in CRLF parse like those ending in LF. The
// result points into the caller's text.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

uint64_t bits_of(double d) {
  uint64_t bits = 0;
  // Copying the bytes reads the bit pattern without breaking the aliasing rules.
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// The shortest text that reads back as the same real.
std::string real_text(double d) {
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library has no floating-point to_chars.
  char buf[40];
  // Precision grows until the text reads back as the same number: 0.1 stops at 1 digit, and 17
  // digits are enough for any finite double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  return buf;
#else
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, ec == std::errc() ? end : buf);
#endif
}

// The whole of `text` as a real, in from_chars's plain form (no sign '+', no spaces).
bool parse_real(std::string_view text, double& out) {
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library has no floating-point from_chars.
  if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  // strtod needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
#else
  // from_chars ignores the locale and tells where it stopped, so leftovers such as the x in 1.5x
  // fail the whole value, as does a number out of range.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
#endif
}

bool is_all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string quote(std::string_view text) {
  // JSON escaping covers quotes and line breaks, which keeps a text value on the single line that
  // parse() expects.
  return dump_json(ordered_json(std::string(text)), JsonStyle::compact());
}

bool valid_name(std::string_view name, bool is_key) {
  // parse() trims names, so one with blanks at either end would come back changed.
  if (name.empty() || trim(name).size() != name.size()) return false;
  // A line break would split the entry in two, and an '=' would end the key early: the key a=b
  // would read back as a.
  for (char c : name) {
    if (c == '\n' || c == '\r') return false;
    if (is_key && c == '=') return false;
    if (!is_key && c == ']') return false;
  }
  // A key that looks like a comment or a section header would not read back.
  if (is_key && (name.front() == ';' || name.front() == '#' || name.front() == '[')) return false;
  return true;
}

// A static object lets as_text() return a reference even when the value holds another type;
// empty_record() does the same for as_record().
const std::string& empty_text() {
  static const std::string value;
  return value;
}

const IntRecord& empty_record() {
  static const IntRecord value;
  return value;
}

}  // namespace

// ------------------------------------------------------------------ ConfigValue

const std::string& ConfigValue::as_text() const {
  return is_text() ? std::get<std::string>(v_) : empty_text();
}

const IntRecord& ConfigValue::as_record() const {
  return is_record() ? std::get<IntRecord>(v_) : empty_record();
}

std::optional<int64_t> ConfigValue::record_get(std::string_view key) const {
  // For a value that is no record this walks the shared empty one, so the answer is nullopt.
  for (auto& [k, v] : as_record())
    if (k == key) return v;
  return std::nullopt;
}

bool ConfigValue::operator==(const ConfigValue& other) const {
  if (type() != other.type()) return false;
  // Comparing bits makes a NaN equal to an identical NaN and tells 0.0 from -0.0; comparing the
  // doubles would do neither.
  if (is_real()) return bits_of(as_real()) == bits_of(other.as_real());
  return v_ == other.v_;
}

std::string ConfigValue::to_text() const {
  switch (type()) {
    case Type::Bool: return as_bool() ? "true" : "false";
    case Type::Int: return std::to_string(as_int());
    case Type::Real: {
      // The 'n' searched for below is found in inf and nan, which must not gain a ".0". So 3
      // becomes 3.0, while 1e+20 stays as it is.
      std::string out = real_text(as_real());
      // An integral real must still read back as a real.
      if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
      return out;
    }
    case Type::Text: return quote(as_text());
    case Type::Record: {
      // The result is a JSON object on one line, such as {"a": 1, "b": 2}, so from_text() can hand
      // it to the JSON parser.
      std::string out = "{";
      bool first = true;
      for (auto& [k, v] : as_record()) {
        if (!first) out += ", ";
        first = false;
        out += quote(k);
        out += ": ";
        out += std::to_string(v);
      }
      out += "}";
      return out;
    }
  }
  return {};
}

// The first character picks the form: a quote means text, a brace a record, digits after an
// optional minus an integer; what remains must be a real. A value that fails its form gives
// nullopt and is not tried as another type.
std::optional<ConfigValue> ConfigValue::from_text(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  if (text == "true") return ConfigValue(true);
  if (text == "false") return ConfigValue(false);
  if (text.front() == '"') {
    std::optional<ordered_json> v = parse_json(text);
    if (!v || !v->is_string()) return std::nullopt;
    return ConfigValue(v->get<std::string>());
  }
  if (text.front() == '{') {
    std::optional<ordered_json> v = parse_json(text);
    if (!v) return std::nullopt;
    // from_json() checks the members, so a single one that is not an integer rejects the whole
    // record.
    std::optional<ConfigValue> record = from_json(*v);
    if (!record || !record->is_record()) return std::nullopt;
    return record;
  }
  // The minus is dropped for the digit test only; from_chars below reads the text with its sign.
  std::string_view digits = text.front() == '-' ? text.substr(1) : text;
  if (is_all_digits(digits)) {
    // Integers never turn into reals, even when they do not fit.
    int64_t i = 0;
    // 9223372036854775808 is one more than int64_t can hold, so it ends in an error here and the
    // value is refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return ConfigValue(i);
  }
  double d = 0.0;
  if (!parse_real(text, d)) return std::nullopt;
  return ConfigValue(d);
}

ordered_json ConfigValue::to_json() const {
  switch (type()) {
    case Type::Bool: return as_bool();
    case Type::Int: return as_int();
    case Type::Real: return as_real();
    case Type::Text: return as_text();
    case Type::Record: {
      ordered_json obj = ordered_json::object();
      for (auto& [k, v] : as_record()) obj[k] = v;
      return obj;
    }
  }
  return {};
}

// Nulls, arrays and integers beyond int64_t give nullopt, and so does an object with any member
// that is not a whole number in range.
std::optional<ConfigValue> ConfigValue::from_json(const ordered_json& value) {
  auto as_int64 = [](const ordered_json& v) -> std::optional<int64_t> {
    if (v.is_number_float()) {
      // A hand-edited 81.0 is still key 81; 81.5 is no key at all.
      double d = v.get<double>();
      // The range is checked before the cast, since converting a double that int64_t cannot hold
      // is undefined. 9.2e18 lies just below the limit of about 9.22e18.
      if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18) return std::nullopt;
      return int64_t(d);
    }
    // Must come before the signed test: is_number_integer() is true for unsigned numbers too, and
    // reading a huge one as int64_t would wrap.
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u > uint64_t(INT64_MAX)) return std::nullopt;
      return int64_t(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
  };
  if (value.is_boolean()) return ConfigValue(value.get<bool>());
  if (value.is_number_integer()) {
    auto i = as_int64(value);  // integers only here: a top-level real stays a real
    if (!i) return std::nullopt;
    return ConfigValue(*i);
  }
  if (value.is_number_float()) return ConfigValue(value.get<double>());
  if (value.is_string()) return ConfigValue(value.get<std::string>());
  if (value.is_object()) {
    IntRecord record;
    for (auto it = value.begin(); it != value.end(); ++it) {
      auto i = as_int64(it.value());
      if (!i) return std::nullopt;
      // A repeated key keeps its first place and takes the last value, the same rule parse()
      // applies to entries.
      auto same = std::find_if(record.begin(), record.end(), [&](auto& e) { return e.first == it.key(); });
      if (same != record.end()) {
        same->second = *i;
      } else {
        record.emplace_back(it.key(), *i);
      }
    }
    return ConfigValue(std::move(record));
  }
  return std::nullopt;
}

// ------------------------------------------------------------------ ConfigFile

ConfigFile::Section* ConfigFile::find_section(std::string_view name) {
  for (auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

const ConfigFile::Section* ConfigFile::find_section(std::string_view name) const {
  for (auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

bool ConfigFile::load(const files::Path& path, uint64_t max_bytes) {
  // Cleared before reading, so a failed load leaves the config empty instead of holding old
  // entries.
  sections_.clear();
  files::ReadError error = files::ReadError::None;
  std::optional<std::string> text = files::read_text(path, max_bytes, &error);
  if (!text) {
    // A file that does not exist returns false without a log line; other read errors are logged.
    if (error != files::ReadError::Missing)
      log_line("Config: %s is unreadable (%s)", path.c_str(), files::read_error_text(error, max_bytes).c_str());
    return false;
  }
  parse(*text, path.string());
  return true;
}

void ConfigFile::parse(std::string_view text, std::string_view source) {
  sections_.clear();
  // A byte-order mark from an editor is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  long line_no = 0;
  long damaged_lines = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack a newline. Then pos ends up one past the text's size, which stops the
    // loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;
    // Blank lines and comments are not stored, so loading and then saving a file drops them.
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;

    // A random file must not bury the log under one line per line.
    auto damaged = [&](const char* why) {
      // Counting goes on past the logging cap so that the summary after the loop knows how many
      // lines were not reported.
      if (++damaged_lines <= CONFIG_DAMAGED_LINES_LOGGED)
        log_line("Config: %.*s line %ld is damaged (%s); skipped", int(source.size()), source.data(), line_no, why);
    };

    if (line.front() == '[') {
      // The test for ']' comes first because a lone '[' has size 1, and size() - 2 would wrap
      // around.
      std::string_view name = line.back() == ']' ? trim(line.substr(1, line.size() - 2)) : std::string_view();
      if (line.back() != ']' || !valid_name(name, false)) {
        damaged("bad section header");
        // Entries under a bad header must not land in the previous section.
        current = nullptr;
        continue;
      }
      // A header that appears again reopens its section, so the entries of both parts end up
      // together.
      current = find_section(name);
      if (!current) {
        sections_.push_back(Section{std::string(name), {}});
        // Fetched after the push_back, which may move the sections in memory and leave earlier
        // pointers dangling.
        current = &sections_.back();
      }
      continue;
    }
    // Only the first '=' splits the line, so a="x=y" gives the key a and the text x=y.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      damaged("no '='");
      continue;
    }
    std::string_view key = trim(line.substr(0, eq));
    if (!valid_name(key, true)) {
      damaged("bad key");
      continue;
    }
    std::optional<ConfigValue> value = ConfigValue::from_text(line.substr(eq + 1));
    if (!value) {
      damaged("bad value");
      continue;
    }
    if (!current) {
      damaged("entry outside a section");
      continue;
    }
    // A repeated key overwrites the value but keeps the entry's place in the file order.
    auto it = std::find_if(current->entries.begin(), current->entries.end(), [&](auto& e) { return e.key == key; });
    if (it != current->entries.end()) {
      it->value = std::move(*value);
    } else {
      current->entries.push_back(Entry{std::string(key), std::move(*value)});
    }
  }
  if (damaged_lines > CONFIG_DAMAGED_LINES_LOGGED)
    log_line("Config: %.*s has %ld more damaged lines; skipped", int(source.size()), source.data(),
             damaged_lines - CONFIG_DAMAGED_LINES_LOGGED);
}

std::string ConfigFile::to_string() const {
  std::string out;
  for (auto& s : sections_) {
    // Sections are set apart by a blank line, which parse() skips; none goes before the first.
    if (!out.empty()) out += "\n";
    out += "[";
    out += s.name;
    out += "]\n";
    for (auto& e : s.entries) {
      out += e.key;
      out += "=";
      out += e.value.to_text();
      out += "\n";
    }
  }
  return out;
}

bool ConfigFile::save(const files::Path& path) const { return files::atomic_write(path, to_string()); }

bool ConfigFile::set_value(std::string_view section, std::string_view key, ConfigValue value) {
  // Names are checked before anything is added, so a refused entry leaves no empty section behind.
  if (!valid_name(section, false) || !valid_name(key, true)) {
    log_line("Config: refusing entry '%.*s' in section '%.*s' (bad name)", int(key.size()), key.data(),
             int(section.size()), section.data());
    return false;
  }
  Section* s = find_section(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  for (auto& e : s->entries) {
    if (e.key == key) {
      e.value = std::move(value);
      return true;
    }
  }
  s->entries.push_back(Entry{std::string(key), std::move(value)});
  return true;
}

std::optional<ConfigValue> ConfigFile::get_value(std::string_view section, std::string_view key) const {
  if (const Section* s = find_section(section))
    for (auto& e : s->entries)
      if (e.key == key) return e.value;
  return std::nullopt;
}

ConfigValue ConfigFile::get_value(std::string_view section, std::string_view key, ConfigValue fallback) const {
  std::optional<ConfigValue> v = get_value(section, key);
  // The fallback stands in only for a missing entry; a stored value of another type is returned as
  // it is.
  return v ? std::move(*v) : std::move(fallback);
}

bool ConfigFile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
  return get_value(section, key).has_value();
}

void ConfigFile::erase_section_key(std::string_view section, std::string_view key) {
  Section* s = find_section(section);
  if (!s) return;
  // Even when the key is not found, a section without entries is removed below, such as one loaded
  // from a bare header.
  std::erase_if(s->entries, [&](const Entry& e) { return e.key == key; });
  // An emptied section would otherwise linger as a bare header.
  if (s->entries.empty()) erase_section(section);
}

void ConfigFile::erase_section(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return s.name == section; });
}

std::vector<std::string> ConfigFile::sections() const {
  // The names are copied, so a caller can erase sections while walking the list.
  std::vector<std::string> out;
  for (auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> ConfigFile::keys(std::string_view section) const {
  // An unknown section gives an empty list, just like one without entries; has_section() tells the
  // two apart.
  std::vector<std::string> out;
  if (const Section* s = find_section(section))
    for (auto& e : s->entries) out.push_back(e.key);
  return out;
}

}  // namespace umbra
