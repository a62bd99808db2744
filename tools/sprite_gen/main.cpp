// Build-time generator of the game's own sprites: writes one SVG per recipe
// into OUT_DIR (the build tree's resources/assets/game_sprites/), sized by the
// preparation settings in SIZES_JSON. A file whose bytes would not change is
// left alone, so its modification time keeps meaning "last changed".
//
// Usage: sprite_gen SIZES_JSON OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sprite_gen.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool write_if_changed(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(path, ec) && read_all(path) == bytes) return true;
  fs::create_directories(path.parent_path(), ec);
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) return false;
  }
  fs::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sprite_gen SIZES_JSON OUT_DIR\n");
    return 2;
  }
  fs::path sizes_path = argv[1], out_dir = argv[2];
  std::error_code ec;
  umbra::SpriteSizes sizes;
  if (fs::exists(sizes_path, ec)) sizes = umbra::SpriteSizes::parse(read_all(sizes_path));
  else std::fprintf(stderr, "sprite_gen: %s is missing; using default sizes\n", sizes_path.string().c_str());

  int failed = 0;
  for (const auto& sprite : sprite_gen::generate_sprites(sizes)) {
    fs::path path = out_dir / (sprite.id + ".svg");
    if (!write_if_changed(path, sprite.svg)) {
      std::fprintf(stderr, "sprite_gen: can't write %s\n", path.string().c_str());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
