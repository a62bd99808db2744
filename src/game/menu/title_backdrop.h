// The title screen's backdrop: the floor with its halo round Oggle, the
// dust, and the vignette that darkens all of it and Oggle towards the edges
// (the orbs and the title's words lie over the vignette).
//
// On a CPU rasteriser every full-screen layer costs about as much as the
// rest of the frame, so the vignette is baked into a second, opaque copy of
// the floor, and only the part of the screen under Oggle (rectangles of
// whole cells round the shapes its drawing stays in) is drawn in layers as
// before: the plain floor, the dust, Oggle, then the vignette over that part
// alone. Dust elsewhere lies on the baked floor with the vignette laid on
// its colour at its centre, which comes to the same pixels:
//   V over (M over B)  =  M' over (V over B),  M' = (1 - Va)·M + Va·Vc,
// with M' keeping M's alpha.
//
// All three pictures (plain floor, vignette, baked floor) are painted once
// and again only when the view's size, its pixel scale, the halo's place or
// the floor texture change. The vignette layer stands still on the screen at
// the view's pixel scale. Main thread only; a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "platform/cell_cover.h"
#include "platform/picture.h"

namespace umbra {

class Texture;

class TitleBackdrop {
 public:
  static constexpr Color FLOOR_TINT{0.55f, 0.5f, 0.65f};
  static constexpr Color FLOOR_FILL{0.06f, 0.04f, 0.1f};
  static constexpr Color HALO{0.45f, 0.2f, 0.6f, 0.035f};
  static constexpr float HALO_RADII[] = {420, 360, 300, 240, 180, 120};
  static constexpr Color VIGNETTE_EDGE{0.01f, 0.0f, 0.03f, 0.92f};
  // The vignette's grid of coloured vertices (columns, rows).
  static constexpr int GRID_X = 32, GRID_Y = 20;
  // The layered part is made of square cells of this many pixels.
  static constexpr int CELL = 16;

  // What the pictures are painted for, and where the floor lies.
  struct View {
    Vec2 size;              // the view, in view units
    Transform2D world;      // world units to target pixels, as the floor is drawn
    Vec2 halo_centre;       // world units
    const Texture* floor = nullptr;  // tiled under FLOOR_TINT; null: a flat FLOOR_FILL
  };
  struct Mote {
    Vec2 centre;  // world units
    float radius = 0.0f;
    Color color;
  };

  TitleBackdrop();

  // The darkening's strength at a fraction of the view's width and height:
  // clear at (0.5, 0.55), VIGNETTE_EDGE at the distance of (1.05, 1.05).
  static float strength(Vec2 fraction);

  // Paints what changed, then draws the floor and `dust` (under the canvas's
  // world transform) with the vignette laid on, except over the cells round
  // `between` (in target pixels: what is drawn after the floor and before
  // the vignette, fringes included). There the floor and dust are plain, for
  // those layers and then draw_vignette().
  void draw_floor(Canvas& canvas, const View& view, std::span<const Capsule> between, std::span<const Mote> dust);
  // The vignette over the layered part of the last draw_floor().
  void draw_vignette(Canvas& canvas) const;
  // The vignette's colour (straight alpha) over target pixel position `p`,
  // interpolated over its grid as the rasteriser does.
  Color vignette_at(Vec2 p) const;

  // The layered part of the last draw_floor(): rectangles of target pixels
  // inside the view that don't overlap.
  std::span<const Rect2> layered() const { return layered_; }
  // Times each picture has been painted (for tests and benchmarks).
  int paints() const { return plain_.paints() + baked_.paints() + vignette_.paints(); }

 private:
  void build_grid(Vec2 size);
  void paint_floor(Canvas& c, const View& view, Vec2 corner) const;
  void paint_vignette(Canvas& c, Vec2 texel_scale) const;

  Picture plain_;
  Picture baked_;
  Picture vignette_;
  Vec2 grid_for_{-1, -1};
  std::vector<Vertex> grid_;
  std::vector<uint32_t> grid_indices_;
  // The vignette's picture covers target pixels (0, 0) to pixels_ with
  // texels_ texels.
  Vec2 pixels_;
  Vec2 texels_;
  CellCover cover_;
  std::vector<Rect2> layered_;
  std::vector<Rect2> rest_;  // the rest of the view
};

}  // namespace umbra
