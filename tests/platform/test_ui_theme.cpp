// Themes, overrides and style boxes.
#include <gtest/gtest.h>

#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"


using namespace umbra;

namespace {

// Keeps the outlines a style box draws.
class OutlineCanvas final : public NullCanvas {
 public:
  // Each draw call replaces what the one before it stored, so these hold the last shape of each
  // kind. An empty vector means that no such shape was drawn.
  std::vector<Vec2> fill_points, line_points;
  float line_width = 0;
  // The points are copied because a span does not own them, and the tests read them after draw()
  // has returned.
  void polygon(std::span<const Vec2> p, Color) override { fill_points.assign(p.begin(), p.end()); }
  void polyline(std::span<const Vec2> p, Color, float width, bool) override {
    line_points.assign(p.begin(), p.end());
    line_width = width;
  }
};

// Starts from an inverted box that the first point closes. An empty list would leave it inverted,
// with a size of -2e9, so callers need at least one point.
Rect2 bounds(const std::vector<Vec2>& pts) {
  Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (Vec2 p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo, hi - lo};
}

}  // namespace

TEST(UiTheme, OverridesWinOverKindsAndKindsOverFallback) {
  Theme theme;
  theme.set_color("Button", "font_color", {1, 0, 0});
  theme.set_color("CheckBox", "font_color", {0, 1, 0});
  Control root;
  root.set_theme(&theme);
  auto* b = root.add<Button>("b");
  auto* cb = root.add<CheckBox>("c");
  auto* sw = root.add<Switch>("s");
  EXPECT_EQ(b->styles().font, (Color{1, 0, 0}));
  EXPECT_EQ(cb->styles().font, (Color{0, 1, 0})) << "its own kind first";
  // The theme has no Switch entry yet, so the look-up moves on from Switch to Button.
  EXPECT_EQ(sw->styles().font, (Color{1, 0, 0})) << "falls back to Button entries";
  EXPECT_EQ(b->styles().normal, Theme::fallback().style("Button", "normal").value()) << "then the toolkit's defaults";
  sw->add_color_override("font_color", {0, 0, 1});
  EXPECT_EQ(sw->styles().font, (Color{0, 0, 1}));
  // Yellow would now be found under the switch's own kind, ahead of Button, so the blue can only
  // come from the override.
  theme.set_color("Switch", "font_color", {1, 1, 0});
  EXPECT_EQ(sw->styles().font, (Color{0, 0, 1})) << "the override still wins after a theme change";
}

TEST(UiTheme, ChangeRestylesOpenControlsAndResizes) {
  Theme theme;
  theme.set_style("Button", "hover", StyleBox::flat({0, 0, 0}));
  theme.set_default_font_size(20);
  SceneTree tree;
  auto* root = tree.root()->add<VBoxContainer>();
  root->set_theme(&theme);
  auto* b = root->add<Button>("Play");
  auto* l = root->add<Label>("Title");
  ui_flush_layout(root);
  float h_before = l->size().y;
  EXPECT_EQ(b->styles().hover.fill, (Color{0, 0, 0}));
  theme.set_style("Button", "hover", StyleBox::flat({1, 1, 1}));
  // Styles follow the theme at once, without a layout pass; the sizes checked further down need
  // the flush.
  EXPECT_EQ(b->styles().hover.fill, (Color{1, 1, 1}));
  theme.set_font_size("Label", "font_size", 40);
  ui_flush_layout(root);
  EXPECT_FLOAT_EQ(l->font_size(), 40);
  // The font goes from 20 to 40. The factor of 1.5 leaves room for font metrics that do not double
  // exactly.
  EXPECT_GT(l->size().y, h_before * 1.5f) << "minimum sizes follow the theme";
  // Moving a subtree under another theme restyles it too.
  Theme other;
  other.set_style("Button", "hover", StyleBox::flat({0.5f, 0.5f, 0.5f}));
  root->set_theme(&other);
  EXPECT_EQ(b->styles().hover.fill, (Color{0.5f, 0.5f, 0.5f}));
}

TEST(UiStyleBox, BorderFillAndExpandMargins) {
  OutlineCanvas canvas;
  StyleBox focus = StyleBox::flat(Color::transparent(), {1, 0, 1}, 3, 12, 0);
  focus.draw_fill = false;
  focus.expand_margin = Sides::all(3);
  focus.draw(canvas, {0, 0, 100, 40});
  EXPECT_TRUE(canvas.fill_points.empty());
  Rect2 ring = bounds(canvas.line_points);
  // The ring's middle runs 1.5 units inside the grown box: outside the control.
  EXPECT_NEAR(ring.position.x, -1.5f, 1e-3f);
  EXPECT_NEAR(ring.end().x, 101.5f, 1e-3f);
  EXPECT_NEAR(ring.end().y, 41.5f, 1e-3f);
  EXPECT_FLOAT_EQ(canvas.line_width, 3);

  OutlineCanvas c2;
  StyleBox box = StyleBox::flat({0.1f, 0.1f, 0.1f}, {1, 1, 1}, 2, 10, 12);
  box.corners.bottom_left = box.corners.bottom_right = 0;
  box.draw(c2, {10, 10, 80, 40});
  // The box spans x 10..90 and y 10..50. The fill is drawn in by half the border width, 1 unit, so
  // its edge runs at 11 and 49 under the middle of the border line.
  Rect2 fill = bounds(c2.fill_points);
  EXPECT_NEAR(fill.position.x, 11, 1e-3f);
  EXPECT_NEAR(fill.end().y, 49, 1e-3f);
  // Square bottom corners are single points; rounded top corners are arcs.
  int at_bottom_left = 0;
  for (Vec2 p : c2.fill_points)
    if (std::fabs(p.x - 11) < 1e-3f && std::fabs(p.y - 49) < 1e-3f) ++at_bottom_left;
  // A square corner must give one point, not several equal ones from an arc of radius 0.
  EXPECT_EQ(at_bottom_left, 1);
  for (Vec2 p : c2.fill_points) EXPECT_FALSE(std::fabs(p.x - 11) < 1e-3f && std::fabs(p.y - 11) < 1e-3f) << "rounded top-left";
  // The content margin of 12 comes off each side: 100 - 24 = 76 and 50 - 24 = 26. The border width
  // is not added to it.
  EXPECT_EQ(box.content_rect({0, 0, 100, 50}), (Rect2{12, 12, 76, 26}));

  OutlineCanvas c3;
  StyleBox::empty(8).draw(c3, {0, 0, 10, 10});
  EXPECT_TRUE(c3.fill_points.empty() && c3.line_points.empty());
  // An empty box draws nothing but still keeps its margin: 8 on both sides makes 16.
  EXPECT_EQ(StyleBox::empty(8).minimum_size(), (Vec2{16, 16}));
}
