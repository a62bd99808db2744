#include "platform/json_file.h"

#include "platform/log.h"

namespace umbra {

bool json_depth_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;  // unbalanced text is the parser's to refuse
    }
  }
  return true;
}

std::optional<ordered_json> parse_json(std::string_view text, JsonError* error) {
  auto fail = [error](JsonError why) -> std::optional<ordered_json> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (error) *error = JsonError::None;
  if (!json_depth_within(text)) return fail(JsonError::TooDeep);
  try {
    // Parsing without exceptions: a damaged document comes back as "discarded".
    ordered_json value = ordered_json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return fail(JsonError::Syntax);
    return value;
  } catch (const std::exception&) {
    // Only running out of memory gets here.
    return fail(JsonError::Unreadable);
  }
}

std::string dump_json(const ordered_json& value, const JsonStyle& style) {
  int indent = style.layout == JsonStyle::Compact ? -1 : std::max(style.indent_width, 0);
  char ch = style.indent_char == '\t' ? '\t' : ' ';
  try {
    return value.dump(indent, ch, /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    // Only an allocation failure gets here; a caller writing a file skips the write.
    log_line("Json: can't write a value (%s)", e.what());
    return std::string();
  }
}

std::string JsonFileRead::why() const {
  switch (error) {
    case JsonError::None: return "no error";
    case JsonError::Missing: return "missing";
    case JsonError::Unreadable: return files::read_error_text(read_error, max_bytes);
    case JsonError::Syntax: return "not valid JSON";
    case JsonError::TooDeep: return "nested deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels";
  }
  return "unknown error";
}

JsonFileRead load_json_file(const files::Path& path, uint64_t max_bytes) {
  JsonFileRead out;
  out.max_bytes = max_bytes;
  std::optional<std::string> text = files::read_text(path, max_bytes, &out.read_error);
  if (!text) {
    out.error = out.read_error == files::ReadError::Missing ? JsonError::Missing : JsonError::Unreadable;
    return out;
  }
  JsonError error = JsonError::None;
  out.value = parse_json(*text, &error);
  if (!out.value) {
    out.error = error;
    if (error == JsonError::Unreadable) out.read_error = files::ReadError::NoMemory;
  }
  return out;
}

std::optional<ordered_json> read_json_file(const files::Path& path, uint64_t max_bytes) {
  JsonFileRead read = load_json_file(path, max_bytes);
  if (!read.value && read.error != JsonError::Missing)
    log_line("Json: %s is unreadable (%s)", path.c_str(), read.why().c_str());
  return std::move(read.value);
}

bool write_json_file(const files::Path& path, const ordered_json& value, const JsonStyle& style) {
  std::string text = dump_json(value, style);
  if (text.empty()) return false;
  text.push_back('\n');
  return files::atomic_write(path, text);
}

const ordered_json* json_find(const ordered_json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

namespace {
const ordered_json& empty_object() {
  static const ordered_json value = ordered_json::object();
  return value;
}
const ordered_json& empty_array() {
  static const ordered_json value = ordered_json::array();
  return value;
}
}  // namespace

const ordered_json& json_object(const ordered_json& obj, std::string_view key) {
  const ordered_json* v = json_find(obj, key);
  return v && v->is_object() ? *v : empty_object();
}

const ordered_json& json_array(const ordered_json& obj, std::string_view key) {
  const ordered_json* v = json_find(obj, key);
  return v && v->is_array() ? *v : empty_array();
}

}  // namespace umbra
