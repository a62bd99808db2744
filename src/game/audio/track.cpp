#include "game/audio/track.h"

#include <algorithm>
#include <cmath>

#include "game/audio/music_key.h"

namespace umbra {

using Json = nlohmann::ordered_json;

std::optional<SongKey> song_key_from_json(const Json& v, std::string* fault) {
  auto fail = [fault](std::string why) -> std::optional<SongKey> {
    if (fault) *fault = std::move(why);
    return std::nullopt;
  };
  if (!v.is_object()) return fail("not a record");
  SongKey key;
  auto root = v.find("root");
  if (root == v.end()) return fail("no \"root\"");
  if (!root->is_number() || !(root->get<double>() >= 0.0 && root->get<double>() <= 11.0) ||
      root->get<double>() != std::floor(root->get<double>()))
    return fail("\"root\" is not a whole number from 0 to 11");
  key.root = int(root->get<double>());
  auto mode = v.find("mode");
  if (mode == v.end() || !mode->is_string() || (*mode != "major" && *mode != "minor"))
    return fail("\"mode\" is not \"major\" or \"minor\"");
  key.mode = *mode == "major" ? KeyMode::Major : KeyMode::Minor;
  for (auto [name, flag] : {std::pair{"unknown", &key.unknown}, std::pair{"measured_in_game", &key.measured_in_game}}) {
    auto it = v.find(name);
    if (it == v.end()) continue;
    if (!it->is_boolean()) return fail("\"" + std::string(name) + "\" is not true or false");
    *flag = it->get<bool>();
  }
  for (const char* number : {"confidence", "length"}) {
    auto it = v.find(number);
    if (it == v.end()) continue;
    if (!it->is_number() || !std::isfinite(it->get<double>())) return fail("\"" + std::string(number) + "\" is not a number");
    if (number == std::string_view("confidence")) key.confidence = it->get<double>();
    else key.length = it->get<double>();
  }
  if (fault) fault->clear();
  return key;
}

Json song_key_to_json(const SongKey& key) {
  Json out = Json::object();
  out["root"] = key.root;
  out["mode"] = key.mode == KeyMode::Major ? "major" : "minor";
  if (key.confidence) out["confidence"] = *key.confidence;
  if (key.unknown) out["unknown"] = true;
  if (key.measured_in_game) out["measured_in_game"] = true;
  if (key.length != 0.0) out["length"] = key.length;
  return out;
}

int key_shift_of(const SongKey& key) { return music_key::shift_for_root(key.root, key.mode == KeyMode::Minor); }

bool Track::for_context(std::string_view context) const {
  return std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}

bool Track::for_boss(std::string_view boss) const {
  return std::find(bosses.begin(), bosses.end(), boss) != bosses.end();
}

}  // namespace umbra
