// `umbrakin --describe-music FILE...`: one JSON line per file on `out`, no
// window, no audio device, no player files touched.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace umbra {

// 0 when every file was described, 1 when any could not be read (its line
// holds "error"), 2 when no file was named.
int describe_music(const std::vector<std::string>& files, std::ostream& out);

}  // namespace umbra
