/*
 * Builds a node tree that puts the canvas, texture, text and camera code on show.
 * make_engine_scene assembles it, and from then on the moving nodes run themselves: update adds
 * delta to the node's own clock, and what is drawn or placed follows from that clock. The camera
 * is the one object two parts share, held by the tree and moved by CameraDrift. Most shapes use
 * fixed scene coordinates, while the quad and the disc group draw around their own origin and are
 * placed by the factory.
 */
#include "app/engine_scene.h"

#include <array>
#include <cstdio>

#include "platform/camera.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/texture.h"

namespace umbra {
namespace {

constexpr Color INK{0.93f, 0.91f, 0.98f, 1.0f};
constexpr Color VIOLET{0.58f, 0.38f, 0.95f, 1.0f};
constexpr Color TEAL{0.22f, 0.82f, 0.78f, 1.0f};
constexpr Color EMBER{1.0f, 0.52f, 0.28f, 1.0f};
constexpr Color ROSE{0.95f, 0.35f, 0.55f, 1.0f};
constexpr Color GRID{0.22f, 0.2f, 0.3f, 1.0f};

// Drives the camera on a slow figure of eight so smoothing and the view
// transform are visibly at work.
class CameraDrift : public Node {
 public:
  // The camera is kept as a NodeRef and tested at each update, so the drift does nothing once the
  // reference yields null.
  explicit CameraDrift(Camera2D* camera) : Node("CameraDrift"), camera_(camera) {}
  void update(float delta) override {
    time_ += delta;
    // The vertical sine runs at twice the horizontal rate, which is what closes the path into an
    // eight. One lap takes TAU / 0.35, about 18 seconds, and stays within 40 units sideways and 18
    // vertically.
    if (Camera2D* cam = camera_.get()) cam->position = {std::sin(time_ * 0.35f) * 40.0f, std::sin(time_ * 0.7f) * 18.0f};
  }

 private:
  NodeRef<Camera2D> camera_;
  float time_ = 0;
};

class Backdrop : public Node {
 public:
  Backdrop() : Node("Backdrop") {}
  void draw(Canvas& c) override {
    // Both loops step by 80 through zero, so lines cross at the origin: 21 vertical and 13
    // horizontal.
    for (int x = -800; x <= 800; x += 80) c.line({float(x), -500}, {float(x), 500}, GRID, 1.0f);
    for (int y = -480; y <= 480; y += 80) c.line({-800, float(y)}, {800, float(y)}, GRID, 1.0f);
  }
};

class Shapes : public Node {
 public:
  Shapes() : Node("Shapes") {}
  void update(float delta) override { time_ += delta; }
  void draw(Canvas& c) override {
    // Filled circles of many sizes: small ones show the edge feathering best.
    for (int i = 0; i < 8; ++i) c.circle({-520.0f + i * 34.0f, -250}, 2.0f + i * 2.0f, TEAL);
    c.circle({-440, -140}, 60, VIOLET);
    // Has to follow the opaque violet disc: drawn first, this half-transparent one would be
    // covered completely.
    c.circle({-440, -140}, 30, INK.with_alpha(0.5f));
    c.ellipse({-280, -150}, {70, 34}, 0.5f + time_ * 0.2f, EMBER);

    // Rings and arcs of several widths.
    c.ring({-100, -150}, 60, TEAL, 3.0f);
    c.ring({-100, -150}, 44, ROSE, 0.75f);
    // Only the end angle moves, by half a radian either way, so the sweep stays between about 3.43
    // and 4.43 radians and never closes or turns inside out.
    c.arc({-100, -150}, 24, -PI * 0.5f, PI * 0.75f + std::sin(time_) * 0.5f, INK, 8.0f);
    // This arc and the next share a centre and take opposite halves; the inner one stops 0.2
    // radians short at both ends.
    c.arc({60, -150}, 54, PI, TAU, VIOLET, 14.0f);
    c.arc({60, -150}, 34, 0.2f, PI - 0.2f, EMBER, 5.0f);

    // Polylines: a zigzag shows miter joins, the spiral gradual curvature,
    // the sharp hairpin the bevel fallback.
    std::array<Vec2, 7> zig{};
    // Even points lie at y -190 and odd ones at -110, so seven points give six equal slopes from x
    // 200 to 440.
    for (size_t i = 0; i < zig.size(); ++i) zig[i] = {200.0f + i * 40.0f, (i % 2 ? -110.0f : -190.0f)};
    c.polyline(zig, TEAL, 6.0f);
    std::array<Vec2, 60> spiral{};
    for (size_t i = 0; i < spiral.size(); ++i) {
      float a = float(i) * 0.25f + time_ * 0.5f;
      // The radius grows from 8 to about 73 over some 2.3 turns. Time is added equally to every
      // angle, so the spiral rotates without changing shape.
      spiral[i] = Vec2{480, -150} + Vec2::from_angle(a) * (8.0f + float(i) * 1.1f);
    }
    c.polyline(spiral, ROSE, 2.5f);
    const Vec2 hairpin[3] = {{200, -40}, {330, -20}, {200, 0}};
    c.polyline(hairpin, INK, 7.0f);
    std::array<Vec2, 5> wave_pts{};
    std::array<Color, 5> wave_cols{};
    for (size_t i = 0; i < wave_pts.size(); ++i) {
      wave_pts[i] = {380.0f + i * 55.0f, -20.0f + std::sin(i * 1.3f + time_) * 25.0f};
      // The divisor is the point count less one, so the first point is pure TEAL and the last pure
      // EMBER; it must change along with the array size.
      wave_cols[i] = TEAL.lerp(EMBER, float(i) / 4.0f);
    }
    c.polyline_colors(wave_pts, wave_cols, 9.0f);

    // A concave star and a rotated square outline.
    std::array<Vec2, 10> star{};
    // Points are TAU / 10 apart with radii alternating between 80 and 34, which makes five tips;
    // the first starts at -PI / 2.
    for (size_t i = 0; i < star.size(); ++i)
      star[i] = Vec2{-460, 90} + Vec2::from_angle(-PI / 2 + float(i) * TAU / 10 + time_ * 0.1f) * (i % 2 ? 34.0f : 80.0f);
    c.polygon(star, EMBER);
    // Corners in order round the outline: a shaft 100 long and 80 wide, then a head that widens to
    // 140 and ends in the tip at (-160, 90).
    const Vec2 arrow[7] = {{-320, 50}, {-220, 50}, {-220, 20}, {-160, 90}, {-220, 160}, {-220, 130}, {-320, 130}};
    c.polygon(arrow, VIOLET);
    // The square is given around (0, 0), so it spins about its own centre. The pop below must
    // match this push, or later drawing would inherit the transform.
    c.push_transform(Transform2D::make({-60, 90}, time_ * 0.3f));
    c.rect_outline(Rect2{-50, -50, 100, 100}, INK, 3.0f);
    c.rect(Rect2{-20, -20, 40, 40}, ROSE);
    c.pop_transform();
  }

 private:
  float time_ = 0;
};

class GradientQuad : public Node {
 public:
  GradientQuad() : Node("GradientQuad") {
    // Both textures are made once here and kept by the node; draw only borrows their pointers.
    texture_ = Texture::from_image(make_radial_gradient(128, Color::white(), Color{1, 1, 1, 0.25f}, 0.05f, 1.0f));
    glow_ = Texture::from_image(make_radial_gradient(64, Color::white(), Color::transparent(), 0.0f, 1.0f));
  }
  void draw(Canvas& c) override {
    const Vec2 corners[4] = {{-90, -70}, {90, -70}, {90, 70}, {-90, 70}};
    // The three arrays pair up by index: corner (-90, -70) takes uv (0, 0) and TEAL. Reordering
    // one alone would twist the picture or move the colours.
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Color colors[4] = {TEAL, VIOLET, EMBER, ROSE};
    c.textured_quad(texture_.get(), corners, uvs, colors);
    // Over-bright tint: clamps on screen but reads as a hot centre.
    c.texture_rect(glow_.get(), Rect2{-40, -40, 80, 80}, TextureDraw{.tint = Color{1.6f, 1.4f, 1.0f, 0.8f}});
  }

 private:
  TextureRef texture_;
  TextureRef glow_;
};

// Three overlapping discs under a parent whose opacity pulses.
class OpacityGroup : public Node {
 public:
  OpacityGroup() : Node("OpacityGroup") {}
  void update(float delta) override {
    time_ += delta;
    // Alpha swings between 0.2 and 0.9, so the group never vanishes or becomes fully opaque.
    modulate = Color{1, 1, 1, 0.55f + 0.35f * std::sin(time_ * 1.5f)};
  }
  void draw(Canvas& c) override {
    c.circle({-40, 0}, 50, ROSE);
    c.circle({40, 0}, 50, TEAL);
    c.circle({0, -60}, 50, VIOLET);
  }

 private:
  float time_ = 0;
};

class Captions : public Node {
 public:
  Captions() : Node("Captions") {}
  void update(float delta) override { time_ += delta; }
  void draw(Canvas& c) override {
    TextStyle title{.size = 44, .color = INK, .outline = 3, .outline_color = VIOLET.darkened(0.5f), .align = HAlign::Center};
    c.text({640, 24}, "UMBRAKIN engine", title);
    TextStyle small{.size = 16, .color = INK.with_alpha(0.85f), .outline = 1.5f, .outline_color = Color::black()};
    c.text({24, 640}, "circles \xC2\xB7 rings \xC2\xB7 arcs \xC2\xB7 polylines \xC2\xB7 concave fills \xC2\xB7 textures", small);
    char line[64];
    // snprintf stops at the buffer's size, so a long run can't write past the 64 bytes.
    std::snprintf(line, sizeof line, "t = %.1f s", time_);
    TextStyle right{.size = 20, .color = TEAL, .outline = 2, .outline_color = Color::black(), .align = HAlign::Right,
                    .valign = VAlign::Bottom};
    c.text({1256, 696}, line, right);
    TextStyle tiny{.size = 11, .color = INK.with_alpha(0.7f)};
    c.text({24, 670}, "Small text stays legible at 11 units; outlines draw under the fill.", tiny);
  }

 private:
  float time_ = 0;
};

}  // namespace

std::unique_ptr<Node> make_engine_scene() {
  auto root = std::make_unique<Node>("EngineScene");
  auto* camera = root->add<Camera2D>();
  camera->smoothing_enabled = true;
  camera->smoothing_speed = 3.0f;
  // The camera is added first because CameraDrift needs its pointer.
  root->add<CameraDrift>(camera);
  root->add<Backdrop>();
  root->add<Shapes>();
  auto* quad = root->add<GradientQuad>();
  quad->position = {420, 170};
  quad->rotation = 0.12f;
  auto* group = root->add<OpacityGroup>();
  group->position = {120, 190};
  auto* ui = root->add<CanvasLayer>(10, "Captions");
  ui->add<Captions>();
  return root;
}

}  // namespace umbra
