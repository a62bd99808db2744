/*
 * Turns sprite ids into textures and measures their opaque shape, keeping each result so that a
 * second request costs only a lookup. A request enters through tex(), which takes either the
 * prepared file or a sprite built from its source, packs the texture into the atlas and stores it.
 * band() and column_profile() fetch their texture through tex() and read the pixels of its image,
 * while white_silhouette() and baked_tint() make further textures from such an image. The
 * constructor settles once which of the two loading paths is used, and files_ has to be set before
 * it can ask.
 */
#include "game/art/art.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/json_file.h"
#include "platform/log.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

namespace fs = std::filesystem;

// The sizes file is a few hundred bytes; sprites are drawn far below this.
constexpr uint64_t SIZES_FILE_LIMIT = uint64_t(1) << 20;
constexpr int MAX_SPRITE_SIZE = 4096;

class DiskArtFiles final : public ArtFiles {
 public:
  explicit DiskArtFiles(std::string root) : root_(std::move(root)) {}

  bool exists(const std::string& path) override {
    // The error_code overloads here and below report failure instead of throwing, so a path that
    // can't be examined counts as absent.
    std::error_code ec;
    return fs::is_regular_file(full(path), ec);
  }
  bool is_directory(const std::string& path) override {
    std::error_code ec;
    return fs::is_directory(full(path), ec);
  }
  std::optional<int64_t> modified_time(const std::string& path) override {
    std::error_code ec;
    auto t = fs::last_write_time(full(path), ec);
    if (ec) return std::nullopt;
    // Ticks since the filesystem clock's own epoch, which need not be the Unix one, so the number
    // is only good for comparing with another file's.
    return static_cast<int64_t>(t.time_since_epoch().count());
  }
  Image load_image(const std::string& path) override { return Image::load(full(path).string()); }
  Image load_svg(const std::string& path, int width, int height) override {
    return Image::load_svg(full(path).string(), width, height);
  }
  std::optional<std::string> read_text(const std::string& path) override {
    // Only small data files are read this way; anything larger is not ours.
    return files::read_text(full(path), SIZES_FILE_LIMIT);
  }

 private:
  // The joined path has to be relative, as the folder constants are: operator/ drops root_ when
  // its right side is absolute.
  fs::path full(const std::string& path) const { return fs::path(root_) / path; }
  std::string root_;
};

// An id without a slash is its own first segment: "a/b/c" gives "a" and "logo" gives "logo".
// target_size() therefore looks nested folders up by their outermost name.
std::string_view first_segment(std::string_view id) {
  size_t slash = id.find('/');
  return slash == std::string_view::npos ? id : id.substr(0, slash);
}

// The id's folder (everything before the last slash) and its name.
std::pair<std::string_view, std::string_view> split_id(std::string_view id) {
  // The last slash counts here, unlike in first_segment(): "a/b/c" splits into "a/b" and "c",
  // because live_texture() looks for svgs/ inside the innermost folder.
  size_t slash = id.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view{}, id};
  return {id.substr(0, slash), id.substr(slash + 1)};
}

}  // namespace

std::unique_ptr<ArtFiles> make_disk_art_files(std::string resource_root) {
  return std::make_unique<DiskArtFiles>(std::move(resource_root));
}

// --- preparation settings ----------------------------------------------------

int SpriteSizes::target_size(std::string_view id) const {
  // The full id wins over its folder. With "ui/logo": 512 and "ui": 128, ui/logo gets 512 and
  // ui/button gets 128.
  if (auto it = sizes.find(std::string(id)); it != sizes.end()) return it->second;
  if (auto it = sizes.find(std::string(first_segment(id))); it != sizes.end()) return it->second;
  return default_size;
}

bool SpriteSizes::is_no_trim(std::string_view id) const {
  return std::find(no_trim.begin(), no_trim.end(), id) != no_trim.end();
}

SpriteSizes SpriteSizes::parse(std::string_view json_text) {
  SpriteSizes out;
  std::optional<ordered_json> parsed = parse_json(json_text);
  // Text that doesn't parse becomes a null value, which is not an object, so syntax errors and a
  // wrong top-level type share the exit below.
  const ordered_json doc = parsed ? std::move(*parsed) : ordered_json();
  if (!doc.is_object()) {
    log_line("Art: %s is not a JSON object; using default sprite sizes.", std::string(SIZES_FILE).c_str());
    return out;
  }
  // Each key is read on its own so one bad entry does not cost the others.
  if (auto it = doc.find("sizes"); it != doc.end() && it->is_object()) {
    for (auto& [key, value] : it->items()) {
      // The lower bound of 1 keeps target sizes positive; a zero would make the scale factor in
      // prepare_sprite() zero.
      if (value.is_number()) out.sizes[key] = clamp_to<int>(value.get<double>(), 1, MAX_SPRITE_SIZE, out.default_size);
    }
  }
  if (auto it = doc.find("default"); it != doc.end() && it->is_number())
    out.default_size = clamp_to<int>(it->get<double>(), 1, MAX_SPRITE_SIZE, out.default_size);
  // std::clamp would hand a NaN straight back, so non-finite values are refused first and the
  // default pad stays.
  if (auto it = doc.find("pad"); it != doc.end() && it->is_number() && std::isfinite(it->get<double>()))
    out.pad = static_cast<float>(std::clamp(it->get<double>(), 0.0, 1.0));
  if (auto it = doc.find("no_trim"); it != doc.end() && it->is_array()) {
    for (auto& v : *it)
      if (v.is_string()) out.no_trim.push_back(v.get<std::string>());
  }
  return out;
}

Image prepare_sprite(Image image, std::string_view id, const SpriteSizes& sizes) {
  if (image.empty()) return image;
  if (!sizes.is_no_trim(id)) {
    // Trimming and padding come before the scaling, so the margin counts towards the target size.
    // An image whose used rect is empty keeps its full extent instead of being cropped to nothing.
    PixelRect used = image.used_rect(0);
    if (!used.empty()) {
      // The pad is a share of the longer trimmed side, rounded down: a used area of 820 × 400 with
      // pad 0.03 gives 24.6, so 24.
      int pad = static_cast<int>(std::floor(static_cast<float>(std::max(used.w, used.h)) * sizes.pad));
      image = image.cropped(used).padded(pad);
    }
  }
  float longer = static_cast<float>(std::max(image.width(), image.height()));
  float s = static_cast<float>(sizes.target_size(id)) / longer;
  // Sprites are only ever shrunk here. A 1024 × 300 image with target 256 has s = 0.25 and becomes
  // 256 × 75; the floor of 1 keeps a 2048 × 2 strip from rounding to a height of 0.
  if (s < 1.0f) {
    int w = std::max(1, static_cast<int>(std::lround(image.width() * s)));
    int h = std::max(1, static_cast<int>(std::lround(image.height() * s)));
    image = image.resized(w, h, ResizeFilter::Lanczos);
  }
  return image;
}

// --- the service --------------------------------------------------------------

Art::Art(ArtDesc desc) : files_(std::move(desc.files)), headless_(desc.headless) {
  if (!files_) files_ = make_disk_art_files(desc.resource_root);
  // Decided once for the life of the Art, so a source folder that appears later is not noticed.
  live_ = desc.developer && files_->is_directory(std::string(ART_DIR));
  if (live_) {
    // Only sprites built from source need the sizes, as prepared ones are loaded at the size they
    // have. A missing file leaves the defaults.
    if (auto text = files_->read_text(std::string(SIZES_FILE))) sizes_ = SpriteSizes::parse(*text);
  }
}

Art::~Art() = default;

const Texture* Art::tex(std::string_view id) {
  // The map's transparent hash lets a hit go by without building a std::string.
  if (auto it = textures_.find(id); it != textures_.end()) return it->second.get();
  std::string key(id);
  TextureRef t = load_texture(key);
  pack(t.get());
  // Taken before the move empties `t`. Rehashing the map moves only the owning handles, so the
  // pointer stays good.
  const Texture* raw = t.get();
  textures_.emplace(std::move(key), std::move(t));
  return raw;
}

void Art::pack(Texture* texture) {
  // Null is accepted, so callers can pass on a failed load unchecked.
  if (texture && !headless_) atlas_->add(*texture);
}

TextureRef Art::load_texture(const std::string& id) {
  if (live_) return live_texture(id);
  return prepared_texture(id);
}

TextureRef Art::prepared_texture(const std::string& id) {
  std::string base = std::string(GAME_DIR) + id;
  // The first file that exists decides: a .png that can't be decoded gives null, and the .svg is
  // not tried after it.
  for (const char* ext : {".png", ".svg"}) {
    std::string path = base + ext;
    if (!files_->exists(path)) continue;
    Image img = files_->load_image(path);
    if (img.empty()) {
      log_line("Art: can't load %s", path.c_str());
      return nullptr;
    }
    return Texture::from_image(std::move(img));
  }
  return nullptr;
}

TextureRef Art::live_texture(const std::string& id) {
  std::string source;
  bool vector = false;
  // A raster source goes before a vector one, and among rasters the order of RASTER decides.
  for (std::string_view ext : RASTER) {
    std::string path = std::string(ART_DIR) + id + "." + std::string(ext);
    if (files_->exists(path)) {
      source = std::move(path);
      break;
    }
  }
  // Vector sources sit in a svgs/ folder beside the rasters: "ui/icons/star" is looked for at
  // assets/sprites/ui/icons/svgs/star.svg.
  if (source.empty()) {
    auto [folder, name] = split_id(id);
    std::string path = std::string(ART_DIR);
    if (!folder.empty()) path += std::string(folder) + "/";
    path += "svgs/" + std::string(name) + ".svg";
    if (!files_->exists(path)) return nullptr;
    source = std::move(path);
    vector = true;
  }

  // A prepared copy at least as new as its source is what the preparation step
  // would make anyway, and far cheaper to load.
  std::string copy = std::string(GAME_DIR) + id + (vector ? ".svg" : ".png");
  if (files_->exists(copy)) {
    auto copy_time = files_->modified_time(copy);
    auto source_time = files_->modified_time(source);
    // Both times must be known, and equal times count as fresh. When the copy turns out
    // unreadable, control falls through and the sprite is built from its source.
    if (copy_time && source_time && *copy_time >= *source_time) {
      Image img = files_->load_image(copy);
      if (!img.empty()) return Texture::from_image(std::move(img));
      log_line("Art: can't load %s", copy.c_str());
    }
  }

  Image img;
  if (vector) {
    // Loaded once only to learn the drawing's own size, then rendered again at the final size, so
    // edges are drawn at that resolution rather than resampled.
    Image natural = files_->load_image(source);
    if (natural.empty()) {
      log_line("Art: can't load %s", source.c_str());
      return nullptr;
    }
    float longer = static_cast<float>(std::max({natural.width(), natural.height(), 1}));
    // Unlike rasters, vectors may also grow, but at most eightfold: 64 × 32 with target 256 gives
    // 256 × 128, while 24 × 16 would need 10.67, is held at 8 and gives 192 × 128.
    float scale = std::clamp(static_cast<float>(sizes_.target_size(id)) / longer, 0.1f, 8.0f);
    int w = std::max(1, static_cast<int>(std::lround(natural.width() * scale)));
    int h = std::max(1, static_cast<int>(std::lround(natural.height() * scale)));
    img = files_->load_svg(source, w, h);
  } else {
    Image raw = files_->load_image(source);
    if (raw.empty()) {
      log_line("Art: can't load %s", source.c_str());
      return nullptr;
    }
    img = prepare_sprite(std::move(raw), id, sizes_);
  }
  if (img.empty()) return nullptr;
  // Reached only after a source build succeeded, so the note appears once and not for sprites
  // served from prepared copies.
  if (!logged_live_) {
    logged_live_ = true;
    log_line("Art: using new art straight from assets/sprites (run Prepare Sprites before exporting).");
  }
  return Texture::from_image(std::move(img));
}

// --- measurements ---------------------------------------------------------------

Vec2 Art::band(std::string_view id, float x0, float x1) {
  // Shares are compared exactly, so a slightly different x0 or x1 is measured and stored as an
  // entry of its own.
  for (const BandEntry& e : bands_)
    if (e.x0 == x0 && e.x1 == x1 && e.id == id) return e.result;

  Vec2 result{1.0f, 0.5f};
  const Texture* t = tex(id);
  const Image* img = t ? t->image() : nullptr;
  if (img && !img->empty()) {
    int w = img->width(), h = img->height();
    // The clamps leave at least one column in range: x0 = x1 = 1 on a width of 100 gives columns
    // 99 up to 100, the end being exclusive.
    int c0 = std::clamp(static_cast<int>(x0 * static_cast<float>(w)), 0, w - 1);
    int c1 = std::clamp(static_cast<int>(x1 * static_cast<float>(w)), c0 + 1, w);
    // Samples about 24 columns per row whatever the width. A range of 256 columns steps by 10 and
    // reads 26; ranges under 48 read every column.
    int step = std::max(1, (c1 - c0) / 24);
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y) {
      float sum = 0.0f;
      int count = 0;
      for (int x = c0; x < c1; x += step) {
        sum += static_cast<float>(img->alpha_at(x, y)) / 255.0f;
        ++count;
      }
      // A row counts as opaque when its mean alpha is above 0.6. Only the first and last such rows
      // matter, so gaps between them belong to the band.
      if (count > 0 && sum / static_cast<float>(count) > 0.6f) {
        if (first < 0) first = y;
        last = y;
      }
    }
    if (first >= 0) {
      float fh = static_cast<float>(h);
      // The last row is inclusive, hence the + 1. With h = 100, first = 20 and last = 59, the
      // height share is 0.4 and the centre share 0.4.
      result = {static_cast<float>(last - first + 1) / fh, static_cast<float>(first + last + 1) / 2.0f / fh};
    }
  }
  bands_.push_back(BandEntry{std::string(id), x0, x1, result});
  return result;
}

const std::vector<float>& Art::column_profile(std::string_view id, int samples) {
  auto it = profiles_.find(id);
  if (it == profiles_.end()) it = profiles_.emplace(std::string(id), std::list<std::pair<int, std::vector<float>>>{}).first;
  for (auto& [n, profile] : it->second)
    if (n == samples) return profile;

  std::vector<float> profile;
  const Texture* t = tex(id);
  const Image* img = t ? t->image() : nullptr;
  // A sample count of zero or less skips the division below and yields an empty profile.
  if (img && !img->empty() && samples > 0) {
    int w = img->width(), h = img->height();
    profile.reserve(static_cast<size_t>(samples));
    for (int k = 0; k < samples; ++k) {
      // Samples the middle of each slice: 4 samples over 100 columns read columns 12, 37, 62 and
      // 87. With more samples than columns, some columns are read repeatedly.
      float share = (static_cast<float>(k) + 0.5f) / static_cast<float>(samples);
      int x = std::clamp(static_cast<int>(share * static_cast<float>(w)), 0, w - 1);
      int opaque = 0;
      // Alpha above one half of 255.
      for (int y = 0; y < h; ++y) opaque += img->alpha_at(x, y) > 127 ? 1 : 0;
      profile.push_back(static_cast<float>(opaque) / static_cast<float>(h));
    }
  }
  it->second.emplace_back(samples, std::move(profile));
  return it->second.back().second;
}

const Texture* Art::white_silhouette(const Texture* texture) {
  if (!texture) return nullptr;
  // Keyed by the texture's id, since an address could come back for another texture. A null result
  // is stored as well, so a texture without pixels is tried once.
  if (auto it = silhouettes_.find(texture->id()); it != silhouettes_.end()) return it->second.get();
  TextureRef white = texture->image() ? Texture::from_image(texture->image()->silhouette(Color::white())) : nullptr;
  pack(white.get());
  return silhouettes_.emplace(texture->id(), std::move(white)).first->second.get();
}

// A red of 2 gives 0.5; green and blue play no part.
float Art::over_bright_share(Color tint) { return std::clamp((tint.r - 1.0f) * 0.5f, 0.0f, 1.0f); }

const Texture* Art::baked_tint(const Texture* texture, Color tint) {
  if (!texture || headless_) return nullptr;
  // Set before the lookup, so tints differing only in alpha share one bake and the caller applies
  // the alpha when drawing.
  tint.a = 1.0f;
  // Nothing below inserts into baked_tints_, so this reference holds until the return.
  auto& bakes = baked_tints_[texture->id()];
  for (const auto& [baked_tint, baked] : bakes)
    if (baked_tint == tint) return baked.get();
  const Image* image = texture->image();
  TextureRef baked =
      image ? Texture::from_image(image->tinted(tint, Color::white().with_alpha(over_bright_share(tint)))) : nullptr;
  pack(baked.get());
  return bakes.emplace_back(tint, std::move(baked)).second.get();
}

void Art::draw_fitted(Canvas& canvas, const Texture* texture, Vec2 center, float size, Color tint,
                      bool mirrored) {
  // Refuses empty textures because the longer side is a divisor below.
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
  float longer = static_cast<float>(std::max(texture->width(), texture->height()));
  // A 200 × 100 texture at size 50 is scaled by 0.25 and drawn 50 × 25, keeping its proportions.
  Vec2 dim = texture->size() * (size / longer);
  canvas.texture_rect(texture, Rect2{center - dim * 0.5f, dim}, TextureDraw{.tint = tint, .flip_h = mirrored});
}

}  // namespace umbra
