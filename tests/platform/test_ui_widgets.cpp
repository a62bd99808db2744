// Tabs, tooltips, touch scrolling, wrapped labels and the leaf controls.
#include <gtest/gtest.h>

#include "platform/font.h"
#include "platform/keys.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/popup.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/tab_container.h"
#include "platform/ui_events.h"

using namespace umbra;

namespace {

using umbra::testing::key;
using umbra::testing::pointer;

}  // namespace

TEST(UiTabs, OnlyTheCurrentPageShowsAndSwitches) {
  SceneTree tree;
  auto* tabs = tree.root()->add<TabContainer>();
  auto* a = tabs->add<Control>("Video");
  auto* b = tabs->add<Control>("Audio");
  auto* c = tabs->add<Control>("Input");
  // The tall page is the one hidden at first, so the height check below passes only if hidden
  // pages count too: asked for 300, the container has to end at 400 or more.
  b->set_custom_minimum_size({300, 400});
  tabs->set_size({500, 300});
  ui_flush_layout(tabs);
  EXPECT_TRUE(a->visible);
  EXPECT_FALSE(b->visible);
  EXPECT_GE(tabs->size().y, 400) << "the tallest page sets the minimum, so switching never jumps";
  EXPECT_EQ(tabs->tab_title(2), "Input");
  // Connected after the pages are in place, so the list holds only the switches made from here on.
  std::vector<int> changes;
  tabs->tab_changed.connect([&](int i) { changes.push_back(i); });
  tabs->grab_focus();
  tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_EQ(tabs->current_tab(), 1);
  EXPECT_TRUE(b->visible);
  EXPECT_FALSE(a->visible);
  // Tab 2 is the last one, so the next step right from tab 1 has to pass over it and go round to
  // tab 0.
  tabs->set_tab_disabled(2, true);
  tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_EQ(tabs->current_tab(), 0) << "disabled tabs are skipped, and the bar wraps";
  // A click on a title selects it.
  Rect2 r = tabs->tab_rect(1);
  tree.dispatch_input(pointer(InputType::MouseButton, r.center(), true));
  EXPECT_EQ(tabs->current_tab(), 1);
  // One entry per real switch: right to 1, right past the disabled 2 to 0, click to 1. The skipped
  // tab leaves no entry.
  EXPECT_EQ(changes, (std::vector<int>{1, 0, 1}));
  ui_flush_layout(tabs);
  EXPECT_GT(b->position.y, r.end().y - 1) << "pages sit below the bar";
  (void)c;
}

TEST(UiTooltip, ShowsAfterRestingAndGoesOnLeave) {
  SceneTree tree;
  auto* b = tree.root()->add<Button>("Reroll");
  b->set_size({100, 40});
  b->tooltip_text = "New offers for memories";
  tree.dispatch_input(pointer(InputType::MouseMotion, {20, 20}));
  tree.process(0.3f);
  // The tip is a PopupLayer among the button's own children, so each check searches them afresh.
  auto has_tip = [&] {
    for (size_t i = 0; i < b->child_count(); ++i)
      if (dynamic_cast<PopupLayer*>(b->child(i))) return true;
    return false;
  };
  EXPECT_FALSE(has_tip());
  // Adds 0.6 s to the 0.3 s already rested, so a delay above 0.3 s and up to about 0.9 s passes.
  for (int i = 0; i < 3; ++i) tree.process(0.2f);
  EXPECT_TRUE(has_tip());
  tree.dispatch_input(pointer(InputType::MouseMotion, {500, 500}));
  tree.process(0.016f);
  EXPECT_FALSE(has_tip());
}

TEST(UiScroll, TouchDragMovesWithTheFinger) {
  SceneTree tree;
  auto* scroll = tree.root()->add<ScrollContainer>();
  auto* content = scroll->add<Control>();
  content->set_custom_minimum_size({100, 1000});
  // The content lies under the finger, so it has to let the touch through to the scroll container.
  // At 1000 tall in a view of 300 it leaves 700 to scroll.
  content->mouse_filter = MouseFilter::Pass;
  scroll->set_size({100, 300});
  ui_flush_layout(scroll);
  tree.dispatch_input(pointer(InputType::Touch, {50, 200}, true));
  InputEvent drag = pointer(InputType::Drag, {50, 120});
  // The finger goes up from 200 to 120, so y is negative while the scroll offset grows by the same
  // 80.
  drag.relative = {0, -80};
  tree.dispatch_input(drag);
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 80);
  // The same event object is sent twice, so a flag left by the first dispatch is cleared. From 80,
  // a pull of 500 down would give -420, which is held at 0.
  drag.handled = false;
  drag.relative = {0, 500};
  tree.dispatch_input(drag);
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 0) << "clamped at the top";
  tree.dispatch_input(pointer(InputType::Touch, {50, 200}, false));
}

TEST(UiScroll, DragStartedOnAButtonScrollsAndDoesNotPress) {
  SceneTree tree;
  auto* scroll = tree.root()->add<ScrollContainer>();
  auto* list = scroll->add<VBoxContainer>();
  std::vector<Button*> buttons;
  for (int i = 0; i < 10; ++i) {
    buttons.push_back(list->add<Button>("Entry"));
    buttons.back()->set_custom_minimum_size({100, 80});
  }
  scroll->set_size({120, 300});
  ui_flush_layout(scroll);
  int presses = 0;
  buttons[1]->pressed.connect([&] { ++presses; });
  tree.dispatch_input(pointer(InputType::Touch, {50, 100}, true));
  for (int i = 0; i < 5; ++i) {
    // Positions run 90, 80, 70, 60, 50, matching the relative steps, 50 in all. The check below
    // asks only for more than 20, which leaves room for movement spent before the drag counts as
    // scrolling.
    InputEvent drag = pointer(InputType::Drag, {50, 100.0f - 10 * float(i + 1)});
    drag.relative = {0, -10};
    tree.dispatch_input(drag);
  }
  tree.dispatch_input(pointer(InputType::Touch, {50, 50}, false));
  EXPECT_EQ(presses, 0);
  EXPECT_GT(scroll->scroll_vertical(), 20);
  EXPECT_FALSE(buttons[1]->is_held());
  // A tap with little movement still presses.
  float s = scroll->scroll_vertical();
  int taps = 0;
  buttons[3]->pressed.connect([&] { ++taps; });
  // Read after the scroll, so the tap lands where the button is now and not where it was first
  // laid out.
  Vec2 at = buttons[3]->screen_rect().center();
  tree.dispatch_input(pointer(InputType::Touch, at, true));
  InputEvent wiggle = pointer(InputType::Drag, at);
  wiggle.relative = {0, 2};
  tree.dispatch_input(wiggle);
  tree.dispatch_input(pointer(InputType::Touch, at, false));
  EXPECT_EQ(taps, 1);
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), s);
}

TEST(UiLabel, WrapsToItsWidthAndGrowsTall) {
  VBoxContainer box;
  auto* l = box.add<Label>("one two three four five six seven eight nine ten");
  l->set_autowrap(true);
  auto* plain = box.add<Label>("line one\nline two");
  const Font& f = Font::default_font();
  float lh = f.line_height(l->font_size());
  // Just wide enough for the first three words, so the ten words need more than two lines. The
  // height of 10 is too small on purpose: the label has to take what its lines need.
  box.set_size({f.line_width("one two three", l->font_size()) + 1, 10});
  ui_flush_layout(&box);
  ASSERT_GT(l->lines().size(), 2u);
  for (auto& line : l->lines()) EXPECT_LE(f.line_width(line, l->font_size()), l->size().x + 0.01f) << line;
  // Heights are whole units, rounded up once for the sum of the lines and not line by line.
  EXPECT_FLOAT_EQ(l->size().y, std::ceil(lh * float(l->lines().size())));
  EXPECT_EQ(plain->lines().size(), 2u) << "line breaks start new lines";
  EXPECT_FLOAT_EQ(plain->combined_minimum_size().y, std::ceil(lh * 2));
  // A wrapped label asks no width of its own but keeps its minimum width.
  l->set_custom_minimum_size({500, 0});
  EXPECT_FLOAT_EQ(l->combined_minimum_size().x, 500);
}

TEST(UiImageRect, FitsAndKeepsAspect) {
  auto tex = Texture::from_image(Image(40, 20, Color::white()));
  ImageRect r(tex);
  r.set_size({100, 100});
  // The smaller of 100/40 and 100/20 is 2.5, which gives 100 by 50 and leaves 25 above and below.
  EXPECT_EQ(r.draw_rect(), (Rect2{0, 25, 100, 50}));
  r.stretch = StretchMode::Scale;
  EXPECT_EQ(r.draw_rect(), (Rect2{0, 0, 100, 100}));
  r.stretch = StretchMode::KeepCentered;
  // Drawn at its own size: (100 - 40) / 2 = 30 from the left and (100 - 20) / 2 = 40 from the top.
  EXPECT_EQ(r.draw_rect(), (Rect2{30, 40, 40, 20}));
  r.ignore_texture_size = false;
  // The line above sets a plain field, so the minimum has to be recomputed by an explicit call.
  r.update_minimum_size();
  EXPECT_EQ(r.combined_minimum_size(), (Vec2{40, 20}));
}

TEST(UiProgress, RatioFollowsTheValue) {
  ProgressBar p;
  p.set_range(0, 200);
  p.set_value(50);
  EXPECT_FLOAT_EQ(p.ratio(), 0.25f);
  // Beyond the maximum of 200, so the ratio stops at 1 instead of reaching 2.5.
  p.set_value(500);
  EXPECT_FLOAT_EQ(p.ratio(), 1.0f);
  p.set_range(10, 10);
  EXPECT_FLOAT_EQ(p.ratio(), 0.0f) << "an empty range does not divide by zero";
}

TEST(UiTabs, TheBarLeadsIntoThePageAndWrapsWhenNarrow) {
  SceneTree tree;
  auto* tabs = tree.root()->add<TabContainer>();
  for (const char* name : {"First Page", "Second Page", "Third Page"}) {
    auto* page = tabs->add<VBoxContainer>(name);
    page->add<Label>("a caption");
    auto* b = page->add<Button>(std::string(name) + " button");
    b->focus_mode = FocusMode::All;
  }
  // Sits on the last page, which is hidden until the end of the test, so its 900 can be checked
  // both as ignored and as counted.
  auto* wide = tabs->page(2)->add<Control>("wide");
  wide->set_custom_minimum_size({900, 10});
  tabs->set_size({1000, 400});
  ui_flush_layout(tree.root());
  // Kept from the one-row layout as the measure for the two-row height below.
  float one_row = tabs->tab_rect(0).size.y;
  EXPECT_EQ(tabs->tab_rect(2).position.y, 0.0f) << "three tabs fit across 1000 units";

  // Down from the bar: the shown page's first control; up from the bar stays.
  tabs->grab_focus();
  tree.dispatch_input(umbra::testing::key(KEY_DOWN));
  // Child 0 is the caption, which is passed over; the button is the first child that takes focus.
  auto* first = dynamic_cast<Button*>(tabs->page(0)->child(1));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->has_focus());
  // The spatial search sees the container as its bar: up comes back to it.
  tree.dispatch_input(umbra::testing::key(KEY_UP));
  EXPECT_TRUE(tabs->has_focus());
  tree.dispatch_input(umbra::testing::key(KEY_UP));
  EXPECT_TRUE(tabs->has_focus());

  // A hidden wide page does not widen the container; the bar wraps instead.
  EXPECT_LT(tabs->combined_minimum_size().x, 900.0f);
  tabs->set_size({200, 400});
  ui_flush_layout(tree.root());
  EXPECT_GT(tabs->tab_rect(2).position.y, 0.0f) << "a tab that does not fit starts a second row";
  EXPECT_GE(tabs->combined_minimum_size().y, 2 * one_row) << "the rows count in the height";
  // Width follows the shown page alone, unlike height, so the minimum jumps to 900 on this switch.
  tabs->set_current_tab(2);
  EXPECT_GE(tabs->combined_minimum_size().x, 900.0f) << "the shown page's width counts";
}
