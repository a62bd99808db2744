// Art: the one place drawing code gets its images from. Sprites are named by
// ids "folder/name" without extension. A packaged game loads prepared sprites
// from assets/game_sprites/; a developer build that still has the artists'
// assets/sprites/ folder builds each sprite from its source (trimmed, padded
// and scaled as the preparation step would) unless the prepared copy is at
// least as new. Art also measures sprites for the tentacle drawing (the opaque
// band of a strip, the opaque share of each column) and draws a texture
// fitted into a square.
//
// Every lookup and measurement is cached for the life of the service (the
// process), also for ids without an image, so per-frame drawing never touches
// files or texels. Unless headless, every sprite (and its white silhouette and baked tints) is
// also copied into the Art's texture atlas, so a crowd of different sprites
// is drawn in a handful of draw calls. Returned textures and profiles live as long as the Art.
// File access goes through ArtFiles so tests can count and fake it. Main
// thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/math.h"
#include "platform/texture.h"
#include "platform/texture_atlas.h"

namespace umbra {

// Folders and files under the resource root.
inline constexpr std::string_view GAME_DIR = "assets/game_sprites/";
inline constexpr std::string_view ART_DIR = "assets/sprites/";
inline constexpr std::string_view SIZES_FILE = "tools/sprite_sizes.json";
// Source raster extensions, tried in this order.
inline constexpr std::string_view RASTER[] = {"png", "webp", "jpg", "jpeg"};

// The accessibility settings every draw pass honours, read by the caller
// from the settings when it draws.
struct DrawOptions {
  bool reduce_flashing = false;  // weaker flashes, blinks, glows and pulses
  bool colorblind = false;       // shape marks beside colour codes
};

// What Art reads from the machine. Paths are relative to the resource root.
class ArtFiles {
 public:
  virtual ~ArtFiles() = default;
  virtual bool exists(const std::string& path) = 0;
  virtual bool is_directory(const std::string& path) = 0;
  // Any unit that orders modifications; nullopt when unknown.
  virtual std::optional<int64_t> modified_time(const std::string& path) = 0;
  // PNG, JPEG, WebP, or SVG at its own size; empty on failure.
  virtual Image load_image(const std::string& path) = 0;
  // An SVG rendered to width × height texels; empty on failure.
  virtual Image load_svg(const std::string& path, int width, int height) = 0;
  virtual std::optional<std::string> read_text(const std::string& path) = 0;
};

// Plain files under `resource_root`.
std::unique_ptr<ArtFiles> make_disk_art_files(std::string resource_root);

// The preparation settings of tools/sprite_sizes.json.
struct SpriteSizes {
  std::unordered_map<std::string, int> sizes;  // by sprite id or by folder
  int default_size = 256;
  float pad = 0.03f;
  std::vector<std::string> no_trim;

  // "sizes"[id], else "sizes"[folder], else the default.
  int target_size(std::string_view id) const;
  bool is_no_trim(std::string_view id) const;
  // Bad text or a non-object gives the defaults (with one log line).
  static SpriteSizes parse(std::string_view json_text);
};

// Trim (unless no_trim), pad and shrink a source image as the preparation step does.
Image prepare_sprite(Image image, std::string_view id, const SpriteSizes& sizes);

struct ArtDesc {
  std::string resource_root = ".";
  // Developer builds may build sprites live from ART_DIR.
  bool developer = UMBRAKIN_DEVELOPER_BUILD;
  bool headless = false;
  // File access; null means the disk under resource_root.
  std::unique_ptr<ArtFiles> files;
};

class Art {
 public:
  explicit Art(ArtDesc desc = {});
  ~Art();
  Art(const Art&) = delete;
  Art& operator=(const Art&) = delete;

  // The sprite's texture, or null when no image exists.
  const Texture* tex(std::string_view id);
  // Height share and centre share of the opaque band between the width
  // shares x0 and x1; (1.0, 0.5) without an image or without an opaque row.
  Vec2 band(std::string_view id, float x0 = 0.0f, float x1 = 1.0f);
  // Share of opaque texels in each of `samples` columns; empty without an image.
  const std::vector<float>& column_profile(std::string_view id, int samples = 64);
  // The texture's longer side scaled to `size`, centred on `center`, times
  // `tint`; mirrored flips it left to right about the centre.
  static void draw_fitted(Canvas& canvas, const Texture* texture, Vec2 center, float size,
                          Color tint = Color::white(), bool mirrored = false);

  // The texture's shape in flat white (its alpha kept), made once per texture
  // and kept with the Art; null when the texture has no pixels to read. The
  // backend clamps tints at 1, so flashes lay this over the art instead.
  const Texture* white_silhouette(const Texture* texture);
  // The share of the white silhouette laid over a texture drawn with an
  // over-bright `tint`: 0 up to a red of 1, 1 at a red of 3 (white).
  static float over_bright_share(Color tint);
  // The texture as the two draws of an over-bright `tint` show it (the
  // texture times the tint clamped at 1, its white silhouette over it at
  // over_bright_share), baked into one texture to draw with a plain tint:
  // the same pixels for half the fill. The tint's alpha is not baked in.
  // Made once per texture and tint, kept and placed in the atlas like the
  // silhouettes; null headless (nothing is drawn) or when the texture has no
  // pixels to read.
  const Texture* baked_tint(const Texture* texture, Color tint);

  bool headless() const { return headless_; }
  // The pages the sprites were packed into (for tests and benchmarks).
  const TextureAtlas& atlas() const { return *atlas_; }
  bool live() const { return live_; }
  const SpriteSizes& sprite_sizes() const { return sizes_; }

 private:
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct BandEntry {
    std::string id;
    float x0, x1;
    Vec2 result;
  };

  TextureRef load_texture(const std::string& id);
  TextureRef live_texture(const std::string& id);
  TextureRef prepared_texture(const std::string& id);
  // Puts a texture that will be drawn into the atlas (not in headless runs).
  void pack(Texture* texture);

  std::unique_ptr<ArtFiles> files_;
  bool headless_ = false;
  bool live_ = false;
  bool logged_live_ = false;
  SpriteSizes sizes_;
  std::unordered_map<std::string, TextureRef, StringHash, std::equal_to<>> textures_;
  std::vector<BandEntry> bands_;
  std::unordered_map<uint64_t, TextureRef> silhouettes_;  // by texture id, never reused
  // By texture id, then by tint (a sprite is rarely baked in more than one).
  std::unordered_map<uint64_t, std::vector<std::pair<Color, TextureRef>>> baked_tints_;
  std::shared_ptr<TextureAtlas> atlas_ = std::make_shared<TextureAtlas>();
  // By id, then by sample count; list nodes keep returned profiles in place.
  std::unordered_map<std::string, std::list<std::pair<int, std::vector<float>>>, StringHash,
                     std::equal_to<>>
      profiles_;
};

}  // namespace umbra
