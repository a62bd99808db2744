// Layout arithmetic of the UI toolkit's containers.
#include <gtest/gtest.h>

#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_container.h"

using namespace umbra;

namespace {

// Adds a child with a known minimum size, owned by parent. Flags and ratio are written straight to
// the fields, which is enough before the first layout; the grid test goes through set_h_size_flags
// once its grid has been laid out.
Control* sized(Node* parent, Vec2 min, uint8_t hflags = SIZE_FILL, uint8_t vflags = SIZE_FILL, float ratio = 1) {
  auto* c = parent->add<Control>();
  c->set_custom_minimum_size(min);
  c->h_size_flags = hflags;
  c->v_size_flags = vflags;
  c->stretch_ratio = ratio;
  return c;
}

// One child as seen along the box's main axis: x and width in a horizontal box, y and height in a
// vertical one. The want values are what layout must produce.
struct BoxChild {
  float min;
  uint8_t flags;
  float ratio;
  float want_pos;
  float want_len;
};
// width is the box's length along the main axis, so it becomes the height when the case is run
// vertically.
struct BoxCase {
  const char* what;
  float width;
  BoxAlign align;
  std::vector<BoxChild> children;
};

}  // namespace

// With a separation of 10, three children in 300 units have 280 to share. Ratios divide whole
// lengths, minimums included: after the fixed 10, 270 splits 1:3 into 67.5 and 202.5, laid out as
// 67 and 203 so that the last child ends exactly at 300. If a share is below a child's minimum, as
// 135 is below 200, that child keeps its 200 and the other gets the remaining 70.
TEST(UiBox, SharesSpaceByFlagsAndRatios) {
  // An expander without fill still claims its slot: 180 units from x 60, with the 50 wide child
  // centred at 60 + 65 = 125. Alignment moves the children only when there is room to spare: two
  // of 50 with a gap need 110, so centring in 300 starts at 95. In 60 units it would start at -25,
  // but the first child stays at 0.
  const BoxCase cases[] = {
      {"no expanders pack at the start", 300, BoxAlign::Begin,
       {{50, SIZE_FILL, 1, 0, 50}, {50, SIZE_FILL, 1, 60, 50}, {50, SIZE_FILL, 1, 120, 50}}},
      {"one expander takes all spare space", 300, BoxAlign::Begin,
       {{50, SIZE_FILL, 1, 0, 50}, {50, SIZE_EXPAND_FILL, 1, 60, 180}, {50, SIZE_FILL, 1, 250, 50}}},
      {"ratios 1:3 with the rounding on the last", 300, BoxAlign::Begin,
       {{10, SIZE_FILL, 1, 0, 10}, {10, SIZE_EXPAND_FILL, 1, 20, 67}, {10, SIZE_EXPAND_FILL, 3, 97, 203}}},
      {"an expander above its share keeps its minimum", 300, BoxAlign::Begin,
       {{10, SIZE_FILL, 1, 0, 10}, {200, SIZE_EXPAND_FILL, 1, 20, 200}, {10, SIZE_EXPAND_FILL, 1, 230, 70}}},
      {"expand without fill centres in its slot", 300, BoxAlign::Begin,
       {{50, SIZE_FILL, 1, 0, 50}, {50, SIZE_EXPAND | SIZE_SHRINK_CENTER, 1, 125, 50}, {50, SIZE_FILL, 1, 250, 50}}},
      {"expand with shrink end sits at the slot's end", 300, BoxAlign::Begin,
       {{50, SIZE_EXPAND | SIZE_SHRINK_END, 1, 190, 50}, {50, SIZE_FILL, 1, 250, 50}}},
      {"centre alignment", 300, BoxAlign::Center, {{50, SIZE_FILL, 1, 95, 50}, {50, SIZE_FILL, 1, 155, 50}}},
      {"end alignment", 300, BoxAlign::End, {{50, SIZE_FILL, 1, 190, 50}, {50, SIZE_FILL, 1, 250, 50}}},
      {"too small: children keep their minimum", 60, BoxAlign::Center,
       {{50, SIZE_EXPAND_FILL, 1, 0, 50}, {50, SIZE_FILL, 1, 60, 50}}},
  };
  for (const auto& tc : cases) {
    // Every case runs on both axes with the same numbers, so the two directions cannot drift
    // apart.
    for (bool vertical : {false, true}) {
      BoxContainer box(vertical);
      box.set_separation(10);
      box.set_alignment(tc.align);
      std::vector<Control*> kids;
      for (auto& ch : tc.children) {
        Vec2 min = vertical ? Vec2{20, ch.min} : Vec2{ch.min, 20};
        // The case's flags go to the main axis and plain SIZE_FILL to the other, which is why each
        // child must be 40 across although its minimum there is 20.
        kids.push_back(vertical ? sized(&box, min, SIZE_FILL, ch.flags, ch.ratio) : sized(&box, min, ch.flags, SIZE_FILL, ch.ratio));
      }
      box.set_size(vertical ? Vec2{40, tc.width} : Vec2{tc.width, 40});
      // The box is in no SceneTree, so no frame will lay it out; layout is run by hand before the
      // rectangles are read.
      ui_flush_layout(&box);
      for (size_t i = 0; i < kids.size(); ++i) {
        float pos = vertical ? kids[i]->position.y : kids[i]->position.x;
        float len = vertical ? kids[i]->size().y : kids[i]->size().x;
        EXPECT_FLOAT_EQ(pos, tc.children[i].want_pos) << tc.what << (vertical ? " (vertical)" : "") << " child " << i;
        EXPECT_FLOAT_EQ(len, tc.children[i].want_len) << tc.what << (vertical ? " (vertical)" : "") << " child " << i;
        // Across the box every child here fills.
        EXPECT_FLOAT_EQ(vertical ? kids[i]->size().x : kids[i]->size().y, 40) << tc.what;
      }
    }
  }
}

// The box is 200 wide and the children 50: centred gives (200 - 50) / 2 = 75, end gives 150.
// Without SIZE_FILL a child keeps its minimum width instead of stretching.
TEST(UiBox, CrossAxisShrinkFlags) {
  VBoxContainer box;
  auto* a = sized(&box, {50, 10}, SIZE_SHRINK_CENTER);
  auto* b = sized(&box, {50, 10}, SIZE_SHRINK_END);
  auto* c = sized(&box, {50, 10}, SIZE_SHRINK_BEGIN);
  box.set_size({200, 100});
  ui_flush_layout(&box);
  EXPECT_FLOAT_EQ(a->position.x, 75);
  EXPECT_FLOAT_EQ(b->position.x, 150);
  EXPECT_FLOAT_EQ(c->position.x, 0);
  EXPECT_FLOAT_EQ(a->size().x, 50);
}

TEST(UiBox, HiddenChildrenTakeNoSpace) {
  HBoxContainer box;
  box.set_separation(10);
  sized(&box, {50, 10});
  auto* hidden = sized(&box, {50, 10});
  auto* last = sized(&box, {50, 10});
  hidden->hide();
  ui_flush_layout(&box);
  // 50 + 10 + 50. The hidden child drops out together with its separation; counting just the gap
  // would give 120.
  EXPECT_FLOAT_EQ(box.combined_minimum_size().x, 110);
  EXPECT_FLOAT_EQ(last->position.x, 60);
}

TEST(UiMinimumSize, NestedContainersClimbAndCache) {
  PanelContainer panel;  // fallback panel style: content margin 8
  auto* margin = panel.add<MarginContainer>();
  margin->set_margins(Sides{5, 6, 7, 8});
  auto* box = margin->add<VBoxContainer>();
  box->set_separation(4);
  auto* a = sized(box, {100, 20});
  sized(box, {60, 30});
  ui_flush_layout(&panel);
  // Width is the widest row, 100, plus margins 5 + 7 and panel padding 8 + 8. Height is 20 + 4 +
  // 30 = 54, plus 6 + 8 and 8 + 8. The panel was never given a size, so it takes this minimum.
  EXPECT_EQ(panel.combined_minimum_size(), (Vec2{100 + 12 + 16, 54 + 14 + 16}));
  EXPECT_EQ(panel.size(), panel.combined_minimum_size());

  // A grown child climbs all the way up and the panel grows with it.
  a->set_custom_minimum_size({150, 40});
  ui_flush_layout(&panel);
  EXPECT_EQ(panel.combined_minimum_size(), (Vec2{150 + 12 + 16, 74 + 14 + 16}));
  EXPECT_EQ(panel.size(), panel.combined_minimum_size());
  // 40 + 4 + 30 = 74. The box in the middle has to grow as well, not just the outer panel.
  EXPECT_EQ(box->size(), (Vec2{150, 74}));
}

TEST(UiMinimumSize, UnchangedTreeDoesNotLayOutAgain) {
  SceneTree tree;
  auto* box = tree.root()->add<VBoxContainer>();
  auto* inner = box->add<HBoxContainer>();
  auto* a = sized(inner, {30, 10});
  auto* label = box->add<Label>("steady");
  box->set_size({300, 200});
  tree.process(0.016f);
  // Baseline after the first frame. Comparing later counts with it keeps the test free of how many
  // passes the first layout takes.
  int outer = box->layout_count(), mid = inner->layout_count();
  EXPECT_GE(outer, 1);
  for (int i = 0; i < 10; ++i) tree.process(0.016f);
  ui_flush_layout(box);
  EXPECT_EQ(box->layout_count(), outer);
  EXPECT_EQ(inner->layout_count(), mid);

  // The same text again changes nothing; a new minimum re-sorts once per frame.
  label->set_text("steady");
  tree.process(0.016f);
  EXPECT_EQ(box->layout_count(), outer);
  a->set_custom_minimum_size({40, 10});
  // A second change before the frame must not cost a second pass: both counts rise by one, and the
  // later minimum, 50, is the one laid out.
  a->set_custom_minimum_size({50, 12});
  tree.process(0.016f);
  EXPECT_EQ(box->layout_count(), outer + 1);
  EXPECT_EQ(inner->layout_count(), mid + 1);
  EXPECT_FLOAT_EQ(a->size().x, 50);
}

TEST(UiGrid, ColumnsRowsAndExpansion) {
  GridContainer grid(3);
  grid.add_constant_override("h_separation", 10);
  grid.add_constant_override("v_separation", 5);
  std::vector<Control*> k;
  const Vec2 mins[] = {{10, 10}, {40, 10}, {20, 30}, {30, 5}, {10, 10}, {10, 10}, {25, 25}};
  // Seven children in three columns fill two rows and start a third. The first column holds 10, 30
  // and 25 and so is 30 wide; the first row holds heights 10, 10 and 30 and so is 30 tall.
  for (Vec2 m : mins) k.push_back(sized(&grid, m));
  ui_flush_layout(&grid);
  // Columns 30, 40, 20; rows 30, 10, 25.
  EXPECT_EQ(grid.combined_minimum_size(), (Vec2{30 + 40 + 20 + 20, 30 + 10 + 25 + 10}));
  // Second row, second column: x = 30 + 10, y = 30 + 5. The child is stretched to its 40 by 10
  // cell although its own minimum is 10 by 10.
  EXPECT_EQ(k[4]->position, (Vec2{40, 35}));
  EXPECT_EQ(k[4]->size(), (Vec2{40, 10}));
  EXPECT_EQ(k[6]->position, (Vec2{0, 50}));
  EXPECT_EQ(k[2]->size(), (Vec2{20, 30}));

  // An expanding child's column takes the spare width.
  k[1]->set_h_size_flags(SIZE_EXPAND_FILL);
  // 200 minus two gaps of 10 and the columns of 30 and 20 leaves 130 for the middle one, so the
  // third starts at 30 + 10 + 130 + 10 = 180. The height of 75 is the minimum, so the rows have
  // nothing to share.
  grid.set_size({200, 75});
  ui_flush_layout(&grid);
  EXPECT_FLOAT_EQ(k[1]->size().x, 130);
  EXPECT_FLOAT_EQ(k[2]->position.x, 180);
}

TEST(UiFlow, WrapsRowsAndGrowsTall) {
  FlowContainer flow;
  flow.add_constant_override("h_separation", 10);
  flow.add_constant_override("v_separation", 4);
  std::vector<Control*> k;
  for (int i = 0; i < 5; ++i) k.push_back(sized(&flow, {40, 20}));
  // Two children need 40 + 10 + 40 = 90 and fit in 100; a third would need 140. Five children make
  // three rows, 3 * 20 + 2 * 4 = 68 tall, and the flow outgrows the height of 10 it was given.
  flow.set_size({100, 10});
  ui_flush_layout(&flow);
  EXPECT_EQ(flow.row_count(), 3);
  EXPECT_EQ(k[1]->position, (Vec2{50, 0}));
  EXPECT_EQ(k[2]->position, (Vec2{0, 24}));
  EXPECT_EQ(k[4]->position, (Vec2{0, 48}));
  EXPECT_FLOAT_EQ(flow.size().y, 68);
  // Wider: three fit in a row.
  flow.set_size({140, 10});
  ui_flush_layout(&flow);
  // 3 * 40 + 2 * 10 is exactly 140, so a row that just fits must not wrap. The minimum height
  // follows the width: two rows need 20 + 4 + 20 = 44.
  EXPECT_EQ(flow.row_count(), 2);
  EXPECT_EQ(k[3]->position, (Vec2{0, 24}));
  EXPECT_FLOAT_EQ(flow.combined_minimum_size().y, 44);
}

TEST(UiMarginCenterAnchors, PlaceChildren) {
  MarginContainer m;
  m.set_margins(Sides{5, 6, 7, 8});
  auto* c = sized(&m, {10, 10});
  m.set_size({100, 100});
  ui_flush_layout(&m);
  // Sides run left, top, right, bottom: 100 - 5 - 7 = 88 wide and 100 - 6 - 8 = 86 tall.
  EXPECT_EQ(c->rect(), (Rect2{5, 6, 88, 86}));

  CenterContainer cc;
  auto* d = sized(&cc, {20, 10});
  cc.set_size({100, 50});
  ui_flush_layout(&cc);
  EXPECT_EQ(d->rect(), (Rect2{40, 20, 20, 10}));

  Control plain;
  plain.set_size({400, 300});
  auto* full = plain.add<Control>();
  full->set_anchors_preset(LayoutPreset::FullRect);
  // Offsets are measured from the anchored edges, so the negative right and bottom values pull
  // inwards: 400 - 10 - 10 = 380 by 300 - 20 - 20 = 260.
  full->offsets = {10, 20, -10, -20};
  auto* by_hand = plain.add<Control>();
  by_hand->position = {7, 9};
  by_hand->set_size({30, 30});
  auto* mid = plain.add<Control>();
  mid->set_size({50, 30});
  // The preset keeps the size set before it and places the control by it: (400 - 50) / 2 = 175,
  // (300 - 30) / 2 = 135.
  mid->set_anchors_preset(LayoutPreset::Center);
  auto* corner = plain.add<Control>();
  corner->set_size({40, 40});
  corner->set_anchors_preset(LayoutPreset::BottomRight);
  ui_flush_layout(&plain);
  EXPECT_EQ(full->rect(), (Rect2{10, 20, 380, 260}));
  EXPECT_EQ(mid->rect(), (Rect2{175, 135, 50, 30}));
  EXPECT_EQ(corner->rect(), (Rect2{360, 260, 40, 40}));
  plain.set_size({800, 600});
  ui_flush_layout(&plain);
  EXPECT_EQ(full->rect(), (Rect2{10, 20, 780, 560}));
  EXPECT_EQ(mid->rect(), (Rect2{375, 285, 50, 30}));
  EXPECT_EQ(by_hand->rect(), (Rect2{7, 9, 30, 30})) << "a control placed by hand stays";
}

TEST(UiScroll, ClampsWheelAndBringsFocusIntoView) {
  SceneTree tree;
  auto* scroll = tree.root()->add<ScrollContainer>();
  auto* list = scroll->add<VBoxContainer>();
  list->set_separation(0);
  std::vector<Control*> rows;
  for (int i = 0; i < 10; ++i) {
    rows.push_back(sized(list, {50, 100}));
    // Makes the plain rows able to take focus, which the grab_focus calls below rely on.
    rows.back()->focus_mode = FocusMode::All;
  }
  scroll->set_size({200, 200});
  ui_flush_layout(scroll);
  // Ten rows of 100 make 1000 units of content, less the 200 in view. Offsets outside 0..800 are
  // clamped, and the list is moved by the negative offset.
  EXPECT_FLOAT_EQ(scroll->max_scroll(), 800);
  scroll->set_scroll_vertical(5000);
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 800);
  EXPECT_FLOAT_EQ(list->position.y, -800);
  scroll->set_scroll_vertical(-5);
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 0);
  EXPECT_TRUE(scroll->bar_visible());
  // The visible bar takes 12 units of the width away from the content.
  EXPECT_FLOAT_EQ(list->size().x, 200 - 12);

  InputEvent wheel;
  wheel.type = InputType::MouseWheel;
  wheel.position = {100, 100};
  wheel.wheel = {0, -1};  // one step toward the user: scroll down
  tree.dispatch_input(wheel);
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), scroll->wheel_step);
  EXPECT_TRUE(wheel.handled);

  // Scrolling goes only as far as needed: 700 - 200 = 500. From there the view shows 500..700, so
  // row 1 lies above it and is brought in at the top edge instead.
  rows[6]->grab_focus();  // y 600..700: its bottom must end at the view's bottom
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 500);
  rows[1]->grab_focus();  // y 100..200: its top at the view's top
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 100);

  // Content that shrinks below the offset pulls the offset back.
  scroll->set_scroll_vertical(800);
  // Three rows stay, 300 units, so the furthest offset drops from 800 to 300 - 200 = 100.
  for (int i = 3; i < 10; ++i) rows[size_t(i)]->hide();
  ui_flush_layout(scroll);
  EXPECT_FLOAT_EQ(scroll->max_scroll(), 100);
  EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 100);
}
