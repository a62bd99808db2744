// Every screen at every Interface Size in a wide, a tall and a small window
// fits: each visible control lies inside the window, no two controls a
// player can press overlap, a centred panel is not pushed off-centre by its
// content, and the now-playing card of a song that starts there hides none
// of them nor shows under a menu. (1024 x 600 pixels lay out as 1280 x 750 units.)
#include <gtest/gtest.h>

#include "app/screen_world.h"
#include "game/audio/now_playing.h"
#include "game/run/game_screen.h"
#include "game/ui/hud.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_container.h"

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

// A song with a long title and an artist: the largest card a song shows.
TrackRef long_song() {
  auto t = std::make_shared<Track>();
  t->title = "The Long Way Through the Dark";
  t->artist = "Umbra Ensemble";
  t->length = 227.0;
  return t;
}

// Whether a menu drawn over the card shows a panel.
bool panel_above_card(const std::vector<UiTreeEntry>& all) {
  for (const UiTreeEntry& e : all)
    if (e.kind == "panel" && e.control && e.control->canvas_layer() > NowPlaying::LAYER) return true;
  return false;
}

// The card, once faded in, covers no control drawn below it that takes
// input (the shop's bottom row at 150 % sat under its corner), and no panel
// of a menu drawn above it shows over it (the options panel in a tall
// window cut the card in half).
void expect_card_clear(const NowPlaying& card, const std::vector<UiTreeEntry>& all) {
  if (!card.card()->visible) return;
  Rect2 spot = card.card()->screen_rect();
  int layer = 0;
  for (const UiTreeEntry& e : all) {
    // A tab has no control of its own: it is in its bar's layer.
    if (e.control) layer = e.control->canvas_layer();
    Rect2 both = spot.intersection(e.rect);
    bool overlaps = both.size.x > SLACK && both.size.y > SLACK;
    if (layer > NowPlaying::LAYER && e.kind == "panel") {
      EXPECT_FALSE(overlaps) << "the now-playing card shows under " << where(e);
      continue;
    }
    if (layer >= NowPlaying::LAYER || !e.top || !(e.interactive || e.focusable)) continue;
    EXPECT_FALSE(overlaps) << "the now-playing card covers " << where(e);
  }
}

class EveryScreenFits : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EveryScreenFits, InsideTheWindowWithoutOverlaps) {
  const ScreenCase& c = GetParam();
  for (const Window& win : WINDOWS)
    for (int scale : SCALES) {
      SCOPED_TRACE(c.label() + " in " + win.name + " at " + std::to_string(scale) + "%");
      ScreenWorld w(win.view, scale, {.music = true});
      w.open(c);
      auto* card = w.tree.root()->add<NowPlaying>(w.music->playback(), *w.settings);
      card->announce(long_song());
      for (int i = 0; i < 40; ++i) w.frame();
      ASSERT_NEAR(card->card()->opacity(), 1.0f, 1e-3f);
      std::vector<UiTreeEntry> all = w.entries();
      // Under a menu's panel filling the window it may have nowhere to go, and hides.
      if (!panel_above_card(all)) {
        EXPECT_TRUE(card->seated()) << "the card found no free spot";
      }
      EXPECT_EQ(card->card()->visible, card->seated());
      expect_card_clear(*card, all);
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
      // A centred panel whose content outgrew the room it was given sits
      // off-centre, its right side cut close (the records table at 150 %).
      for (const UiTreeEntry& e : all) {
        if (e.kind != "panel" || !e.control || !dynamic_cast<const CenterContainer*>(e.control->parent())) continue;
        Rect2 r = e.control->screen_rect();
        // The container puts the panel on whole units.
        float unit = e.control->screen_transform().uniform_scale();
        EXPECT_NEAR(r.position.x, win.view.x - r.end().x, unit + SLACK) << "off-centre: " << where(e);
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

template <class T>
T* first_below(Node* root, std::string_view name = {}) {
  for (const auto& c : root->children()) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && (name.empty() || c->name() == name)) return t;
    if (T* deeper = first_below<T>(c.get(), name)) return deeper;
  }
  return nullptr;
}

template <class T>
T* first_above(Node* node) {
  for (Node* p = node->parent(); p; p = p->parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

bool holds(const Rect2& outer, const Rect2& inner) {
  Rect2 grown{outer.position - Vec2{SLACK, SLACK}, outer.size + Vec2{2 * SLACK, 2 * SLACK}};
  return grown.intersection(inner) == inner;
}

// The Data tab's buttons keep one width, the longest caption taking a
// smaller font where the panel is narrow (at 150 % in a tall window it
// stood out past the others and pushed the panel wider).
TEST(OptionsFits, DataButtonsKeepOneWidth) {
  for (const Window& win : WINDOWS)
    for (int scale : SCALES) {
      SCOPED_TRACE(std::string(win.name) + " at " + std::to_string(scale) + "%");
      ScreenWorld w(win.view, scale);
      w.open({"options", int(TAB_ORDER.size()) - 1});
      std::vector<Rect2> widths;
      for (const char* name : {"Reset All Settings", "Erase Run History and Records", "Erase All Progress"}) {
        auto* entry = first_below<Control>(w.tree.root(), name);
        ASSERT_NE(entry, nullptr) << name;
        auto* button = first_below<Button>(entry);
        ASSERT_NE(button, nullptr) << name;
        widths.push_back(button->screen_rect());
      }
      for (const Rect2& r : widths) EXPECT_NEAR(r.size.x, widths.front().size.x, SLACK);
    }
}

// However small the window or large the Interface Size, a card whose button
// has the focus shows whole (its title with its button), and the purse
// above the cards stays in view while the player shops.
TEST(ShopFits, AFocusedCardShowsWholeWithThePurse) {
  for (const Window& win : WINDOWS)
    for (int scale : SCALES) {
      SCOPED_TRACE(std::string(win.name) + " at " + std::to_string(scale) + "%");
      ScreenWorld w(win.view, scale);
      w.open({"shop"});
      GameScreen* m = first_below<GameScreen>(w.tree.root());
      ASSERT_NE(m, nullptr);
      ASSERT_NE(m->hud_ui, nullptr);
      Rect2 window{{0, 0}, win.view};
      std::vector<Button*> buttons = m->hud_ui->card_buttons;
      ASSERT_EQ(buttons.size(), 4u);
      for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE("card " + std::to_string(i));
        buttons[i]->grab_focus();
        w.frame();
        ui_flush_layout(w.tree.root());
        Control* card = buttons[i];
        while (card && card->name() != "OfferCard") card = first_above<Control>(card);
        ASSERT_NE(card, nullptr);
        auto* view = first_above<ScrollContainer>(card);
        Rect2 seen = view ? view->screen_rect().intersection(window) : window;
        EXPECT_TRUE(holds(seen, card->screen_rect()));
        auto* purse = first_below<Label>(m->hud_ui->overlay, "Purse");
        ASSERT_NE(purse, nullptr);
        EXPECT_TRUE(holds(window, purse->screen_rect()));
        if (ScrollContainer* around = first_above<ScrollContainer>(purse)) {
          EXPECT_TRUE(holds(around->screen_rect(), purse->screen_rect()));
        }
        if (HasFailure()) return;
      }
    }
}

// Where the shop fits, or misses by a line's rounding, it shows whole
// without a scroll bar.
TEST(ShopFits, NoScrollBarWhereTheShopFits) {
  struct Case {
    Window win;
    int scale;
  };
  for (const Case& c : {Case{WINDOWS[0], 100}, Case{WINDOWS[2], 100}, Case{WINDOWS[2], 125}}) {
    SCOPED_TRACE(std::string(c.win.name) + " at " + std::to_string(c.scale) + "%");
    ScreenWorld w(c.win.view, c.scale);
    w.open({"shop"});
    GameScreen* m = first_below<GameScreen>(w.tree.root());
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->hud_ui->card_buttons.empty());
    auto* area = first_above<ScrollContainer>(m->hud_ui->card_buttons.front());
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->bar_visible());
    EXPECT_FLOAT_EQ(area->max_scroll(), 0.0f);
  }
}

// Every control of the top layer in a scroll area, scrolled or not.
void collect_scrolled(Node* n, std::vector<Control*>& out) {
  if (!n->visible || n->is_queued_for_deletion()) return;
  if (auto* c = dynamic_cast<Control*>(n); c && c->focus_mode == FocusMode::All && c->can_take_focus() &&
                                           c->in_top_layer() && first_above<ScrollContainer>(c))
    out.push_back(c);
  for (size_t i = 0; i < n->child_count(); ++i) collect_scrolled(n->child(i), out);
}

class EveryScrolledControl : public ::testing::TestWithParam<ScreenCase> {};

// A control that takes the focus in a scroll area shows its whole focus
// ring: the area scrolls it into view with the ring's margin (the shop's
// bottom row at 150 % and the Audio tab's lowest button lost the ring's
// bottom edge).
TEST_P(EveryScrolledControl, ShowsItsWholeFocusRing) {
  const ScreenCase& c = GetParam();
  const float ring = ui::focus_box().expand_margin.bottom;
  for (const Window& win : WINDOWS)
    for (int scale : {125, 150}) {
      SCOPED_TRACE(c.label() + " in " + win.name + " at " + std::to_string(scale) + "%");
      ScreenWorld w(win.view, scale);
      w.open(c);
      std::vector<Control*> scrolled;
      collect_scrolled(w.tree.root(), scrolled);
      for (Control* f : scrolled) {
        f->grab_focus();
        w.frame();
        ui_flush_layout(w.tree.root());
        auto* area = first_above<ScrollContainer>(f);
        float k = f->screen_transform().uniform_scale();
        Rect2 r = f->screen_focus_rect();
        Rect2 with_ring{r.position - Vec2{ring, ring} * k, r.size + Vec2{2 * ring, 2 * ring} * k};
        Rect2 seen = area->screen_rect();
        Rect2 grown{seen.position - Vec2{0.5f, 0.5f}, seen.size + Vec2{1, 1}};
        EXPECT_TRUE(grown.intersection(with_ring) == with_ring)
            << f->name() << " ring " << with_ring.position.x << "," << with_ring.position.y << " " << with_ring.size.x
            << "x" << with_ring.size.y << " cut by its area " << seen.position.x << "," << seen.position.y << " "
            << seen.size.x << "x" << seen.size.y;
        if (HasFailure()) return;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScrolledControl, ::testing::ValuesIn(every_screen()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           std::string n = info.param.label();
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenFits, ::testing::ValuesIn(every_screen()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           std::string n = info.param.label();
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace umbra::testing
