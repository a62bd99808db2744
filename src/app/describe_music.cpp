#include "app/describe_music.h"

#include "game/audio/music_describe.h"
#include "platform/json_file.h"
#include "platform/log.h"

namespace umbra {

int describe_music(const std::vector<std::string>& files, std::ostream& out) {
  if (files.empty()) {
    log_line("umbrakin: --describe-music needs one or more song files");
    return 2;
  }
  int status = 0;
  for (const std::string& path : files) {
    nlohmann::ordered_json line = describe_music_file(path);
    if (line.contains("error")) status = 1;
    // dump_json never throws; names that are not UTF-8 come out replaced.
    out << dump_json(line, JsonStyle::compact()) << '\n';
  }
  out.flush();
  return status;
}

}  // namespace umbra
