#include "platform/json_file.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace {

// Builds the document in one pass over the parser's events. nlohmann's own
// builder finds each key of an ordered object by a linear search, so an
// object of n members costs n² (a key cache of 20 000 songs took seconds, a
// 3 MB profile of one wide object minutes); here every open object keeps an
// index of its keys. As there, a repeated key keeps its first place and
// takes its last value.
class LinearBuilder {
 public:
  using number_integer_t = ordered_json::number_integer_t;
  using number_unsigned_t = ordered_json::number_unsigned_t;
  using number_float_t = ordered_json::number_float_t;
  using string_t = ordered_json::string_t;
  using binary_t = ordered_json::binary_t;

  explicit LinearBuilder(ordered_json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(number_integer_t v) { return put(v); }
  bool number_unsigned(number_unsigned_t v) { return put(v); }
  bool number_float(number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) { return put(std::move(v)); }
  bool binary(binary_t& v) { return put(ordered_json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(ordered_json::object()); }
  bool start_array(std::size_t) { return open(ordered_json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    Open& top = open_.back();
    Members& members = top.value->get_ref<ordered_json::object_t&>();
    auto [at, fresh] = top.keys.try_emplace(k, members.size());
    if (fresh) members.emplace_back(std::move(k), nullptr);
    slot_ = &members[at->second].second;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  using Members = ordered_json::object_t::Container;
  struct Open {
    ordered_json* value;
    std::unordered_map<std::string, size_t> keys;  // objects only
  };

  // Places a value where the parser stands; a container's children only grow
  // once it is closed, so the open ones never move.
  ordered_json* place(ordered_json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    ordered_json& top = *open_.back().value;
    if (top.is_array()) {
      auto& items = top.get_ref<ordered_json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  bool put(ordered_json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(ordered_json&& v) {
    open_.push_back({place(std::move(v)), {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  ordered_json& root_;
  std::vector<Open> open_;
  ordered_json* slot_ = nullptr;
};

}  // namespace

std::optional<ordered_json> parse_json(std::string_view text, JsonError* error) {
  auto fail = [error](JsonError why) -> std::optional<ordered_json> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (error) *error = JsonError::None;
  if (!json_depth_within(text)) return fail(JsonError::TooDeep);
  try {
    // The parser reports a damaged document to the builder, never by throwing.
    ordered_json value;
    LinearBuilder builder(value);
    if (!ordered_json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                 /*strict=*/true))
      return fail(JsonError::Syntax);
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
