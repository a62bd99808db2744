// The game's UI kit: theme and focus look, builders, panel sizes, the scaled
// layer, prompt labels, focus links, stick scrolling and confirmations.
#include <gtest/gtest.h>

#include "game/services/settings.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/focus_links.h"
#include "game/ui/prompt_label.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/stick_scroll.h"
#include "game/ui/ui.h"
#include "platform/keys.h"
#include "platform/recording_canvas.h"
#include "platform/ui/tab_container.h"
#include "fake_host.h"
#include "temp_dir.h"
#include "platform/ui_events.h"

using namespace umbra;

namespace {

using umbra::testing::key;

// Records every sound the controls of one tree play.
struct Sounds {
  std::vector<std::string> played;
  // The player keeps this object's address, so a Sounds must stay where it was built for as long
  // as a control in the tree can be pressed.
  explicit Sounds(SceneTree& tree) {
    set_ui_sound_player(tree, [this](std::string_view id) { played.emplace_back(id); });
  }
};

// The host uses the one shared theme, which ui::show_focus rewrites in place. A test that turns
// the navigation look on has to turn it off again, or the next test starts from the wrong look.
struct Screen {
  SceneTree tree;
  Control* host;
  Screen() {
    host = tree.root()->add<Control>("host");
    host->set_theme(&ui::theme());
    host->set_size({1280, 720});
  }
  // The host owns the button; the pointer returned is only good until the button is freed.
  Button* add_button(const char* text, Vec2 at = {}) {
    auto* b = host->add_child(ui::button(text));
    b->position = at;
    return b;
  }
  // Work that waits for the frame's end, such as focus links and queue_free, has taken effect once
  // this returns.
  void frame() { tree.process(1.0f / 60.0f); }
};

// Alpha counts as much as the other channels, so the right hue at the wrong opacity is not near.
bool near(Color a, Color b, float eps = 1e-4f) {
  return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
         std::fabs(a.a - b.a) < eps;
}

}  // namespace

TEST(UiKit, PanelSizeExamples) {
  // In portrait the width is the view less 32 (720 to 688) and the height is a share of the view
  // (1280 * 0.86 = 1100.8). In landscape the wanted size holds while it fits, and a 1000x600 view
  // leaves 960x560, 40 less each way.
  const struct {
    Vec2 available, landscape;
    float tall;
    Vec2 want;
  } cases[] = {
      {{720, 1280}, {1080, 600}, 0.86f, {688, 1100.8f}},
      {{1280, 720}, {1080, 600}, 0.86f, {1080, 600}},
      {{1000, 600}, {1080, 600}, 0.86f, {960, 560}},
      {{720, 800}, {1080, 600}, 0.86f, {688, 688}},  // short portrait: h - 40 wins
  };
  for (auto& c : cases) {
    Vec2 got = ui::panel_size(c.available, c.landscape, c.tall);
    EXPECT_NEAR(got.x, c.want.x, 1e-3f) << c.available.x << "x" << c.available.y;
    EXPECT_NEAR(got.y, c.want.y, 1e-3f) << c.available.x << "x" << c.available.y;
  }
}

TEST(UiKit, DerivedColoursAndThemeEntries) {
  // Darkening scales each channel by one minus the amount: 0.45 * 0.85 = 0.3825. Lightening moves
  // it that share of the way to 1: 0.45 + 0.55 * 0.2 = 0.56.
  EXPECT_TRUE(near(ui::PINK.darkened(0.15f), {0.85f, 0.3825f, 0.6375f}));
  EXPECT_TRUE(near(ui::PINK.lightened(0.2f), {1.0f, 0.56f, 0.8f}));
  EXPECT_TRUE(near(ui::BORDER.darkened(0.3f), {0.385f, 0.21f, 0.56f}));
  Theme& t = ui::theme();
  EXPECT_EQ(&t, &ui::theme()) << "one shared theme";
  EXPECT_EQ(t.default_font_size(), 22);
  StyleBox normal = *t.style("Button", "normal");
  EXPECT_TRUE(near(normal.fill, {0.13f, 0.08f, 0.2f}));
  EXPECT_EQ(normal.border, Sides::all(2));
  EXPECT_EQ(normal.corners, Corners::all(10));
  EXPECT_EQ(normal.content_margin, Sides::all(12));
  StyleBox tab = *t.style("TabContainer", "tab_selected");
  EXPECT_EQ(tab.content_margin.left, 18);
  EXPECT_EQ(tab.content_margin.top, 10);
  EXPECT_EQ(tab.corners.bottom_left, 0);
  EXPECT_EQ(tab.corners.top_left, 8);
  EXPECT_EQ(t.style("PanelContainer", "panel")->content_margin, Sides::all(24));
  EXPECT_EQ(t.style("Panel", "panel")->content_margin, Sides::all(0));
  EXPECT_EQ(t.style("Switch", "normal")->kind, StyleBox::Kind::Empty);
  // A box of kind Empty can still carry a content margin, so the kind and the margin are checked
  // apart.
  EXPECT_EQ(t.style("Switch", "normal")->content_margin, Sides::all(8));
}

TEST(UiKit, ButtonClicksFirstEvenWithoutCallback) {
  Screen s;
  std::vector<std::string> order;
  // The sound player and the callback write to one list, which is what makes their order visible.
  set_ui_sound_player(s.tree, [&](std::string_view id) { order.emplace_back(id); });
  auto* plain = s.host->add_child(ui::button("Back"));
  plain->press();
  auto* b = s.host->add_child(ui::button("Go", [&] { order.push_back("callback"); }));
  b->press();
  EXPECT_EQ(order, (std::vector<std::string>{"ui_click", "ui_click", "callback"}));
  EXPECT_EQ(plain->custom_minimum_size(), (Vec2{0, 56}));
}

TEST(UiKit, ClicksPlayThroughTheirOwnTreeOnly) {
  Screen a, b;
  std::vector<std::string> heard_a;
  set_ui_sound_player(a.tree, [&](std::string_view id) { heard_a.emplace_back(id); });
  b.add_button("Elsewhere")->press();
  EXPECT_TRUE(heard_a.empty()) << "a tree without a player is silent";
  // The button is held by its owning pointer alone and never joins a tree, so the press has no
  // sound player to look up.
  auto loose = ui::button("Loose");
  loose->press();  // outside any tree: nothing to play through, no crash
  a.add_button("Here")->press();
  EXPECT_EQ(heard_a, std::vector<std::string>{"ui_click"});
}

TEST(UiKit, DangerButtonOverridesSurviveShowFocus) {
  Screen s;
  // The danger colours are set on the button itself, while show_focus changes the shared theme.
  // The button's own styles must win in both looks.
  auto* d = s.host->add_child(ui::danger_button("Erase", {}));
  ui::show_focus(true);
  EXPECT_TRUE(near(d->styles().hover.border_color, ui::DANGER)) << "a builder's own styles are not touched";
  ui::show_focus(false);
  EXPECT_TRUE(near(d->styles().pressed.border_color, ui::DANGER.lightened(0.3f)));
}

TEST(UiKit, ShowFocusRestylesOpenControlsAndRestoresHover) {
  Screen s;
  Theme& t = ui::theme();
  // These are copies, not pointers: show_focus changes the theme's boxes in place, and a pointer
  // would only compare the theme with itself. They must be taken in the pointer look, before the
  // first show_focus(true).
  StyleBox built_hover = *t.style("Button", "hover");
  StyleBox built_hover_pressed = *t.style("Button", "hover_pressed");
  StyleBox built_tab = *t.style("TabContainer", "tab_hovered");
  StyleBox built_switch = *t.style("Switch", "hover");
  StyleBox built_check_hp = *t.style("CheckBox", "hover_pressed");
  Color built_font = *t.color("Button", "font_hover_color");
  Color built_tab_font = *t.color("TabContainer", "font_hovered_color");
  Button* b = s.add_button("Play");

  ui::show_focus(true);
  // In the navigation look hovering changes nothing, so the focus ring is the one mark of where
  // the user is. The button was built before the switch and gets no frame in between.
  EXPECT_EQ(b->styles().hover, b->styles().normal) << "an open button changes at once";
  EXPECT_EQ(b->styles().hover_pressed, b->styles().pressed);
  EXPECT_EQ(b->styles().focus, ui::focus_box());
  EXPECT_TRUE(near(b->styles().font_hover, ui::TEXT));
  EXPECT_EQ(*t.style("TabContainer", "tab_hovered"), *t.style("TabContainer", "tab_unselected"));
  EXPECT_EQ(*t.style("Switch", "hover"), *t.style("Switch", "normal"));
  EXPECT_EQ(*t.style("HSlider", "focus"), ui::focus_box());
  EXPECT_TRUE(near(*t.color("TabContainer", "font_hovered_color"), ui::MUTED));

  ui::show_focus(false);
  EXPECT_EQ(b->styles().focus.kind, StyleBox::Kind::Empty) << "no ring in pointer mode";
  EXPECT_EQ(*t.style("OptionButton", "focus"), StyleBox::empty());
  EXPECT_EQ(*t.style("Button", "hover"), built_hover);
  EXPECT_EQ(*t.style("Button", "hover_pressed"), built_hover_pressed);
  EXPECT_EQ(*t.style("TabContainer", "tab_hovered"), built_tab);
  EXPECT_EQ(*t.style("Switch", "hover"), built_switch);
  EXPECT_EQ(*t.style("CheckBox", "hover_pressed"), built_check_hp);
  EXPECT_EQ(*t.color("Button", "font_hover_color"), built_font);
  EXPECT_EQ(*t.color("TabContainer", "font_hovered_color"), built_tab_font);
  // The open button is checked as well as the theme, since it has to pick up the restored box
  // without being rebuilt.
  EXPECT_EQ(b->styles().hover, built_hover);
  // Twice on, then off: the first capture is kept, not the navigation look.
  ui::show_focus(true);
  ui::show_focus(true);
  // Had the second call captured again, it would have stored the navigation hover as the one to
  // restore, and the comparison below would be against the wrong box.
  ui::show_focus(false);
  EXPECT_EQ(*t.style("Button", "hover"), built_hover);
}

TEST(UiKit, FocusRingDrawsOutsideOnlyInNavigationLook) {
  Screen s;
  Button* b = s.add_button("Play", {100, 100});
  b->set_size({200, 56});
  b->grab_focus();
  // Counts the pink outlines that reach left of the button. The button starts at x = 100, so a
  // line with a point below that lies outside it, while a border drawn within its rectangle is not
  // counted.
  auto rings = [&] {
    RecordingCanvas canvas;
    s.tree.draw(canvas, {1280, 720});
    int n = 0;
    for (const DrawCall& c : canvas.calls()) {
      if (c.kind != DrawKind::Polyline || !near(c.color, ui::PINK)) continue;
      // Starting from a huge value means a polyline without points is never taken for a ring.
      float min_x = 1e9f;
      for (Vec2 p : c.points) min_x = std::min(min_x, p.x);
      if (min_x < 100) ++n;  // outside the button's left edge
    }
    return n;
  };
  ui::show_focus(true);
  EXPECT_EQ(rings(), 1);
  ui::show_focus(false);
  EXPECT_EQ(rings(), 0);
}

TEST(UiKit, SwitchIconAlphaAndShape) {
  Image off_dis = ui::switch_icon(false, true);
  ASSERT_EQ(off_dis.width(), 52);
  ASSERT_EQ(off_dis.height(), 28);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 52; ++x) {
      // A disabled icon is drawn at 0.45 opacity; the extra 1/255 allows for rounding to an 8-bit
      // channel.
      EXPECT_LE(off_dis.get_pixel(x, y).a, 0.45f + 1.0f / 255) << x << "," << y;
      Vec2 p{x + 0.5f, y + 0.5f};
      // The distance from the pixel's centre to a pill: the nearest point on the segment from (14,
      // 14) to (38, 14), less a radius of 13.5. For pixel (0, 0), t clamps to 0, the distance to
      // (14, 14) is about 19.1, and d is about 5.6, so it must be clear.
      float t = std::clamp((p.x - 14) / 24, 0.0f, 1.0f);
      float d = p.distance_to({14 + 24 * t, 14}) - 13.5f;
      // Pixels within half a pixel of the edge may be partly covered, so only those farther out
      // must be fully transparent.
      if (d > 0.5f) {
        EXPECT_EQ(off_dis.alpha_at(x, y), 0) << x << "," << y;
      }
    }
  Image on = ui::switch_icon(true, false);
  EXPECT_TRUE(near(on.get_pixel(38, 14), {1, 1, 1, 1}, 0.01f)) << "knob on the right when on";
  // The track is the theme's pink darkened by a tenth (0.45 * 0.9 = 0.405), and the rim below is
  // the same pink lightened by 0.2. The tolerance of 0.01 covers 8-bit rounding.
  EXPECT_TRUE(near(on.get_pixel(10, 14), {0.9f, 0.405f, 0.675f, 1}, 0.01f)) << "track";
  EXPECT_TRUE(near(on.get_pixel(26, 1), {1.0f, 0.56f, 0.8f, 1}, 0.01f)) << "rim";
  Image off = ui::switch_icon(false, false);
  EXPECT_TRUE(near(off.get_pixel(14, 14), {0.78f, 0.74f, 0.85f, 1}, 0.01f)) << "knob on the left when off";
  EXPECT_EQ(off.alpha_at(0, 0), 0);

  // The three samples are the rim, the white mark and the fill; rim and fill have the same colours
  // as the switch when on.
  Image check = ui::check_icon(true, false);
  EXPECT_TRUE(near(check.get_pixel(1, 12), {1.0f, 0.56f, 0.8f, 1}, 0.01f));
  EXPECT_TRUE(near(check.get_pixel(7, 7), {1, 1, 1, 1}, 0.01f));
  EXPECT_TRUE(near(check.get_pixel(17, 12), {0.9f, 0.405f, 0.675f, 1}, 0.01f));
  Image unchecked = ui::check_icon(false, true);
  EXPECT_TRUE(near(unchecked.get_pixel(12, 12), {0.16f, 0.12f, 0.22f, 0.45f}, 0.01f));
}

TEST(UiKit, ScreenPanelShowsAtItsSizeAndStopsClicks) {
  Screen s;
  Button* behind = s.add_button("Behind", {10, 10});
  int presses = 0;
  behind->pressed.connect([&] { ++presses; });
  auto sp = ui::screen_panel({560, 300}, 0.55f);
  // The panel pointer is kept for the checks below. The root owns what is built under it, so panel
  // and body stay valid after the root moves into the host.
  PanelContainer* panel = sp.panel;
  sp.body->add_child(ui::label("Hello"));
  s.host->add_child(std::move(sp.root));
  // Rectangles are only settled by a layout pass. A 560x300 panel centred in 1280x720 then starts
  // at (1280 - 560) / 2 = 360 and (720 - 300) / 2 = 210.
  ui_flush_layout(s.host);
  EXPECT_EQ(panel->screen_rect(), (Rect2{360, 210, 560, 300}));
  EXPECT_FLOAT_EQ(sp.body->get_constant("separation"), 12);
  InputEvent press;
  press.type = InputType::MouseButton;
  press.mouse_button = MouseButton::Left;
  press.pressed = true;
  // This point is ten pixels in from the corner of the button behind and well outside the panel,
  // so only the backdrop stands between them.
  press.position = {20, 20};
  s.tree.dispatch_input(press);
  InputEvent release = press;
  release.pressed = false;
  // The release is copied from an event that was already dispatched, so its handled mark is
  // cleared to let it count as a new event.
  release.handled = false;
  s.tree.dispatch_input(release);
  EXPECT_EQ(presses, 0) << "the backdrop swallows clicks";
}

// Settings gets pointers to the host and the action map. They are declared before it and so
// destroyed after it; keep that order. The temporary directory keeps the test off any real
// settings file.
struct SettingsFixture {
  umbra::testing::TempDir dir;
  umbra::testing::FakeHost host;  // a display, so the device watch follows input
  InputMap actions;
  std::unique_ptr<Settings> settings;
  SettingsFixture() {
    SettingsDesc d;
    d.data_dir = dir.data_str();
    d.actions = &actions;
    d.host = &host;
    d.carry_over = false;
    settings = std::make_unique<Settings>(d);
  }
};

TEST(UiKit, ScaledLayerFollowsInterfaceSize) {
  // The fixture comes before the tree so that the settings outlive the layer that listens to them.
  SettingsFixture f;
  f.settings->set_value(settings::UI_SCALE, 150);
  SceneTree tree;
  tree.set_view_size({1920, 1080});
  auto* layer = tree.root()->add<ScaledLayer>(f.settings.get(), 3);
  Control* root = layer->root();
  EXPECT_EQ(root->name(), "Root");
  EXPECT_EQ(root->own_theme(), &ui::theme());
  EXPECT_EQ(root->mouse_filter, MouseFilter::Pass);
  // At 150% the root is laid out in 1920 / 1.5 by 1080 / 1.5 units and the layer's transform
  // enlarges it to fill the view.
  EXPECT_EQ(root->size(), (Vec2{1280, 720}));
  EXPECT_FLOAT_EQ(layer->layer_transform.scale().x, 1.5f);
  auto sp = ui::screen_panel(ui::panel_size({1280, 720}, {1060, 600}, 0.86f));
  PanelContainer* panel = sp.panel;
  root->add_child(std::move(sp.root));
  ui_flush_layout(root);
  // The screen rectangle includes the layer's scale: 1060x600 units cover 1590x900 pixels.
  EXPECT_EQ(panel->screen_rect().size, (Vec2{1060 * 1.5f, 600 * 1.5f}));
  // Changing the setting with the menu open lays it out again at once.
  f.settings->set_value(settings::UI_SCALE, 100);
  ui_flush_layout(root);
  EXPECT_EQ(root->size(), (Vec2{1920, 1080}));
  EXPECT_EQ(panel->screen_rect().size, (Vec2{1060, 600}));
  // Removed layers stop listening.
  auto owned = tree.root()->remove_child(layer);
  // The caller now owns the layer, which keeps it alive to be read. Its scale must still be the
  // 1.0 from the 100% setting, not 2.0.
  f.settings->set_value(settings::UI_SCALE, 200);
  EXPECT_FLOAT_EQ(static_cast<ScaledLayer*>(owned.get())->ui_scale(), 1.0f);
}

TEST(UiKit, PromptLabelFollowsDeviceAndBindings) {
  SettingsFixture f;
  Settings& s = *f.settings;
  SceneTree tree;
  // Counts the runs of the text maker, so that a remake can be told apart from a text that merely
  // looks the same.
  int made = 0;
  auto owned = ui::prompt_label(&s, [&] {
    ++made;
    return s.move_prompt();
  });
  // Taken before ownership moves into the tree, which happens only after the empty text has been
  // checked.
  PromptLabel* label = owned.get();
  EXPECT_TRUE(label->text().empty()) << "made when it enters the screen";
  tree.root()->add_child(std::move(owned));
  std::string keyboard = label->text();
  EXPECT_FALSE(keyboard.empty());
  InputEvent pad;
  pad.type = InputType::PadButton;
  pad.pressed = true;
  pad.button = 0;
  // The event goes straight to the settings, not through the tree, so the label can only learn of
  // the change from them.
  s.handle_input(pad);
  ASSERT_TRUE(s.using_pad());
  EXPECT_NE(label->text(), keyboard) << "a pad touch changes the prompt";
  s.handle_input(key(KEY_W));
  EXPECT_EQ(label->text(), keyboard);
  int before = made;
  s.rebind(settings::KEYS, "move_up", KEY_I);
  EXPECT_GT(made, before) << "a rebinding makes it again";
  EXPECT_NE(label->text(), keyboard);
  EXPECT_EQ(label->font_size(), 16);
  EXPECT_EQ(ui::binding_text(s, "pause"), s.prompt("pause"));
}

TEST(UiKit, BindingTextIsEmptyOnMobile) {
  umbra::testing::TempDir dir;
  InputMap actions;
  SettingsDesc d;
  d.data_dir = dir.data_str();
  d.actions = &actions;
  d.carry_over = false;
  d.flags.is_mobile = true;
  Settings s(d);
  EXPECT_EQ(ui::binding_text(s, "pause"), "");
}

// --- focus links --------------------------------------------------------------

TEST(UiFocusLinks, ColumnWithoutWrapStepsPastTheEnd) {
  Screen s;
  Button* a = s.add_button("A", {0, 0});
  Button* b = s.add_button("B", {0, 70});
  Button* c = s.add_button("C", {0, 140});
  Button* p = s.add_button("P", {400, 400});
  // The two nulls leave out the side controls, false turns wrapping off, and the last argument is
  // where Down goes from the final item.
  ui::link_column({a, b, c}, nullptr, nullptr, false, p);
  EXPECT_EQ(c->focus_neighbor(Side::Bottom), nullptr) << "links wait for the frame's end";
  s.frame();
  c->grab_focus();
  s.tree.dispatch_input(key(KEY_DOWN));
  EXPECT_TRUE(p->has_focus());
  a->grab_focus();
  s.tree.dispatch_input(key(KEY_UP));
  EXPECT_TRUE(a->has_focus()) << "up from the first stays";
  s.tree.dispatch_input(key(KEY_LEFT));
  EXPECT_TRUE(a->has_focus()) << "no side control: the item itself";
  // Tab order follows the column too, not only the arrow keys.
  EXPECT_EQ(b->focus_next(), c);
  EXPECT_EQ(b->focus_previous(), a);
}

TEST(UiFocusLinks, RowWithARemovedUpControlStaysPut) {
  Screen s;
  Button* up = s.add_button("Up", {0, 0});
  Button* a = s.add_button("A", {0, 100});
  Button* b = s.add_button("B", {200, 100});
  ui::link_row({a, b}, up);
  // The button is freed after the links are asked for but before they are made. The linking has to
  // notice that it is gone and fall back to each item itself, or the neighbour would point at a
  // dead control.
  up->queue_free();
  s.frame();
  EXPECT_EQ(a->focus_neighbor(Side::Top), a);
  EXPECT_EQ(b->focus_neighbor(Side::Top), b);
  EXPECT_EQ(a->focus_neighbor(Side::Left), b) << "wraps";
  EXPECT_EQ(b->focus_neighbor(Side::Right), a);
  a->grab_focus();
  s.tree.dispatch_input(key(KEY_UP));
  EXPECT_TRUE(a->has_focus());
}

TEST(UiFocusLinks, RowDropsHiddenItemsAndOneItemWraps) {
  Screen s;
  Button* a = s.add_button("A", {0, 0});
  Button* hidden = s.add_button("H", {100, 0});
  Button* c = s.add_button("C", {200, 0});
  hidden->hide();
  ui::link_row({a, hidden, c});
  Button* solo = s.add_button("S", {0, 300});
  ui::link_row({solo});
  s.frame();
  // A row closes up over a hidden item, unlike a grid, which keeps its place.
  EXPECT_EQ(a->focus_neighbor(Side::Right), c);
  EXPECT_EQ(solo->focus_neighbor(Side::Left), solo);
  EXPECT_EQ(solo->focus_next(), solo);
}

TEST(UiFocusLinks, SixItemGridInFourColumns) {
  Screen s;
  std::vector<Control*> items;
  for (int i = 0; i < 6; ++i) items.push_back(s.add_button("i", {float(i % 4) * 150, float(i / 4) * 100}));
  Button* down = s.add_button("D", {0, 400});
  // The rows are items 0 to 3 and 4 to 5. Item 5 is in column 1, so Up is 5 - 4 = 1, and Right
  // wraps within the short row to item 4.
  ui::link_grid(items, 4, nullptr, down);
  s.frame();
  Control* i5 = items[5];
  EXPECT_EQ(i5->focus_neighbor(Side::Left), items[4]);
  EXPECT_EQ(i5->focus_neighbor(Side::Right), items[4]);
  EXPECT_EQ(i5->focus_neighbor(Side::Top), items[1]);
  EXPECT_EQ(i5->focus_neighbor(Side::Bottom), down);
  // Item 2 would go to 2 + 4 = 6, past the last index of 5, so Down leaves the grid. Item 1 has 1
  // + 4 = 5 below it and stays inside.
  EXPECT_EQ(items[2]->focus_neighbor(Side::Bottom), down);
  EXPECT_EQ(items[3]->focus_neighbor(Side::Bottom), down);
  EXPECT_EQ(items[1]->focus_neighbor(Side::Bottom), items[5]);
  EXPECT_EQ(items[0]->focus_neighbor(Side::Left), items[3]) << "rows wrap";
  EXPECT_EQ(items[0]->focus_neighbor(Side::Top), items[0]) << "no up control";
  EXPECT_EQ(items[0]->focus_next(), nullptr) << "grids leave the Tab order alone";
}

TEST(UiFocusLinks, GridSkipsHiddenItemsButKeepsTheirPlaces) {
  Screen s;
  std::vector<Control*> items;
  for (int i = 0; i < 6; ++i) items.push_back(s.add_button("i", {float(i % 3) * 150, float(i / 3) * 100}));
  Button* up = s.add_button("Tabs", {0, -100});
  items[4]->hide();
  ui::link_grid(items, 3, up, nullptr);
  s.frame();
  EXPECT_EQ(items[4]->focus_neighbor(Side::Left), nullptr) << "a hidden item is not linked";
  // Positions are counted over the full list: below item 1 is 1 + 3 = 4, although item 4 is
  // hidden. Dropping it first would shift item 5 into the wrong column.
  EXPECT_EQ(items[1]->focus_neighbor(Side::Bottom), items[4]) << "indices keep their places";
  EXPECT_EQ(items[5]->focus_neighbor(Side::Left), items[4]);
  EXPECT_EQ(items[2]->focus_neighbor(Side::Top), up);
  EXPECT_EQ(items[5]->focus_neighbor(Side::Bottom), items[5]) << "no down control: the item itself";
}

TEST(UiFocusLinks, BottomButtonsRememberTheEntry) {
  Screen s;
  Button* a = s.add_button("A", {0, 0});
  Button* b = s.add_button("B", {200, 0});
  Button* back = s.add_button("Back", {0, 300});
  ui::remember_focus({a, b}, {back});
  b->grab_focus();
  // No frame is run here: the Back button's upward link moves as soon as an entry takes focus.
  EXPECT_EQ(back->focus_neighbor(Side::Top), b);
  back->grab_focus();
  s.tree.dispatch_input(key(KEY_UP));
  EXPECT_TRUE(b->has_focus());
  back->hide();
  a->grab_focus();
  EXPECT_EQ(back->focus_neighbor(Side::Top), b) << "a hidden button is left alone";
}

// --- stick scroll ----------------------------------------------------------------

TEST(UiStickScroll, DeadZoneAndWholeUnits) {
  // Full tilt moves 15 units in a frame of 1/60 s. Half tilt would be 7.5, which is cut towards
  // zero in both directions, giving 7 and -7 rather than -8.
  const struct {
    float y;
    float per_frame;
  } cases[] = {{0.2f, 0}, {-0.2f, 0}, {0.5f, 7}, {-0.5f, -7}, {1.0f, 15}};
  for (auto c : cases) {
    SceneTree tree;
    auto* area = tree.root()->add<ScrollContainer>();
    auto* content = area->add<Control>();
    content->set_custom_minimum_size({100, 5000});
    area->set_size({100, 200});
    ui_flush_layout(area);
    // Starting well inside the range of 5000 - 200 leaves room both ways, so no limit hides a
    // wrong step.
    area->set_scroll_vertical(1000);
    ui::stick_scroll(area, nullptr);
    // The cast relies on stick_scroll adding its node as the area's last child.
    auto* scroller = static_cast<StickScroll*>(area->child(area->child_count() - 1));
    // Replaces the real stick with the case's fixed value, so the test needs no pad.
    scroller->axis_source = [&] { return c.y; };
    tree.set_paused(true);  // also while paused
    for (int i = 0; i < 4; ++i) tree.process(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(area->scroll_vertical(), 1000 + 4 * c.per_frame) << c.y;
    area->hide();
    tree.process(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(area->scroll_vertical(), 1000 + 4 * c.per_frame) << "a hidden area does not scroll";
  }
}

// --- confirmations ---------------------------------------------------------------

TEST(UiConfirm, ThreeStepsCountAndOnlyTheLastYesRuns) {
  Screen s;
  Sounds sounds(s.tree);
  Button* opener = s.add_button("Erase All Progress", {0, 600});
  int ran = 0;
  // Noted inside the action itself, since a check afterwards could not tell whether focus came
  // back before or after it ran.
  bool focus_on_opener_when_run = false;
  ConfirmDialog* d = ui::confirm(
      s.host, {"Erase everything?", "Really?", "Last chance."},
      [&] {
        ++ran;
        focus_on_opener_when_run = opener->has_focus();
      },
      "Erase everything", true, opener);
  EXPECT_EQ(s.host->child(s.host->child_count() - 1), d) << "the host's last child";
  s.frame();
  EXPECT_TRUE(d->no_button()->has_focus()) << "an accidental accept never confirms";
  const char* counts[] = {"Confirmation 1 of 3", "Confirmation 2 of 3", "Confirmation 3 of 3"};
  for (int step = 0; step < 3; ++step) {
    EXPECT_EQ(d->step_label()->text(), counts[step]);
    EXPECT_TRUE(d->step_label()->visible);
    EXPECT_EQ(d->message_label()->text(), d->steps()[size_t(step)]);
    EXPECT_EQ(ran, 0);
    d->yes_button()->press();
    // The last Yes closes the dialog, so only the first two steps hand focus back to No, which
    // makes a repeated accept harmless.
    if (step < 2) {
      EXPECT_TRUE(d->no_button()->has_focus());
    }
  }
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(focus_on_opener_when_run) << "focus is back on the opener before the action";
  EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "ui_click"), 3);
  s.frame();
  // The dialog is gone by now, so d must not be used past this frame.
  EXPECT_EQ(s.host->child(s.host->child_count() - 1), opener) << "removed at the frame's end";
}

TEST(UiConfirm, CancelAtAnyStepRunsNothingAndStaysInTheDialog) {
  for (int cancel_at = 0; cancel_at < 3; ++cancel_at) {
    Screen s;
    Sounds sounds(s.tree);
    Button* opener = s.add_button("Erase", {0, 600});
    // Counts only the keys that nothing above has consumed, standing in for the screen under the
    // dialog.
    struct HostSpy : Node {
      int cancels = 0, pauses = 0;
      void unhandled_input(const InputEvent& e) override {
        if (e.type == InputType::Key && e.key == KEY_ESCAPE) ++cancels;
        if (e.type == InputType::Key && e.key == KEY_P) ++pauses;
      }
    };
    auto* spy = s.tree.root()->add<HostSpy>();
    int ran = 0;
    ConfirmDialog* d = ui::confirm(s.host, {"One", "Two", "Three"}, [&] { ++ran; }, "Erase", true, opener);
    s.frame();
    // Each Yes moves one step on: with cancel_at 2 the dialog is at its third and last question
    // when Escape arrives.
    for (int i = 0; i < cancel_at; ++i) d->yes_button()->press();
    s.tree.dispatch_input(key(KEY_P));
    EXPECT_EQ(spy->pauses, 1) << "other keys still reach the screen below";
    // Drops the clicks of the Yes presses so that the list below holds the cancel's own click
    // alone.
    sounds.played.clear();
    s.tree.dispatch_input(key(KEY_ESCAPE));
    EXPECT_TRUE(d->closed());
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(spy->cancels, 0) << "cancel closes only the dialog";
    EXPECT_EQ(sounds.played, std::vector<std::string>{"ui_click"});
    EXPECT_TRUE(opener->has_focus());
    // Other keys still reach the screen below.
    s.frame();
    // The same key, after the frame that removes the dialog, reaches the screen again.
    s.tree.dispatch_input(key(KEY_ESCAPE));
    EXPECT_EQ(spy->cancels, 1);
  }
}

TEST(UiConfirm, OneStepHidesTheCounterAndKeysStayInTheRow) {
  Screen s;
  Button* opener = s.add_button("Quit to Main Menu", {0, 600});
  ConfirmDialog* d = ui::confirm(s.host, {"Quit the run?"}, [] {}, "Quit to Menu", false, opener);
  s.frame();
  EXPECT_FALSE(d->step_label()->visible);
  EXPECT_EQ(d->step_label()->text(), "");
  EXPECT_EQ(d->yes_button()->text(), "Quit to Menu");
  // Focus starts on No, to the left of Yes, so one step right lands on Yes and a second comes
  // round to No.
  s.tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_TRUE(d->yes_button()->has_focus());
  s.tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_TRUE(d->no_button()->has_focus()) << "the row wraps";
  s.tree.dispatch_input(key(KEY_DOWN));
  EXPECT_TRUE(d->no_button()->has_focus()) << "focus cannot leave the dialog";
  // "No, Go Back" hands focus back, unless the opener was hidden meanwhile.
  opener->hide();
  d->no_button()->press();
  // A hidden control must not be given focus, so closing leaves the opener without it.
  EXPECT_FALSE(opener->has_focus());
  EXPECT_TRUE(d->closed());
}

TEST(UiConfirm, ExtraButtonClosesThenActs) {
  Screen s;
  Button* begin = s.add_button("Begin", {0, 600});
  std::vector<std::string> events;
  ConfirmDialog* d = ui::confirm(
      s.host, {"A saved run exists."}, [&] { events.push_back("new"); }, "Start New Run", true, begin,
      {{"Continue Saved Run", [&] { events.push_back(begin->has_focus() ? "continue after close" : "continue"); }}});
  s.frame();
  auto* row = d->no_button()->parent();
  // The casts below depend on this order: No first, the extra button in the middle, Yes last.
  ASSERT_EQ(row->child_count(), 3u);
  auto* extra = static_cast<Button*>(row->child(1));
  EXPECT_EQ(extra->text(), "Continue Saved Run");
  EXPECT_EQ(static_cast<Button*>(row->child(2))->text(), "Start New Run");
  extra->press();
  EXPECT_TRUE(d->closed());
  // A single entry also shows that the Yes action did not run. Its wording records that focus was
  // already back on Begin when the extra action started.
  EXPECT_EQ(events, std::vector<std::string>{"continue after close"});
}
