// Focus navigation, pointer routing and the interactive controls.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/option_button.h"
#include "platform/ui/popup.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/ui_layer.h"
#include "platform/ui_events.h"

using namespace umbra;

namespace {

using umbra::testing::key;
// Builds a pointer event, a button event unless another type is passed. Callers pass false for
// pressed with MouseMotion, since no button changes in a move.
InputEvent mouse(Vec2 at, bool pressed, InputType type = InputType::MouseButton) {
  return umbra::testing::pointer(type, at, pressed);
}
// Moves first, so that the control under the point is already hovered when the button goes down,
// as with a real mouse. The press and release at the same point then make one full click.
void click(SceneTree& tree, Vec2 at) {
  tree.dispatch_input(mouse(at, false, InputType::MouseMotion));
  tree.dispatch_input(mouse(at, true));
  tree.dispatch_input(mouse(at, false));
}

// A tree with one 1280 by 720 control under its root that stands for the whole screen. Tests keep
// plain pointers to the nodes they add, but the tree owns those nodes, so the pointers are good
// only while the fixture lives.
struct Fixture {
  SceneTree tree;
  Control* root;
  Fixture() {
    root = tree.root()->add<Control>("screen");
    root->set_size({1280, 720});
  }
  // The screen is a plain Control and not a container, so layout does not rearrange the rectangle
  // given here. Where siblings overlap, the one added later lies on top.
  Button* button_at(Rect2 r, const char* name) {
    auto* b = root->add<Button>(name, name);
    b->position = r.position;
    b->set_custom_minimum_size(r.size);
    b->set_size(r.size);
    return b;
  }
};

}  // namespace

// Each key starts from whatever has focus at that moment, so the steps build on each other. From
// a, b lies straight to the right in the same row, while d is both farther away and lower; the
// first Right therefore goes to b.
TEST(UiFocus, ExplicitNeighboursWinThenSpatialSearch) {
  Fixture f;
  //   a   b
  //   c       d (lower, far right)
  Button* a = f.button_at({100, 100, 100, 40}, "a");
  Button* b = f.button_at({300, 100, 100, 40}, "b");
  Button* c = f.button_at({100, 200, 100, 40}, "c");
  Button* d = f.button_at({600, 260, 100, 40}, "d");
  a->grab_focus();
  f.tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_TRUE(b->has_focus());
  f.tree.dispatch_input(key(KEY_DOWN));  // below b: c is closer than d, which is further off to the side
  EXPECT_TRUE(c->has_focus());
  c->grab_focus();
  // a is straight above c. b is just as high but 200 units to the side, so it loses.
  f.tree.dispatch_input(key(KEY_UP));
  EXPECT_TRUE(a->has_focus());
  f.tree.dispatch_input(key(KEY_LEFT));  // nothing to the left: stays
  EXPECT_TRUE(a->has_focus());

  // Explicit links beat geometry; a link to itself blocks the move.
  a->set_focus_neighbor(Side::Right, d);
  // By geometry alone Down from a would reach c, straight below it, so staying on a can come only
  // from this link.
  a->set_focus_neighbor(Side::Bottom, a);
  f.tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_TRUE(d->has_focus());
  // The explicit link has moved focus to d, so it is put back on a before Down is tried.
  a->grab_focus();
  f.tree.dispatch_input(key(KEY_DOWN));
  EXPECT_TRUE(a->has_focus());
  // A hidden explicit neighbour falls back to the spatial search.
  d->hide();
  // Focus is still on a, held there by the self link. The Right link still names d, but d cannot
  // take focus while hidden, so the search finds b as it did in the first step.
  f.tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_TRUE(b->has_focus());
}

TEST(UiFocus, SpatialSearchPrefersControlsInLine) {
  Fixture f;
  // top ends at y 140 and spans x 100..200. below_far starts only 40 units lower, but 400 units
  // beyond top's right edge. below_line starts 160 units lower, yet its x range 110..210 overlaps
  // top's, and that has to outweigh the smaller vertical gap.
  Button* top = f.button_at({100, 100, 100, 40}, "top");
  Button* below_far = f.button_at({600, 180, 100, 40}, "below_far");
  Button* below_line = f.button_at({110, 300, 100, 40}, "below_line");
  top->grab_focus();
  f.tree.dispatch_input(key(KEY_DOWN));
  EXPECT_TRUE(below_line->has_focus()) << "nearer vertically but far off to the side must lose";
  (void)below_far;
}

TEST(UiFocus, TabOrderExplicitThenTreeOrder) {
  Fixture f;
  Button* a = f.button_at({0, 0, 50, 20}, "a");
  Button* b = f.button_at({0, 50, 50, 20}, "b");
  Button* c = f.button_at({0, 100, 50, 20}, "c");
  a->grab_focus();
  f.tree.dispatch_input(key(KEY_TAB));
  EXPECT_TRUE(b->has_focus());
  f.tree.dispatch_input(key(KEY_TAB));
  EXPECT_TRUE(c->has_focus());
  f.tree.dispatch_input(key(KEY_TAB));
  EXPECT_TRUE(a->has_focus()) << "wraps";
  // a is first in tree order, so going backwards from it wraps to the last button.
  f.tree.dispatch_input(key(KEY_TAB, MOD_SHIFT));
  EXPECT_TRUE(c->has_focus());
  // Without this link Tab from c would wrap to a, as it did above.
  c->set_focus_next(b);
  f.tree.dispatch_input(key(KEY_TAB));
  EXPECT_TRUE(b->has_focus());
}

TEST(UiFocus, AcceptPressesAndHandledKeysStop) {
  Fixture f;
  Button* a = f.button_at({0, 0, 50, 20}, "a");
  int presses = 0;
  a->pressed.connect([&] { ++presses; });
  // Counts the events that get as far as unhandled_input. It sits beside the screen under the
  // tree's root, so a key reaches it only when no control has handled it.
  struct Spy : Node {
    int seen = 0;
    void unhandled_input(const InputEvent&) override { ++seen; }
  };
  auto* spy = f.tree.root()->add<Spy>();
  a->grab_focus();
  // A named event rather than a temporary, so that its handled mark can be read after the
  // dispatch.
  InputEvent enter = key(KEY_ENTER);
  f.tree.dispatch_input(enter);
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(enter.handled);
  EXPECT_EQ(spy->seen, 0);
  // Cancel is the screen's business: it goes on.
  f.tree.dispatch_input(key(KEY_ESCAPE));
  EXPECT_EQ(spy->seen, 1);
  a->set_disabled(true);
  f.tree.dispatch_input(key(KEY_ENTER));
  EXPECT_EQ(presses, 1);
  // Without focus the button does not react to keys.
  a->set_disabled(false);
  // The button is enabled again by now, so the count staying at 1 is owed to the missing focus
  // alone.
  a->release_focus();
  f.tree.dispatch_input(key(KEY_ENTER));
  EXPECT_EQ(presses, 1);
}

// The probe covers the top left quarter of the button: (50, 50) is over both, (150, 150) over the
// button alone. The two are siblings, so Pass has to let the pointer through to whatever lies
// beneath, not merely up to a parent.
TEST(UiPointer, MouseFilterStopPassIgnore) {
  const struct {
    MouseFilter top;
    bool top_sees;
    bool below_sees;
  } cases[] = {{MouseFilter::Stop, true, false}, {MouseFilter::Pass, true, true}, {MouseFilter::Ignore, false, true}};
  for (auto tc : cases) {
    Fixture f;
    Button* below = f.button_at({0, 0, 200, 200}, "below");
    struct Probe : Control {
      int seen = 0;
      // click() sends a motion event too. Counting button events alone keeps that move from
      // raising seen.
      void gui_input(const InputEvent& e, Vec2) override {
        if (e.type == InputType::MouseButton) ++seen;
      }
    };
    auto* top = f.root->add<Probe>();
    top->set_size({100, 100});
    top->mouse_filter = tc.top;
    int presses = 0;
    below->pressed.connect([&] { ++presses; });
    click(f.tree, {50, 50});
    EXPECT_EQ(top->seen > 0, tc.top_sees) << int(tc.top);
    EXPECT_EQ(presses > 0, tc.below_sees) << int(tc.top);
    // Outside the top control only the button is hit.
    click(f.tree, {150, 150});
    // This second click adds one press in each case: 1 + 1 = 2 where the first click got through
    // to the button, 0 + 1 = 1 where it did not.
    EXPECT_EQ(presses, tc.below_sees ? 2 : 1);
  }
}

// A press counts only if the button also goes up over the control. Here it goes down at (10, 10),
// inside a, and up at (500, 500), outside, so pressed is not emitted.
TEST(UiPointer, ReleaseOutsideDoesNotPressAndHoverFollows) {
  Fixture f;
  Button* a = f.button_at({0, 0, 100, 40}, "a");
  int presses = 0;
  a->pressed.connect([&] { ++presses; });
  f.tree.dispatch_input(mouse({10, 10}, false, InputType::MouseMotion));
  EXPECT_TRUE(a->is_hovered());
  EXPECT_EQ(a->draw_mode(), BaseButton::DrawMode::Hover);
  f.tree.dispatch_input(mouse({10, 10}, true));
  EXPECT_EQ(a->draw_mode(), BaseButton::DrawMode::HoverPressed);
  f.tree.dispatch_input(mouse({500, 500}, false, InputType::MouseMotion));
  EXPECT_FALSE(a->is_hovered());
  f.tree.dispatch_input(mouse({500, 500}, false));
  EXPECT_EQ(presses, 0);
  // The release clears the held state even though it happened elsewhere; otherwise the button
  // would go on being drawn as pressed.
  EXPECT_EQ(a->draw_mode(), BaseButton::DrawMode::Normal);
}

TEST(UiPointer, ScaledLayerMapsWindowPixels) {
  SceneTree tree;
  tree.set_view_size({1920, 1080});
  auto* layer = tree.root()->add<UiLayer>(5);
  layer->set_ui_scale(1.5f);
  // 1920 / 1.5 = 1280 and 1080 / 1.5 = 720. The parentheses around Vec2{...} are needed because
  // the macro would otherwise split its arguments at the comma inside the braces.
  EXPECT_EQ(layer->root()->size(), (Vec2{1280, 720}));
  auto* b = layer->root()->add<Button>("b");
  b->position = {100, 100};
  b->set_size({100, 50});
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  // Taken as layout units without the division, y 160 would lie below the button's 100..150, so
  // this press also proves that the scale is applied.
  click(tree, {160, 160});  // layout (106.7, 106.7)
  EXPECT_EQ(presses, 1);
  click(tree, {310, 160});  // layout (206.7, ...): outside
  EXPECT_EQ(presses, 1);
  tree.set_view_size({1280, 720});
  tree.process(0.016f);
  // The width, about 853.3, is not a whole number, so the expected value is written as the same
  // float division.
  EXPECT_EQ(layer->root()->size(), (Vec2{1280 / 1.5f, 480}));
}

TEST(UiToggle, CheckBoxAndSwitchToggle) {
  Fixture f;
  auto* cb = f.root->add<CheckBox>("Sound");
  cb->set_size({200, 40});
  std::vector<bool> seen;
  cb->toggled.connect([&](bool on) { seen.push_back(on); });
  // cb was given no position, so it lies in the screen's top left corner and (20, 20) is inside
  // it. The first click turns it on and the second off, with one signal each.
  click(f.tree, {20, 20});
  click(f.tree, {20, 20});
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  auto* sw = f.root->add<Switch>("Music");
  sw->position = {0, 100};
  sw->set_size({200, 40});
  sw->grab_focus();
  f.tree.dispatch_input(key(KEY_SPACE));
  EXPECT_TRUE(sw->is_pressed());
  sw->set_pressed_no_signal(false);
  EXPECT_FALSE(sw->is_pressed());
}

TEST(UiToggle, GroupKeepsOneOn) {
  Fixture f;
  // Declared after f and therefore destroyed before it, while the buttons still exist.
  ButtonGroup group;
  std::vector<Button*> levels;
  for (int i = 0; i < 3; ++i) {
    levels.push_back(f.button_at({float(i) * 100, 0, 80, 40}, "level"));
    // These are ordinary buttons and the test sets no toggle mode on them: joining the group is
    // enough for press() to leave one on.
    group.add(levels.back());
  }
  std::vector<BaseButton*> seen;
  group.changed.connect([&](BaseButton* b) { seen.push_back(b); });
  levels[0]->set_pressed(true);
  levels[2]->press();
  EXPECT_FALSE(levels[0]->is_pressed());
  EXPECT_TRUE(levels[2]->is_pressed());
  levels[2]->press();  // pressing the one that is on keeps it on
  EXPECT_TRUE(levels[2]->is_pressed());
  EXPECT_EQ(group.pressed_button(), levels[2]);
  // Three calls but two entries. The second press on levels[2] changed nothing, so it emitted
  // nothing, and levels[0] going off is not reported separately.
  EXPECT_EQ(seen, (std::vector<BaseButton*>{levels[0], levels[2]}));
}

TEST(UiRange, SliderSnapsToStepsAndFollowsKeysAndPointer) {
  Fixture f;
  auto* s = f.root->add<HSlider>();
  s->set_range(0, 10);
  s->set_step(2.5f);
  s->set_size({220, 20});
  std::vector<float> seen;
  s->value_changed.connect([&](float v) { seen.push_back(v); });
  // The range and step were set before the signal was connected, so they cannot add to seen. 3.3 /
  // 2.5 = 1.32, which rounds to one step, 2.5; the 3.0 below gives 1.2 and lands on the same step.
  s->set_value(3.3f);
  EXPECT_FLOAT_EQ(s->value(), 2.5f);
  s->set_value(3.0f);  // snaps to the same step: no signal
  EXPECT_EQ(seen.size(), 1u);
  s->grab_focus();
  f.tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_FLOAT_EQ(s->value(), 5.0f);
  // The first two of these reach 7.5 and 10; the other three must leave the value at the maximum.
  for (int i = 0; i < 5; ++i) f.tree.dispatch_input(key(KEY_RIGHT));
  EXPECT_FLOAT_EQ(s->value(), 10.0f);
  // The pointer near the left end picks the first step.
  click(f.tree, {2, 10});
  EXPECT_FLOAT_EQ(s->value(), 0.0f);
  // One unit short of the right end of the 220 wide slider, which rounds to the last step.
  click(f.tree, {219, 10});
  EXPECT_FLOAT_EQ(s->value(), 10.0f);
}

TEST(UiRange, NumberBoxTypingStepsAndRange) {
  Fixture f;
  auto* n = f.root->add<NumberBox>();
  n->set_range(1, 30);
  n->set_step(1);
  n->set_value(5);
  n->set_size({120, 40});
  n->grab_focus();
  InputEvent text;
  text.type = InputType::Text;
  // The x is not a digit and is left out of the edit. 42 is kept although the maximum is 30: the
  // range is applied on commit, not while typing.
  text.text = "42x";
  f.tree.dispatch_input(text);
  EXPECT_TRUE(n->editing());
  EXPECT_EQ(n->edit_text(), "42");
  f.tree.dispatch_input(key(KEY_ENTER));
  EXPECT_FLOAT_EQ(n->value(), 30) << "typed values clamp to the range";
  // The same event object is sent again, so the handled mark an earlier dispatch may have left on
  // it is cleared first.
  text.handled = false;
  text.text = "7";
  f.tree.dispatch_input(text);
  f.tree.dispatch_input(key(KEY_ESCAPE));
  EXPECT_FALSE(n->editing());
  EXPECT_FLOAT_EQ(n->value(), 30) << "cancel keeps the old value";
  // No edit is open at this point, so Left steps the value down from 30 to 29.
  f.tree.dispatch_input(key(KEY_LEFT));
  EXPECT_FLOAT_EQ(n->value(), 29);
  text.handled = false;
  text.text = "12";
  f.tree.dispatch_input(text);
  // Takes the 2 off "12" and leaves "1". That differs from the current value of 29, so the check
  // below shows that losing focus committed the edit.
  f.tree.dispatch_input(key(KEY_BACKSPACE));
  n->release_focus();  // leaving commits
  EXPECT_FLOAT_EQ(n->value(), 1);
  EXPECT_EQ(n->display_text(), "1");
  // The wheel steps it only while focused.
  InputEvent wheel;
  wheel.type = InputType::MouseWheel;
  wheel.position = {60, 20};
  wheel.wheel = {0, 1};
  // The pointer is over the box but focus is not on it. The wheel turns up because the value is at
  // its minimum of 1, where a wrongly taken step down would not show.
  f.tree.dispatch_input(wheel);
  EXPECT_FLOAT_EQ(n->value(), 1);
  EXPECT_FALSE(wheel.handled);
  n->grab_focus();
  // The event came back unhandled, so it can be sent again as it is.
  f.tree.dispatch_input(wheel);
  EXPECT_FLOAT_EQ(n->value(), 2);
}

TEST(UiDropDown, SelectsByKeysAndClosesOnOutsideClick) {
  Fixture f;
  auto* o = f.root->add<OptionButton>();
  o->position = {100, 100};
  o->add_item("Low");
  o->add_item("Medium");
  o->add_item("High");
  o->set_size({200, 40});
  // Nothing has been chosen yet: the first item added becomes the selected one, and its text is
  // shown on the button.
  EXPECT_EQ(o->selected(), 0);
  EXPECT_EQ(o->text(), "Low");
  std::vector<int> picked;
  o->item_selected.connect([&](int i) { picked.push_back(i); });
  o->grab_focus();
  f.tree.dispatch_input(key(KEY_ENTER));
  ASSERT_TRUE(o->is_open());
  EXPECT_EQ(o->list()->canvas_layer(), PopupLayer::LAYER) << "the list draws above every screen";
  // The list starts on the selected entry, 0, so two Down keys reach 2, "High".
  f.tree.dispatch_input(key(KEY_DOWN));
  f.tree.dispatch_input(key(KEY_DOWN));
  f.tree.dispatch_input(key(KEY_ENTER));
  f.tree.process(0.016f);
  EXPECT_FALSE(o->is_open());
  EXPECT_EQ(picked, (std::vector<int>{2}));
  EXPECT_EQ(o->text(), "High");
  EXPECT_TRUE(o->has_focus()) << "focus comes back to the button";

  // Open by pointer, click an entry.
  click(f.tree, {150, 120});
  ASSERT_TRUE(o->is_open());
  Rect2 entry = o->list()->entry_rect(1);
  // entry_rect is relative to the list, so the list's position is added to get a point in the
  // window.
  click(f.tree, o->list()->position + entry.center());
  f.tree.process(0.016f);
  EXPECT_EQ(picked, (std::vector<int>{2, 1}));

  // A click outside closes without a change, and does not reach what is below.
  Button* behind = f.button_at({900, 600, 100, 40}, "behind");
  int behind_presses = 0;
  behind->pressed.connect([&] { ++behind_presses; });
  click(f.tree, {150, 120});
  ASSERT_TRUE(o->is_open());
  // The point is inside behind's rectangle. The whole click has to be swallowed: a press or
  // release that leaked through could set off the button.
  click(f.tree, {950, 620});
  f.tree.process(0.016f);
  EXPECT_FALSE(o->is_open());
  EXPECT_EQ(behind_presses, 0);
  EXPECT_EQ(picked.size(), 2u);
  // Cancel closes as well.
  o->grab_focus();
  f.tree.dispatch_input(key(KEY_ENTER));
  f.tree.dispatch_input(key(KEY_ESCAPE));
  f.tree.process(0.016f);
  EXPECT_FALSE(o->is_open());
  // Still 1 from the entry clicked earlier; neither the outside click nor Escape touched the
  // choice.
  EXPECT_EQ(o->selected(), 1);
}

TEST(UiFocus, HidingAFocusedSubtreeLetsFocusGo) {
  Fixture f;
  auto* box = f.root->add<VBoxContainer>();
  auto* b = box->add<Button>("inside");
  b->grab_focus();
  box->visible = false;  // written directly, as screens sometimes do
  // The box was hidden without a call to hide(), and it is the parent that was hidden, not the
  // button. A frame is run so that the toolkit can notice and drop the focus.
  f.tree.process(0.016f);
  EXPECT_FALSE(b->has_focus());
  auto* c = f.button_at({0, 300, 50, 20}, "c");
  c->grab_focus();
  c->hide();
  // hide() drops the focus at once, with no frame in between, and does not hand it to another
  // control.
  EXPECT_EQ(c->focus_owner(), nullptr);
}

TEST(UiDropDown, ListWearsTheOwnersTheme) {
  Fixture f;
  Theme theme;
  theme.set_color("PopupList", "font_color", {0, 1, 0});
  auto* o = f.root->add<OptionButton>();
  o->add_item("A");
  o->grab_focus();
  f.tree.dispatch_input(key(KEY_ENTER));
  ASSERT_TRUE(o->is_open());
  f.root->set_theme(&theme);  // set while the list is open: it follows
  EXPECT_EQ(o->list()->get_color("font_color"), (Color{0, 1, 0}));
  f.root->set_theme(nullptr);
  // With the theme gone the colour changes back, so the green was looked up through the owner and
  // not copied into the list for good.
  EXPECT_NE(o->list()->get_color("font_color"), (Color{0, 1, 0}));
}

TEST(UiPointer, CardWithInnerBoxesKeepsHoverAndPresses) {
  Fixture f;
  auto* card = f.button_at({100, 100, 200, 150}, "card");
  auto* inner = card->add<VBoxContainer>();  // lets the pointer pass
  inner->set_anchors_preset(LayoutPreset::FullRect);
  auto* name = inner->add<Label>("Gaze Bolt");
  (void)name;
  int presses = 0;
  card->pressed.connect([&] { ++presses; });
  // Lays the inner box out over the card before the pointer arrives. The hover check means
  // something only when the box really lies between the two.
  ui_flush_layout(f.root);
  f.tree.dispatch_input(mouse({150, 150}, false, InputType::MouseMotion));
  EXPECT_TRUE(card->is_hovered());
  click(f.tree, {150, 150});
  EXPECT_EQ(presses, 1);
  // Over a bare container (nothing that stops the pointer) the container has it.
  auto* bare = f.root->add<VBoxContainer>();
  bare->position = {600, 100};
  bare->set_size({100, 100});
  f.tree.dispatch_input(mouse({650, 150}, false, InputType::MouseMotion));
  EXPECT_FALSE(card->is_hovered());
  // The bare box lets the pointer pass, so the control reported as hovered is the screen and not
  // the box.
  EXPECT_EQ(ui_hovered(f.tree), f.root) << "the screen behind is a Stop control";
}

TEST(UiLayers, FocusStaysInTheTopMostLayer) {
  Fixture f;
  // A screen with three buttons; a dialog opened over it, lower on screen.
  Button* above = f.button_at({100, 100, 100, 40}, "above");
  Button* left = f.button_at({100, 400, 100, 40}, "left");
  Button* under = f.button_at({100, 600, 100, 40}, "under");
  auto* dialog = f.root->add<Control>("dialog");
  // Marks the dialog as a layer that keeps keyboard focus within itself. It counts as the top
  // layer right away, without a frame being run.
  dialog->focus_layer = true;
  dialog->set_size({1280, 720});
  auto* no = dialog->add<Button>("no", "no");
  no->position = {400, 400};
  no->set_size({100, 40});
  auto* yes = dialog->add<Button>("yes", "yes");
  yes->position = {600, 400};
  yes->set_size({100, 40});
  EXPECT_EQ(ui_top_layer(f.tree), dialog);
  EXPECT_FALSE(left->in_top_layer());
  EXPECT_TRUE(yes->in_top_layer());

  no->grab_focus();
  // Each of these directions has a screen button waiting: above, under and left. Right is not
  // tried, since yes lies that way inside the dialog.
  for (int32_t k : {KEY_UP, KEY_DOWN, KEY_LEFT}) {
    f.tree.dispatch_input(key(k));
    EXPECT_TRUE(no->has_focus()) << "nothing of the screen below is reachable, key " << k;
  }
  // An explicit link out of the layer counts for nothing while it is open.
  no->set_focus_neighbor(Side::Left, left);
  // The link is skipped and the search goes on inside the dialog, where nothing lies to the left
  // of no, so focus stays put.
  f.tree.dispatch_input(key(KEY_LEFT));
  EXPECT_TRUE(no->has_focus());
  f.tree.dispatch_input(key(KEY_TAB));
  EXPECT_TRUE(yes->has_focus()) << "Tab goes round the dialog only";
  f.tree.dispatch_input(key(KEY_TAB));
  EXPECT_TRUE(no->has_focus());

  // A second layer inside the first (a question over a screen) takes over;
  // hiding the inner one hands the keys back to the outer.
  auto* inner = dialog->add<Control>("inner");
  inner->focus_layer = true;
  auto* ok = inner->add<Button>("ok", "ok");
  ok->position = {400, 600};
  ok->set_size({100, 40});
  // Both layers are open here, and the one deeper in the tree wins.
  EXPECT_EQ(ui_top_layer(f.tree), inner);
  inner->hide();
  EXPECT_EQ(ui_top_layer(f.tree), dialog);
  // Once the dialog goes, the screen moves freely again.
  dialog->hide();
  EXPECT_EQ(ui_top_layer(f.tree), nullptr);
  // Focus was last inside the dialog, which is now hidden, so the screen needs a new starting
  // point. Down then finds under, 200 units straight below.
  left->grab_focus();
  f.tree.dispatch_input(key(KEY_DOWN));
  EXPECT_TRUE(under->has_focus());
  (void)above;
}

TEST(UiLayers, ATooltipClosesWhenALayerOpensAboveItsControl) {
  Fixture f;
  Button* tip = f.button_at({100, 100, 100, 40}, "tip");
  tip->tooltip_text = "What it does";
  f.tree.dispatch_input(mouse({150, 120}, false, InputType::MouseMotion));
  // One second of hover in 60 small frames, since the tooltip appears only after a delay.
  for (int i = 0; i < 60; ++i) f.tree.process(1.0f / 60.0f);
  // The tooltip hangs as a child named TooltipLayer under its control. One that is queued for
  // deletion may still be among the children, so it is counted as closed.
  auto tooltip_open = [&] {
    for (size_t i = 0; i < tip->child_count(); ++i)
      if (tip->child(i)->name() == "TooltipLayer" && !tip->child(i)->is_queued_for_deletion()) return true;
    return false;
  };
  ASSERT_TRUE(tooltip_open()) << "hovering long enough shows it";
  // A menu opened by the keyboard while the pointer rests on the control.
  auto menu = std::make_unique<Control>("menu");
  // Set before the menu joins the tree, so that it is already a layer at the moment it is added.
  menu->focus_layer = true;
  f.root->add_child(std::move(menu));
  EXPECT_FALSE(tooltip_open()) << "the menu's opening closes it";
  // The pointer has not moved, so another second of hover would be long enough to show the tooltip
  // again if the layer did not hold it back.
  for (int i = 0; i < 60; ++i) f.tree.process(1.0f / 60.0f);
  EXPECT_FALSE(tooltip_open()) << "and it does not come back under the menu";
}
