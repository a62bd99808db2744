// An Art service that finds no files anywhere, so every drawing takes its
// built-in fallback, and one that reads the sprites the build drew; shared by
// the drawing tests and the drawing benchmark.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/art/art.h"
#include "platform/files.h"

namespace umbra::testing {

class NoFiles final : public ArtFiles {
 public:
  bool exists(const std::string&) override { return false; }
  bool is_directory(const std::string&) override { return false; }
  std::optional<int64_t> modified_time(const std::string&) override { return std::nullopt; }
  Image load_image(const std::string&) override { return {}; }
  Image load_svg(const std::string&, int, int) override { return {}; }
  std::optional<std::string> read_text(const std::string&) override { return std::nullopt; }
};

inline std::unique_ptr<Art> no_art(bool headless = false) {
  ArtDesc d;
  d.developer = false;
  d.headless = headless;
  d.files = std::make_unique<NoFiles>();
  return std::make_unique<Art>(std::move(d));
}

// The prepared sprites the build wrote into its resources, read as a
// packaged game reads them.
inline std::unique_ptr<Art> generated_art() {
  ArtDesc d;
  d.resource_root = files::resource_path(".").string();
  d.developer = false;
  return std::make_unique<Art>(std::move(d));
}

}  // namespace umbra::testing
