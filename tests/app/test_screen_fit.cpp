// Every screen at every Interface Size in a wide, a tall and a small window
// fits: each visible control lies inside the window and no two controls a
// player can press overlap. (1024 x 600 pixels lay out as 1280 x 750 units.)
#include <gtest/gtest.h>

#include "app/screen_world.h"

namespace umbra::testing {
namespace {

struct Window {
  const char* name;
  Vec2 view;
};
constexpr Window WINDOWS[] = {{"1280x720", {1280, 720}}, {"720x1280", {720, 1280}}, {"1024x600", {1280, 750}}};
constexpr int SCALES[] = {100, 125, 150};
// Rounding of text and borders may stray this far.
constexpr float SLACK = 1.0f;

std::string where(const UiTreeEntry& e) {
  char b[96];
  std::snprintf(b, sizeof b, " at (%.0f, %.0f) %.0f x %.0f", e.rect.position.x, e.rect.position.y, e.rect.size.x,
                e.rect.size.y);
  return e.kind + " '" + e.text + "'" + b;
}

// Whether one rectangle holds the other: a card's inner parts, a tab inside its bar.
bool nested(const UiTreeEntry& a, const UiTreeEntry& b) {
  return (a.control && b.control && (a.control->is_ancestor_of(b.control) || b.control->is_ancestor_of(a.control)));
}

class EveryScreenFits : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EveryScreenFits, InsideTheWindowWithoutOverlaps) {
  const ScreenCase& c = GetParam();
  for (const Window& win : WINDOWS)
    for (int scale : SCALES) {
      SCOPED_TRACE(c.label() + " in " + win.name + " at " + std::to_string(scale) + "%");
      ScreenWorld w(win.view, scale, {.music = true});
      w.open(c);
      std::vector<UiTreeEntry> all = w.entries();
      ASSERT_FALSE(all.empty());
      Rect2 window{{-SLACK, -SLACK}, win.view + Vec2{2 * SLACK, 2 * SLACK}};
      bool has_back_or_primary = false;
      for (const UiTreeEntry& e : all) {
        EXPECT_TRUE(window.intersection(e.rect) == e.rect) << "off the window: " << where(e);
        if (e.top && e.kind == "button" && !e.disabled) has_back_or_primary = true;
      }
      if (c.scene != "hud" && c.scene != "title") {
        EXPECT_TRUE(has_back_or_primary) << "no button to press";
      }
      std::vector<const UiTreeEntry*> pressable;
      for (const UiTreeEntry& e : all)
        if (e.top && e.interactive) pressable.push_back(&e);
      for (size_t i = 0; i < pressable.size(); ++i)
        for (size_t j = i + 1; j < pressable.size(); ++j) {
          const UiTreeEntry& a = *pressable[i];
          const UiTreeEntry& b = *pressable[j];
          if (nested(a, b)) continue;
          Rect2 both = a.rect.intersection(b.rect);
          EXPECT_FALSE(both.size.x > SLACK && both.size.y > SLACK) << where(a) << " overlaps " << where(b);
        }
      if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenFits, ::testing::ValuesIn(every_screen()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           std::string n = info.param.label();
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace umbra::testing
