#include "platform/json_file.h"

#include "platform/log.h"

namespace umbra {

std::optional<ordered_json> parse_json(std::string_view text) {
  // Parsing without exceptions: a damaged document comes back as "discarded".
  ordered_json value = ordered_json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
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

std::optional<ordered_json> read_json_file(const files::Path& path) {
  if (!files::exists(path)) return std::nullopt;
  std::optional<std::string> text = files::read_text(path);
  if (!text) {
    log_line("Json: %s is unreadable", path.c_str());
    return std::nullopt;
  }
  std::optional<ordered_json> value = parse_json(*text);
  if (!value) log_line("Json: %s is not valid JSON", path.c_str());
  return value;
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
