// Where the build copies the game's fonts, found from the test executable so
// tests run from any working directory.
#pragma once

#include <filesystem>
#include <string>

namespace umbra::testing {

inline std::string resource_font(const char* name) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  auto dir = ec ? std::filesystem::current_path() : exe.parent_path();
  return (dir / "resources" / "fonts" / name).string();
}

}  // namespace umbra::testing
