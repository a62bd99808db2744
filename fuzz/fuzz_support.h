// What the store fuzz targets share: a hard check that aborts (so the fuzzer
// records the input) and one scratch folder per process, on tmpfs when
// there is one (every filed run is written and synced), removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

inline const std::filesystem::path& work_dir() {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = base + "/umbrakin-fuzz-XXXXXX";
    require(mkdtemp(pattern.data()) != nullptr, "a work folder");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(work_dir(), ec);
    });
    return fs::path(pattern);
  }();
  return dir;
}

}  // namespace fuzz_support
