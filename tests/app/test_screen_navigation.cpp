// Every screen driven by the navigation keys alone, as a keyboard or pad
// player drives it: focus never lands on a hidden control or one under the
// top-most open layer, every focusable control of that layer can be reached,
// and down from a tab bar goes to the first control of the page it shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>

#include "app/screen_world.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/options_soundtrack.h"
#include "platform/ui/option_button.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/tab_container.h"

namespace umbra::testing {
namespace {

constexpr int32_t MOVES[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_TAB};

Control* focused(ScreenWorld& w) { return ui_focus_owner(w.tree); }

std::string describe(const Control* c) {
  if (!c) return "nothing";
  for (const UiTreeEntry& e : ui_tree_entries(*c->tree()))
    if (e.control == c) return e.kind + " '" + e.text + "'";
  return "'" + c->name() + "'";
}

// Where focus may be: on screen, in the top-most layer.
void expect_valid_focus(ScreenWorld& w, const std::string& where) {
  Control* f = focused(w);
  ASSERT_NE(f, nullptr) << where << ": nothing has focus";
  EXPECT_TRUE(f->is_visible_in_tree()) << where << ": focus on hidden " << describe(f);
  EXPECT_TRUE(f->in_top_layer()) << where << ": focus under the top layer on " << describe(f);
}

// Whether a key would change what the screen shows rather than move focus
// (the bar's left and right switch pages; sliders change their value).
bool changes_page(const Control* c, int32_t key) {
  return dynamic_cast<const TabContainer*>(c) && (key == KEY_LEFT || key == KEY_RIGHT);
}

// A vertical move found by the spatial search goes that way or stays: it
// never lands on the far side (down from Back into the hidden top of a list).
// Columns linked to wrap (the pause menu's buttons) go round on purpose.
void expect_vertical_order(int32_t key, const Control* from, const Control* to, const std::string& where) {
  if (!to || to == from || (key != KEY_UP && key != KEY_DOWN)) return;
  if (from->focus_neighbor(key == KEY_DOWN ? Side::Bottom : Side::Top)) return;
  float a = from->screen_focus_rect().center().y, b = to->screen_focus_rect().center().y;
  if (key == KEY_DOWN) {
    EXPECT_GE(b, a - 1.0f) << where << ": down went up from " << describe(from) << " to " << describe(to);
  } else {
    EXPECT_LE(b, a + 1.0f) << where << ": up went down from " << describe(from) << " to " << describe(to);
  }
}

// Visits every control the keys (the direction keys and Tab unless told)
// reach from where focus starts, checking each landing and that up and down
// keep their direction; returns the set reached.
std::set<const Control*> explore(ScreenWorld& w, const std::string& where, std::span<const int32_t> keys = MOVES) {
  std::set<const Control*> seen;
  std::vector<Control*> todo;
  expect_valid_focus(w, where + " at the start");
  if (Control* f = focused(w)) {
    seen.insert(f);
    todo.push_back(f);
  }
  while (!todo.empty()) {
    Control* from = todo.back();
    todo.pop_back();
    for (int32_t key : keys) {
      if (changes_page(from, key)) continue;
      // Back to a control reached earlier by these same keys.
      from->grab_focus();
      w.press(key);
      expect_valid_focus(w, where + " after key " + std::to_string(key) + " from " + describe(from));
      Control* to = focused(w);
      expect_vertical_order(key, from, to, where);
      if (to && seen.insert(to).second) todo.push_back(to);
      if (::testing::Test::HasFailure()) return seen;
    }
  }
  return seen;
}

void expect_all_reached(ScreenWorld& w, const std::set<const Control*>& seen, const std::string& where) {
  for (const UiTreeEntry& e : w.entries()) {
    if (e.top && e.focusable && e.control) {
      EXPECT_TRUE(seen.count(e.control)) << where << ": never reached " << e.kind << " '" << e.text << "'";
    }
  }
}

TabContainer* top_tabs(ScreenWorld& w) {
  for (const UiTreeEntry& e : w.entries())
    if (e.top && e.kind == "tab_container") return const_cast<TabContainer*>(static_cast<const TabContainer*>(e.control));
  return nullptr;
}

ConfirmDialog* open_dialog(ScreenWorld& w) {
  Control* top = ui_top_layer(w.tree);
  auto* d = dynamic_cast<ConfirmDialog*>(top);
  return d && !d->closed() ? d : nullptr;
}

// The buttons that open a confirmation on each screen, by text.
const std::map<std::string_view, std::vector<std::string_view>> CONFIRM_OPENERS = {
    {"pause", {"Restart Run", "Quit to Main Menu"}},
    {"options", {"Reset All Settings", "Erase Run History and Records", "Erase All Progress"}},
    {"pause-options", {"Reset All Settings", "Erase Run History and Records", "Erase All Progress"}},
};

Button* button_named(ScreenWorld& w, std::string_view text) {
  for (const UiTreeEntry& e : w.entries())
    if (e.top && e.text == text)
      if (auto* b = dynamic_cast<const Button*>(e.control)) return const_cast<Button*>(b);
  return nullptr;
}

// Walks focus to `target` with the keys (a breadth-first search over the
// moves), then accepts. False when the keys cannot get there.
bool reach_and_accept(ScreenWorld& w, Control* target) {
  std::map<const Control*, std::vector<int32_t>> path;
  std::vector<Control*> frontier{focused(w)};
  path[focused(w)] = {};
  Control* start = focused(w);
  for (size_t i = 0; i < frontier.size() && !path.count(target); ++i) {
    Control* from = frontier[i];
    for (int32_t key : MOVES) {
      if (changes_page(from, key)) continue;
      from->grab_focus();
      w.press(key);
      Control* to = focused(w);
      if (to && !path.count(to)) {
        path[to] = path[from];
        path[to].push_back(key);
        frontier.push_back(to);
      }
    }
  }
  if (!path.count(target)) return false;
  // Replayed from the start, keys only.
  start->grab_focus();
  for (int32_t key : path[target]) w.press(key);
  if (focused(w) != target) return false;
  w.press(KEY_ENTER);
  return true;
}

class EveryScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EveryScreen, KeysReachEveryControlOfTheTopLayerAndNothingElse) {
  const ScreenCase& c = GetParam();
  for (Vec2 view : {Vec2{1280, 720}, Vec2{720, 1280}}) {
    SCOPED_TRACE(c.label() + (view.x > view.y ? " landscape" : " portrait"));
    ScreenWorld w(view, 100, {.music = true});
    w.open(c);
    if (c.scene == "hud") {
      // A wave takes no menu focus at all: nothing there is focusable.
      for (const UiTreeEntry& e : w.entries()) EXPECT_FALSE(e.focusable) << e.kind << " '" << e.text << "'";
      continue;
    }
    std::set<const Control*> seen = explore(w, c.label());
    if (HasFailure()) return;
    expect_all_reached(w, seen, c.label());

    if (TabContainer* tabs = top_tabs(w)) {
      tabs->grab_focus();
      w.press(KEY_DOWN);
      Control* first = tabs->first_page_control();
      Control* expected = tabs->focus_neighbor(Side::Bottom) ? tabs->focus_neighbor(Side::Bottom) : first;
      if (first) {
        EXPECT_EQ(focused(w), expected) << "down from the bar went to " << describe(focused(w));
      }
      if (first && focused(w) == first) {
        // A page of text scrolls back to its top before up leaves it.
        if (auto* text = dynamic_cast<ScrollContainer*>(first)) text->set_scroll_vertical(0);
        w.press(KEY_UP);
        EXPECT_EQ(focused(w), tabs) << "up from the page's first control went to " << describe(focused(w));
      }
    }

    // Every confirmation the screen opens, reached and opened by keys.
    auto openers = CONFIRM_OPENERS.find(c.scene);
    bool data_tab = c.tab == int(TAB_ORDER.size()) - 1;
    std::vector<std::string_view> texts;
    if (openers != CONFIRM_OPENERS.end() && (c.scene == "pause" || data_tab)) texts = openers->second;
    if (c.scene == "run-setup-saved") {
      ASSERT_NE(open_dialog(w), nullptr) << "the saved-run question is open";
    }
    for (std::string_view text : texts) {
      SCOPED_TRACE(std::string(text));
      Button* opener = button_named(w, text);
      ASSERT_NE(opener, nullptr);
      if (Control* f = focused(w); f != opener) ASSERT_TRUE(reach_and_accept(w, opener));
      else w.press(KEY_ENTER);
      ASSERT_NE(open_dialog(w), nullptr) << "no confirmation opened";
      std::set<const Control*> in_dialog = explore(w, std::string(text) + " confirmation");
      if (HasFailure()) return;
      expect_all_reached(w, in_dialog, std::string(text) + " confirmation");
      for (const Control* reached : in_dialog) EXPECT_TRUE(open_dialog(w)->is_ancestor_of(reached));
      // Cancel closes only the dialog, and focus is back on its opener.
      w.press(KEY_ESCAPE);
      w.frame();
      EXPECT_EQ(open_dialog(w), nullptr);
      EXPECT_EQ(focused(w), opener);
    }
    if (c.scene == "run-setup-saved") {
      std::set<const Control*> in_dialog = explore(w, "saved-run confirmation");
      EXPECT_EQ(in_dialog.size(), 3u) << "No, Go Back; Continue Saved Run; Start New Run";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, ::testing::ValuesIn(every_screen()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           std::string n = info.param.label();
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Every control of the top layer that could take focus, shown or scrolled out of view.
void collect_focusable(const Node* n, std::vector<const Control*>& out) {
  if (!n->visible || n->is_queued_for_deletion()) return;
  if (auto* c = dynamic_cast<const Control*>(n); c && c->focus_mode == FocusMode::All && c->can_take_focus())
    out.push_back(c);
  for (size_t i = 0; i < n->child_count(); ++i) collect_focusable(n->child(i), out);
}

std::string describe_all(const std::vector<const Control*>& missed) {
  std::string out;
  for (const Control* c : missed) {
    auto* b = dynamic_cast<const Button*>(c);
    out += (out.empty() ? "" : ", ") + (b ? "'" + b->text() + "'" : "'" + c->name() + "'");
  }
  return out;
}

struct SoundtrackPage {
  bool web;
  int scale;
  Vec2 view;
  std::string label() const {
    return std::string(web ? "browser" : "desktop") + " at " + std::to_string(scale) + "% " +
           (view.x > view.y ? "landscape" : "portrait");
  }
};

class AudioTabWithSoundtrack : public ::testing::TestWithParam<SoundtrackPage> {};

// The soundtrack section's buttons sit beside each other and beside the
// track rows; Up and Down alone, and Tab alone, still reach every one.
TEST_P(AudioTabWithSoundtrack, UpAndDownAloneAndTabAloneReachEveryControl) {
  const SoundtrackPage& p = GetParam();
  SCOPED_TRACE(p.label());
  ScreenWorld w(p.view, p.scale, {.web = p.web, .music = true});
  w.open({"options", 0});
  ui_flush_layout(w.tree.root());
  SoundtrackSection* section = nullptr;
  std::vector<const Control*> all;
  collect_focusable(ui_top_layer(w.tree) ? ui_top_layer(w.tree) : w.tree.root(), all);
  for (const Control* c : all)
    for (const Node* n = c; n && !section; n = n->parent())
      section = dynamic_cast<SoundtrackSection*>(const_cast<Node*>(n));
  ASSERT_NE(section, nullptr) << "the Audio tab shows the soundtrack";
  // The page is the one a player of that build sees.
  if (p.web) {
    ASSERT_NE(section->add_button(), nullptr);
    EXPECT_EQ(section->check_button(), nullptr);
    int removes = 0;
    for (const Control* c : all)
      if (auto* b = dynamic_cast<const Button*>(c); b && b->text() == "Remove") ++removes;
    EXPECT_EQ(removes, 2) << "one per song of the player's";
  } else {
    ASSERT_NE(section->check_button(), nullptr);
    ASSERT_NE(section->folder_button(), nullptr);
    EXPECT_EQ(section->add_button(), nullptr);
  }

  // Down alone, from the bar to the end of the page, passes every control,
  // and so does Up alone on the way back.
  TabContainer* tabs = top_tabs(w);
  ASSERT_NE(tabs, nullptr);
  tabs->grab_focus();
  for (int32_t key : {KEY_DOWN, KEY_UP}) {
    std::string how = key == KEY_DOWN ? "walking down" : "walking up";
    std::vector<const Control*> walked;
    for (int i = 0; i < 60; ++i) {
      const Control* at = focused(w);
      if (std::find(walked.begin(), walked.end(), at) == walked.end()) walked.push_back(at);
      if (key == KEY_UP && at == tabs) break;
      w.press(key);
      expect_valid_focus(w, p.label() + ", " + how);
      if (focused(w) == at) break;
    }
    std::vector<const Control*> missed;
    for (const Control* c : all)
      if (std::find(walked.begin(), walked.end(), c) == walked.end()) missed.push_back(c);
    EXPECT_TRUE(missed.empty()) << how << " passed by " << describe_all(missed);
  }

  constexpr int32_t UP_DOWN[] = {KEY_UP, KEY_DOWN};
  constexpr int32_t TAB_ONLY[] = {KEY_TAB};
  for (std::span<const int32_t> keys : {std::span<const int32_t>(UP_DOWN), std::span<const int32_t>(TAB_ONLY)}) {
    std::string how = keys.size() == 2 ? "Up and Down" : "Tab";
    std::set<const Control*> seen = explore(w, p.label() + ", " + how, keys);
    if (HasFailure()) return;
    std::vector<const Control*> missed;
    for (const Control* c : all)
      if (!seen.count(c)) missed.push_back(c);
    EXPECT_TRUE(missed.empty()) << how << " never reached " << describe_all(missed);
  }
}

std::vector<SoundtrackPage> soundtrack_pages() {
  std::vector<SoundtrackPage> out;
  for (bool web : {false, true})
    for (int scale : {100, 150})
      for (Vec2 view : {Vec2{1280, 720}, Vec2{720, 1280}}) out.push_back({web, scale, view});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Builds, AudioTabWithSoundtrack, ::testing::ValuesIn(soundtrack_pages()),
                         [](const ::testing::TestParamInfo<SoundtrackPage>& info) {
                           std::string n = info.param.label();
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(PauseOptions, FocusStaysInTheOptionsScreenAndThePanelIsHidden) {
  ScreenWorld w({1280, 720}, 100);
  w.open({"pause-options", 0});
  // The pause menu's own buttons are neither shown nor reachable.
  for (const UiTreeEntry& e : w.entries())
    EXPECT_NE(e.text, "Quit to Main Menu") << "the pause panel shows under its Options screen";
  for (int i = 0; i < 40; ++i) {
    w.press(i % 10 < 7 ? KEY_DOWN : KEY_UP);
    expect_valid_focus(w, "pause options, press " + std::to_string(i));
  }
  // Back (cancel) returns to the pause panel, on Options.
  w.press(KEY_ESCAPE);
  w.frame();
  Button* options = button_named(w, "Options");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(focused(w), options);
}

TEST(OptionsData, SwitchingTabsDropsTheOpenQuestionUnanswered) {
  ScreenWorld w({1280, 720}, 100);
  w.open({"options", int(TAB_ORDER.size()) - 1});
  Button* erase = button_named(w, "Erase All Progress");
  ASSERT_NE(erase, nullptr);
  w.profile->discover("weapons", "barbed_lash");
  erase->grab_focus();
  w.press(KEY_ENTER);
  ASSERT_NE(open_dialog(w), nullptr);
  // The next-tab key still switches tabs under the question.
  int32_t next = KEY_NONE;
  for (const ActionEvent& a : w.settings->actions().events("tab_next"))
    if (a.kind == ActionEvent::Kind::Key) next = a.physical_key;
  ASSERT_NE(next, KEY_NONE);
  w.press(next);
  w.frame();
  EXPECT_EQ(open_dialog(w), nullptr);
  TabContainer* tabs = top_tabs(w);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->current_tab(), 0) << "wraps from Data to Audio";
  EXPECT_EQ(focused(w), tabs);
  EXPECT_TRUE(w.profile->is_discovered("weapons", "barbed_lash")) << "nothing was erased";
}

void collect_text_areas(Node* n, std::vector<ScrollContainer*>& out) {
  if (!n->visible || n->is_queued_for_deletion()) return;
  if (auto* s = dynamic_cast<ScrollContainer*>(n); s && s->scroll_by_keys() && s->in_top_layer()) out.push_back(s);
  for (size_t i = 0; i < n->child_count(); ++i) collect_text_areas(n->child(i), out);
}

// Pages of text only (records, run history, the pause summary) that run
// past a small window at a large Interface Size: keys alone reach them and
// scroll them from top to bottom and back, where before only the mouse
// wheel and a pad's right stick could.
TEST(TextPages, KeysReachAndScrollThemToBothEnds) {
  struct Case {
    ScreenCase screen;
    Vec2 view;
  };
  const Case cases[] = {{{"codex", 4}, {1280, 750}}, {{"codex", 3}, {720, 1280}}, {{"pause"}, {1280, 720}},
                        {{"pause"}, {720, 1280}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.label() + (c.view.x > c.view.y ? " landscape" : " portrait"));
    ScreenWorld w(c.view, 150);
    w.open(c.screen);
    std::vector<ScrollContainer*> areas;
    collect_text_areas(w.tree.root(), areas);
    ASSERT_EQ(areas.size(), 1u);
    ScrollContainer* area = areas.front();
    ASSERT_GT(area->max_scroll(), 0.0f) << "the page runs past the window here";
    std::set<const Control*> reached = explore(w, c.screen.label());
    EXPECT_TRUE(reached.count(area)) << "the keys never reach the page";
    area->grab_focus();
    area->set_scroll_vertical(0);
    int presses = 0;
    while (area->scroll_vertical() < area->max_scroll() && presses < 100) {
      float before = area->scroll_vertical();
      w.press(KEY_DOWN);
      ++presses;
      ASSERT_EQ(focused(w), area) << "down left the page before its end";
      ASSERT_GT(area->scroll_vertical(), before);
    }
    EXPECT_FLOAT_EQ(area->scroll_vertical(), area->max_scroll());
    for (int i = 0; i < presses; ++i) w.press(KEY_UP);
    EXPECT_FLOAT_EQ(area->scroll_vertical(), 0.0f);
    EXPECT_EQ(focused(w), area);
    w.press(KEY_UP);
    expect_valid_focus(w, "up from the top of the page");
    EXPECT_NE(focused(w), area) << "up at the top moves on";
  }
}

// The drop-downs shown on the page, scrolled into view or not.
void collect_lists(Node* n, std::vector<OptionButton*>& out) {
  if (!n->visible || n->is_queued_for_deletion()) return;
  if (auto* o = dynamic_cast<OptionButton*>(n); o && o->in_top_layer()) out.push_back(o);
  for (size_t i = 0; i < n->child_count(); ++i) collect_lists(n->child(i), out);
}

// Every drop-down of the options screen, opened and driven by keys: its list
// stops at both ends (down on the last Interface Size used to jump back to
// 80 %), and accepting at the end keeps the last entry.
TEST(OptionsLists, UpAndDownStopAtTheEndsOfEveryDropDown) {
  for (int tab = 0; tab < int(TAB_ORDER.size()); ++tab) {
    ScreenWorld w({1280, 720}, 150);
    w.open({"options", tab});
    std::vector<OptionButton*> lists;
    collect_lists(w.tree.root(), lists);
    for (OptionButton* o : lists) {
      SCOPED_TRACE("tab " + std::to_string(tab) + ": " + o->text());
      int n = o->item_count();
      if (n < 2) continue;  // one language: nothing to move between
      int before = o->selected();
      o->grab_focus();
      w.press(KEY_ENTER);
      ASSERT_TRUE(o->is_open());
      for (int i = 0; i <= n; ++i) w.press(KEY_DOWN);
      EXPECT_EQ(o->list()->highlighted(), n - 1) << "down stops at the last entry";
      for (int i = 0; i <= n; ++i) w.press(KEY_UP);
      EXPECT_EQ(o->list()->highlighted(), 0) << "up stops at the first";
      w.press(KEY_ESCAPE);
      EXPECT_FALSE(o->is_open());
      EXPECT_EQ(o->selected(), before);
    }
    if (TAB_ORDER[size_t(tab)].id == "display") {
      EXPECT_FALSE(lists.empty());
    }
  }
  // Interface Size at its largest: down and accept keep it there.
  ScreenWorld w({1280, 720}, 150);
  int accessibility = 0;
  while (TAB_ORDER[size_t(accessibility)].id != "accessibility") ++accessibility;
  w.open({"options", accessibility});
  std::vector<OptionButton*> lists;
  collect_lists(w.tree.root(), lists);
  OptionButton* size = nullptr;
  for (OptionButton* o : lists)
    if (o->text() == "150%") size = o;
  ASSERT_NE(size, nullptr) << "Interface Size on the Accessibility tab";
  size->grab_focus();
  w.press(KEY_ENTER);
  w.press(KEY_DOWN);
  w.press(KEY_ENTER);
  EXPECT_EQ(w.settings->v(settings::UI_SCALE), 150);
}

}  // namespace
}  // namespace umbra::testing
