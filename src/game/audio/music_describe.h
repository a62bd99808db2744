// What the game makes of one song file, as one JSON record, for the
// `--describe-music` command: the library's track record, the raw ID3 tag,
// and the key measured now. Stateless; reads only the file. Slow (the key
// measurement decodes the song), so it is for tools, not for frames.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace umbra {

// {"file", "track": {"title", "artist", "album", "contexts", "bosses",
// "length"}, "tag": {...}, "key": {"root", "mode", "confidence", "name",
// "shift"}}; for a file that cannot be read as a song, {"file", "error",
// "track": {}, "tag": {}, "key": {}}.
nlohmann::ordered_json describe_music_file(const std::string& path);

}  // namespace umbra
