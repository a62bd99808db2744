// The codex: entry tabs and their captions, the detail pane for discovered and
// undiscovered entries, the run history, the records, the time format, tab
// and cancel input, focus links and the remembered tab.
#include "game/ui/codex_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/art/art.h"
#include "game/data/data.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "art_rig.h"
#include "fake_host.h"
#include "platform/keys.h"
#include "platform/recording_canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/tab_container.h"

using namespace umbra;

namespace {

// The mobile flag is an argument, so a test picks the layout itself. The host goes in as a bare
// pointer and has to outlive the Settings made from this.
SettingsDesc desc(Host& host, bool mobile) {
  SettingsDesc d;
  d.flags.is_mobile = mobile;
  d.host = &host;
  d.carry_over = false;
  return d;
}

// Everything a codex needs around it: the services gathered in ctx, a tree, and a scaled layer to
// hold the screen. `host` is declared before `settings` because the constructor hands settings a
// pointer to it.
struct Codex {
  SceneTree tree;
  umbra::testing::FakeHost host;
  Settings settings;
  // The clock is fixed, so the date stamped on a recorded run is known and the history tests can
  // compare whole rows as text.
  Profile profile{ProfileDesc{.data_dir = "", .now_text = [] { return std::string("2026-05-04 10:20:30"); }}};
  ScreenMemory memory;  // what the game remembers between screens
  GameContext ctx;
  ScaledLayer* layer = nullptr;
  CodexScreen* screen = nullptr;
  std::vector<std::string> sounds;
  // A count rather than a flag, so a test can tell one close notice from two.
  int closed = 0;

  explicit Codex(Vec2 view = {1280, 720}, bool mobile = false)
      : settings(desc(host, mobile)) {
    // The host gets its size before check_window() runs, so the check sees `view` and not the
    // host's default.
    host.size = view;
    settings.device().check_window();
    tree.set_view_size(view);
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.screens = &memory;
    set_ui_sound_player(tree, [this](std::string_view id) { sounds.emplace_back(id); });
    layer = tree.root()->add<ScaledLayer>(&settings, 2);
  }

  // Opens on the tab the game remembers.
  CodexScreen& open() {
    // The screen builds itself on entering the tree, so profile entries, art and the remembered
    // tab must be set before this call. The frame that follows lets the tab bar take focus.
    screen = layer->root()->add<CodexScreen>(ctx);
    screen->closed.connect([this] { ++closed; });
    frame();
    return *screen;
  }
  // Opens as if the game last left a codex on `start_tab`.
  CodexScreen& open_on(int start_tab) {
    memory.codex_tab = start_tab;
    return open();
  }
  // Also carries out pending deletions: a closed screen stays in the tree until a frame ends.
  void frame() { tree.process(1.0f / 60.0f); }
};

// The first node under `root` (depth first) of type T named `name` (any name when empty).
template <class T = Node>
T* find(const Node* root, std::string_view name = {}) {
  // A null root gives null, so the result of one search can be passed straight into the next.
  if (!root) return nullptr;
  for (const auto& c : root->children()) {
    // Nodes waiting for deletion are passed over with everything below them; otherwise the old
    // contents of a refilled pane could still match before the frame ends.
    if (c->is_queued_for_deletion()) continue;
    if (auto* t = dynamic_cast<T*>(c.get()); t && (name.empty() || c->name() == name)) return t;
    if (T* deeper = find<T>(c.get(), name)) return deeper;
  }
  return nullptr;
}

// Gathers labels in tree order, a parent before its children. Tests that compare a whole list of
// texts depend on that order.
void collect(const Node* root, std::vector<const Label*>& out) {
  for (const auto& c : root->children()) {
    // The same rule as in find(): what is about to be deleted no longer counts as shown.
    if (c->is_queued_for_deletion()) continue;
    if (auto* l = dynamic_cast<const Label*>(c.get())) out.push_back(l);
    collect(c.get(), out);
  }
}
std::vector<std::string> texts(const Node* root) {
  std::vector<const Label*> ls;
  if (root) collect(root, ls);
  std::vector<std::string> out;
  for (auto* l : ls) out.push_back(l->text());
  return out;
}
// Compares the whole text and returns the first match in tree order, or null. Calls that read
// font_color() straight from the result need the label to be there.
const Label* label_with(const Node* root, std::string_view text) {
  std::vector<const Label*> ls;
  if (root) collect(root, ls);
  for (auto* l : ls)
    if (l->text() == text) return l;
  return nullptr;
}
bool has_text(const Node* root, std::string_view text) { return label_with(root, text) != nullptr; }
// For checking that a phrase is absent however the rest of the label reads; has_text() would miss
// it inside a longer text.
bool has_text_containing(const Node* root, std::string_view part) {
  for (const std::string& t : texts(root))
    if (t.find(part) != std::string::npos) return true;
  return false;
}
// Alpha is left out of the comparison; the small tolerance absorbs rounding in the colour
// channels.
bool same(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

}  // namespace


TEST(CodexScreen, CaptionsCountDiscoveriesPerTable) {
  Codex c;
  for (std::string_view w : {"gaze_bolt", "ichor_spit", "outburst"}) c.profile.discover("weapons", w);
  c.profile.discover("enemies", "the_unforgettable");
  c.profile.discover("enemies", "not_a_thought");  // a stale id counts for nothing
  CodexScreen& s = c.open();
  ASSERT_EQ(s.tabs->tab_count(), CodexScreen::TAB_COUNT);
  char want[64];
  // The totals come from the data tables, so adding a weapon, item or enemy does not break the
  // captions expected here.
  std::snprintf(want, sizeof want, "%s  %d/%d", "Weapons", 3, int(data::WEAPONS.size()));
  EXPECT_EQ(s.tabs->tab_title(0), want);
  std::snprintf(want, sizeof want, "%s  %d/%d", "Items", 0, int(data::ITEMS.size()));
  EXPECT_EQ(s.tabs->tab_title(1), want);
  std::snprintf(want, sizeof want, "%s  %d/%d", "Enemies", 1, int(data::ENEMIES.size()));
  EXPECT_EQ(s.tabs->tab_title(2), want);
  EXPECT_EQ(s.tabs->tab_title(3), "Run History");
  EXPECT_EQ(s.tabs->tab_title(4), "Records");
  // One entry per table row, bosses included, in table order.
  ASSERT_EQ(s.entry_tabs[2].entries.size(), data::ENEMIES.size());
  EXPECT_EQ(s.entry_tabs[2].entries.back()->name(), "the_unforgettable");
  EXPECT_TRUE(has_text(s.entry_tabs[0].entries[0], "Gaze Bolt"));
  // Depends on the table's order: the second weapon must be none of the three discovered above.
  EXPECT_TRUE(has_text(s.entry_tabs[0].entries[1], "???"));
  EXPECT_TRUE(same(label_with(s.entry_tabs[0].entries[1], "???")->font_color(), ui::MUTED));
}

TEST(CodexScreen, WeaponDetailShowsStatsCostAndUnlock) {
  Codex c;
  c.profile.discover("weapons", "gaze_bolt");
  c.profile.discover("weapons", "outburst");
  CodexScreen& s = c.open();
  Control* pane = s.entry_tabs[0].detail;
  // The first entry shows on building.
  EXPECT_TRUE(has_text(pane, "Gaze Bolt"));
  const data::WeaponDef& bolt = *data::weapon("gaze_bolt");
  char cost[32];
  std::snprintf(cost, sizeof cost, "Base cost %d", bolt.cost);
  // Stats and cost share one label, joined by line breaks, so the whole text is built here before
  // comparing.
  EXPECT_TRUE(has_text(pane, data::weapon_stats(bolt, "\n") + "\n" + cost));
  const Label* unlock = label_with(pane, "Starting Weapon: Unlocked");
  ASSERT_NE(unlock, nullptr);
  EXPECT_TRUE(same(unlock->font_color(), ui::GOOD));

  // Discovered but not bought: knowing a weapon and having it as a starting weapon are separate,
  // so the full description appears together with the hint to buy it.
  s.show_detail(0, "outburst");
  EXPECT_FALSE(has_text(pane, "Gaze Bolt")) << "the pane is emptied first";
  EXPECT_TRUE(has_text(pane, "Outburst"));
  EXPECT_TRUE(has_text(pane, std::string(data::weapon("outburst")->desc)));
  EXPECT_TRUE(has_text(pane, "Buy it in the shop to unlock it as a starting weapon."));

  s.show_detail(0, "rabbit_hole");
  // The whole list is compared, so an undiscovered weapon may show nothing beyond these two
  // labels: no name, stats or cost.
  EXPECT_EQ(texts(pane), (std::vector<std::string>{"???", "Buy it in the shop (or start a run with it) to learn about it."}));
}

TEST(CodexScreen, ItemDetailShowsEffectAndCost) {
  Codex c;
  c.profile.discover("items", "glass_eye");
  CodexScreen& s = c.open();
  const data::ItemDef& eye = *data::item("glass_eye");
  s.show_detail(1, "glass_eye");
  Control* pane = s.entry_tabs[1].detail;
  char cost[32];
  std::snprintf(cost, sizeof cost, "Base cost %d", eye.cost);
  // Checks order as well as content: name, description, effect, then cost, each in a label of its
  // own.
  EXPECT_EQ(texts(pane), (std::vector<std::string>{std::string(eye.name), std::string(eye.desc),
                                                   std::string(eye.effect), cost}));
  EXPECT_TRUE(same(label_with(pane, std::string(eye.name))->font_color(), ui::ACCENT));
  s.show_detail(1, "thick_eyelid");
  EXPECT_EQ(texts(pane), (std::vector<std::string>{"???", "Buy it in the shop to learn about it."}));
}

TEST(CodexScreen, ThoughtDetailForKindsAndBosses) {
  Codex c;
  c.profile.discover("enemies", "stray_thought");
  c.profile.discover("enemies", "the_blackout");
  CodexScreen& s = c.open();
  Control* pane = s.entry_tabs[2].detail;

  const data::EnemyDef& stray = *data::enemy("stray_thought");
  s.show_detail(2, "stray_thought");
  char line[96];
  std::snprintf(line, sizeof line, "From wave %d\nHP %d   Speed %d   Damage %d", stray.min_wave, int(stray.hp),
                int(stray.speed), int(stray.damage));
  EXPECT_TRUE(has_text(pane, line));
  // Guards the lookup below: without lore in the table there would be no text to look for.
  ASSERT_FALSE(stray.lore.empty());
  const Label* lore = label_with(pane, std::string(stray.lore));
  ASSERT_NE(lore, nullptr);
  EXPECT_TRUE(same(lore->font_color(), ui::ACCENT));
  // The placeholder belongs to kinds without lore and must not appear beside a written one.
  EXPECT_EQ(label_with(pane, "(Lore not written yet.)"), nullptr);
  EXPECT_NE(find<HSeparator>(pane), nullptr);

  const data::EnemyDef& boss = *data::enemy("the_blackout");
  s.show_detail(2, "the_blackout");
  std::snprintf(line, sizeof line, "Boss, wave %d\nHP %d   Speed %d   Damage %d", boss.boss_wave, int(boss.hp),
                int(boss.speed), int(boss.damage));
  EXPECT_TRUE(has_text(pane, line));
  // The pane is reused from the ordinary thought shown just before, so this also checks that its
  // wave line is gone.
  EXPECT_FALSE(has_text_containing(pane, "From wave"));
}

// With the game's own sprites every weapon and item entry shows its icon,
// thoughts with a picture show it, and the rest keep their drawn shape.
TEST(CodexScreen, EntriesShowTheGeneratedIcons) {
  Codex c;
  auto art = umbra::testing::generated_art();
  // Set before open(), since the entries are built from ctx when the screen enters the tree.
  c.ctx.art = art.get();
  c.profile.discover("weapons", "gaze_bolt");
  c.profile.discover("items", "tear_ducts");
  c.profile.discover("enemies", "stray_thought");
  c.profile.discover("enemies", "earworm");
  CodexScreen& s = c.open();
  c.frame();
  // Unlike find(), this tests the root too and takes later siblings first, so it suits a subtree
  // that holds a single picture.
  auto picture_of = [](const Node* root) -> const ImageRect* {
    std::vector<const Node*> stack{root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (auto* img = dynamic_cast<const ImageRect*>(n)) return img;
      for (size_t k = 0; k < n->child_count(); ++k) stack.push_back(n->child(k));
    }
    return nullptr;
  };
  struct Case {
    int tab;
    std::string_view id;
    const char* sprite;  // null: drawn
  };
  // "outburst" is not among the discovered ids, so its case checks that an unknown weapon still
  // shows its real icon. "earworm" is discovered but has no sprite and must keep its drawn shape.
  for (Case k : {Case{0, "gaze_bolt", "icons/weapon_gaze_bolt"}, Case{0, "outburst", "icons/weapon_outburst"},
                 Case{1, "tear_ducts", "icons/item_tear_ducts"}, Case{2, "stray_thought", "enemies/stray_thought"},
                 Case{2, "earworm", nullptr}}) {
    const auto& tab = s.entry_tabs[static_cast<size_t>(k.tab)];
    size_t index = 0;
    std::vector<std::string_view> ids;
    // Entries stand in table order, so the position of an id in its table is also the index of its
    // button.
    if (k.tab == 0) ids.assign(data::weapon_ids().begin(), data::weapon_ids().end());
    if (k.tab == 1) ids.assign(data::item_ids().begin(), data::item_ids().end());
    if (k.tab == 2)
      for (const data::EnemyDef& e : data::ENEMIES) ids.push_back(e.id);
    while (index < ids.size() && ids[index] != k.id) ++index;
    // An id that is not found leaves `index` at ids.size(); the assertion stops the test before
    // that is used to read an entry.
    ASSERT_LT(index, tab.entries.size()) << k.id;
    const ImageRect* img = picture_of(tab.entries[index]);
    if (k.sprite) {
      ASSERT_NE(img, nullptr) << k.id;
      // Compares texture pointers, so the entry must show the very texture the art object hands
      // out for that name.
      EXPECT_EQ(img->texture().get(), art->tex(k.sprite)) << k.id;
    } else {
      EXPECT_EQ(img, nullptr) << k.id;
      EXPECT_NE(find<Control>(tab.entries[index], "ThoughtPicture"), nullptr) << k.id;
    }
    // The detail pane shows the same picture, larger.
    s.show_detail(k.tab, k.id);
    c.frame();
    const ImageRect* big = picture_of(tab.detail);
    if (k.sprite) {
      ASSERT_NE(big, nullptr) << k.id;
      EXPECT_EQ(big->texture().get(), art->tex(k.sprite)) << k.id;
    }
  }
}

TEST(CodexScreen, UndiscoveredThoughtIsADarkSilhouetteWithAHint) {
  Codex c;
  // Without sprites even "stray_thought", which has one in the generated art, falls back to its
  // drawn shape, and the colours of that shape can be read from a RecordingCanvas.
  auto art = umbra::testing::no_art();
  c.ctx.art = art.get();
  c.profile.discover("enemies", "stray_thought");
  CodexScreen& s = c.open_on(2);
  Control* pane = s.entry_tabs[2].detail;

  s.show_detail(2, "earworm");
  c.frame();
  EXPECT_EQ(texts(pane), (std::vector<std::string>{"???", "Defeat one to learn about it."}));
  EXPECT_FALSE(has_text_containing(pane, "HP "));
  Control* icon = find<Control>(pane, "Icon");
  ASSERT_NE(icon, nullptr) << "a thought without a sprite is drawn";
  RecordingCanvas dark;
  // Draws the icon alone, so the calls recorded are its own and none come from the pane around it.
  icon->draw(dark);
  ASSERT_FALSE(dark.calls().empty());
  for (const DrawCall& call : dark.calls()) {
    // The three channels together stay under 0.1, which is nearly black. A call can also carry a
    // list of colours, so those are checked as well.
    EXPECT_LT(call.color.r + call.color.g + call.color.b, 0.1f) << "a silhouette shows no colour";
    for (Color k : call.colors) EXPECT_LT(k.r + k.g + k.b, 0.1f);
  }

  s.show_detail(2, "stray_thought");
  c.frame();
  // show_detail() emptied the pane and the frame removed the old icon, so the earlier pointer must
  // not be used again.
  icon = find<Control>(pane, "Icon");
  ASSERT_NE(icon, nullptr);
  RecordingCanvas lit;
  icon->draw(lit);
  bool coloured = false;
  // One bright call is enough, as parts of a coloured thought may still be dark.
  for (const DrawCall& call : lit.calls()) coloured |= call.color.r + call.color.g + call.color.b > 0.5f;
  EXPECT_TRUE(coloured) << "a discovered thought shows in its colours";
}

TEST(CodexScreen, TimeFormat) {
  // Below an hour the text is minutes and seconds; from 3600 s on it is hours and minutes with the
  // seconds dropped. Values are cut, not rounded: 59.9 gives 0:59, and 36000 + 3540 + 59 = 39599 s
  // gives 10h 59m rather than 11h. Negative times read as 0:00.
  const struct {
    double seconds;
    const char* want;
  } cases[] = {
      {3725, "1h 02m"}, {3599, "59:59"}, {0, "0:00"}, {59.9, "0:59"}, {3600, "1h 00m"}, {65, "1:05"},
      {36000 + 59 * 60 + 59, "10h 59m"}, {-5, "0:00"}, {1e300, "277777777h 46m"}, {3e9, "833333h 20m"},
  };
  // The two huge values check the limits. 3e9 s is beyond a signed 32-bit integer and must still
  // give 833333h 20m. 1e300 fits no integer type, so the time is capped first: 277777777h 46m is
  // what 1e12 s comes to.
  for (const auto& k : cases) EXPECT_EQ(codex_time_text(k.seconds), k.want) << k.seconds;
}

TEST(CodexScreen, EmptyHistory) {
  Codex c;
  CodexScreen& s = c.open();
  Control* page = s.tabs->page(3);
  EXPECT_TRUE(has_text(page, "No runs yet. Go make some memories."));
}

TEST(CodexScreen, HistoryRowsNewestFirst) {
  Codex c;
  // Recorded oldest first, so this win has to come out as the last row.
  c.profile.record_run(Json{{"result", "won"}, {"wave", 20}, {"level", 0}, {"weapon", "gaze_bolt"},
                            {"kills", 900}, {"time", 2400.5}});
  c.profile.record_run(Json{{"result", "died"}, {"wave", 12}, {"level", 2}, {"weapon", "gone_weapon"},
                            {"kills", 300}, {"time", 3725.0}});
  c.profile.record_run(Json{{"result", "quit"}, {"wave", 7}, {"level", 1}, {"weapon", "ichor_spit"},
                            {"kills", 40}, {"time", 75.0}});
  // A date as another writer might have stored it, and a damaged row.
  c.profile.data["history"][0]["date"] = "2026-05-04T10:20:30.123";
  // A string where a run object belongs gets no row and does not disturb the others, hence three
  // rows below.
  c.profile.data["history"].push_back("not a run");
  CodexScreen& s = c.open();
  Control* page = s.tabs->page(3);
  std::vector<PanelContainer*> rows;
  // Counts only the direct children that are panels; find() would also go down into the rows
  // themselves.
  for (auto& child : find<VBoxContainer>(page, "Runs")->children())
    if (auto* p = dynamic_cast<PanelContainer*>(child.get())) rows.push_back(p);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(texts(rows[0]),
            (std::vector<std::string>{"Abandoned on wave 7", "Level 1", "Ichor Spit", "40 kills", "1:15", "2026-05-04 10:20"}));
  // "gone_weapon" is not in the weapon table, so the row shows the id in place of a name. 3725 s
  // passes the hour and switches to the 1h 02m form.
  EXPECT_EQ(texts(rows[1]),
            (std::vector<std::string>{"Died on wave 12", "Level 2", "gone_weapon", "300 kills", "1h 02m", "2026-05-04 10:20"}));
  EXPECT_EQ(texts(rows[2]), (std::vector<std::string>{"WON", "Level 0", "Gaze Bolt", "900 kills", "40:00", "2026-05-04 10:20"}));
  EXPECT_TRUE(same(label_with(rows[2], "WON")->font_color(), ui::GOOD));
  EXPECT_TRUE(same(label_with(rows[1], "Died on wave 12")->font_color(), ui::TEXT));
  EXPECT_FALSE(has_text(page, "No runs yet. Go make some memories."));
}

TEST(CodexScreen, HistoryRowWithMissingOrWrongFields) {
  Codex c;
  // The wave is text, the kills are null, and level, weapon, time and date are absent. Numbers
  // fall back to 0 and texts to empty, and the run still gets its row.
  c.profile.data["history"] = Json::array({Json{{"result", "died"}, {"wave", "eleven"}, {"kills", nullptr}}});
  CodexScreen& s = c.open();
  // Reads the whole page rather than one row, so it also shows that the "No runs yet" line is
  // absent.
  EXPECT_EQ(texts(s.tabs->page(3)),
            (std::vector<std::string>{"Died on wave 0", "Level 0", "", "0 kills", "0:00", ""}));
}

TEST(CodexScreen, RecordsAndLevelTable) {
  Codex c;
  c.profile.record_run(Json{{"result", "won"}, {"wave", 20}, {"level", 0}, {"weapon", "gaze_bolt"}, {"kills", 900},
                            {"elites", 4}, {"bosses", 2}, {"memories", 1500}, {"time", 3000.0}});
  // No "bosses" field here: it counts as none, and the total stays at the 2 of the first run.
  c.profile.record_run(Json{{"result", "died"}, {"wave", 9}, {"level", 1}, {"weapon", "gaze_bolt"}, {"kills", 100},
                            {"elites", 1}, {"memories", 200}, {"time", 725.0}});
  // The win on level 0 opens level 1; the death on level 1 opens nothing further. The locked rows
  // in the table below follow from this.
  ASSERT_EQ(c.profile.max_level(), 1);
  CodexScreen& s = c.open();
  Control* page = s.tabs->page(4);
  // Finds a value by its node name, so the layout may change freely. A missing label gives
  // "(missing)", which fails the comparison instead of reading through null.
  auto value = [&](const char* name) {
    auto* l = find<Label>(page, name);
    return l ? l->text() : std::string("(missing)");
  };
  EXPECT_EQ(value("Runs Played"), "2");
  EXPECT_EQ(value("Runs Won"), "1");
  // The best of 20 and 9, while the lines below are sums: 900 + 100 kills, 4 + 1 elites, 1500 +
  // 200 memories, and 3000 + 725 = 3725 s.
  EXPECT_EQ(value("Best Wave"), "20");
  EXPECT_EQ(value("Thoughts Defeated"), "1000");
  EXPECT_EQ(value("Elites Defeated"), "5");
  EXPECT_EQ(value("Bosses Defeated"), "2");
  EXPECT_EQ(value("Memories Gathered"), "1700");
  EXPECT_EQ(value("Time in Runs"), "1h 02m");
  EXPECT_EQ(value("Highest Level Unlocked"), "1");
  EXPECT_TRUE(same(find<Label>(page, "Runs Played")->font_color(), ui::ACCENT));

  auto* table = find<GridContainer>(page, "Levels");
  ASSERT_NE(table, nullptr);
  std::vector<std::string> cells = texts(table);
  // Five columns, with a header row above one row per level, so the row of level n starts at cell
  // 5 * (n + 1): level 2 at cell 15.
  ASSERT_EQ(cells.size(), 5u * (1 + data::LEVELS.size()));
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 5),
            (std::vector<std::string>{"Level", "Runs", "Wins", "Best wave", "Endless"}));
  EXPECT_EQ(std::vector<std::string>(cells.begin() + 5, cells.begin() + 10),
            (std::vector<std::string>{"Level 0", "1", "1", "20", "-"}));
  EXPECT_EQ(std::vector<std::string>(cells.begin() + 10, cells.begin() + 15),
            (std::vector<std::string>{"Level 1", "1", "0", "9", "-"}));
  EXPECT_EQ(std::vector<std::string>(cells.begin() + 15, cells.begin() + 20),
            (std::vector<std::string>{"Level 2  (Locked)", "0", "0", "0", "-"}));
  EXPECT_EQ(cells.back(), "-");
  EXPECT_EQ(cells[cells.size() - 5], "Level 5  (Locked)");
  // Level 1 has been played but not won; being open is what gives it the normal colour, not a win.
  EXPECT_TRUE(same(label_with(table, "Level 1")->font_color(), ui::TEXT));
  EXPECT_TRUE(same(label_with(table, "Level 2  (Locked)")->font_color(), ui::MUTED));
}

TEST(CodexScreen, EndlessStretchesInTheHistoryAndTheRecords) {
  Codex c;
  c.profile.record_run(Json{{"result", "won"}, {"wave", 20}, {"level", 0}, {"weapon", "gaze_bolt"}, {"kills", 900},
                            {"time", 3000.0}});
  // The endless flag turns what would read "Died on wave 27" into a stretch of its own, with its
  // own wording and colour.
  c.profile.record_run(Json{{"result", "died"}, {"wave", 27}, {"level", 0}, {"weapon", "gaze_bolt"}, {"kills", 400},
                            {"time", 600.0}, {"endless", true}});
  CodexScreen& s = c.open();
  std::vector<PanelContainer*> rows;
  for (auto& child : find<VBoxContainer>(s.tabs->page(3), "Runs")->children())
    if (auto* p = dynamic_cast<PanelContainer*>(child.get())) rows.push_back(p);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(texts(rows[0]).front(), "Endless: wave 27 reached");
  EXPECT_TRUE(same(label_with(rows[0], "Endless: wave 27 reached")->font_color(), ui::ACCENT));
  EXPECT_EQ(texts(rows[1]).front(), "WON");

  Control* page = s.tabs->page(4);
  // The endless stretch is not counted as another run, yet its kills are: 900 + 400 = 1300 below.
  EXPECT_EQ(find<Label>(page, "Runs Played")->text(), "1");
  EXPECT_EQ(find<Label>(page, "Best Endless Wave")->text(), "27");
  EXPECT_EQ(find<Label>(page, "Thoughts Defeated")->text(), "1300");
  // The endless cells are named by level number; a level without an endless stretch shows a dash
  // rather than 0.
  EXPECT_EQ(find<Label>(page, "Endless0")->text(), "27");
  EXPECT_EQ(find<Label>(page, "Endless1")->text(), "-");
}

TEST(CodexScreen, RecordsSurviveADamagedProfile) {
  Codex c;
  // Text where an object belongs, and below it a number where a list belongs. The screen must open
  // as it would for a profile without runs, with zeros and the empty notice.
  c.profile.data["records"] = "broken";
  c.profile.data["history"] = 7;
  CodexScreen& s = c.open();
  auto* l = find<Label>(s.tabs->page(4), "Runs Played");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->text(), "0");
  EXPECT_EQ(find<Label>(s.tabs->page(4), "Time in Runs")->text(), "0:00");
  EXPECT_TRUE(has_text(s.tabs->page(3), "No runs yet. Go make some memories."));
}

TEST(CodexScreen, TabKeysWrapAndCancelCloses) {
  Codex c;
  CodexScreen& s = c.open();
  // Sends a press and its release, then runs a frame. The result says whether the press was used:
  // dispatching marks `handled` on `e` itself, so the event has to be kept in a variable.
  auto press = [&](int32_t k) {
    InputEvent e = umbra::testing::key_event(k, true);
    c.tree.dispatch_input(e);
    c.tree.dispatch_input(umbra::testing::key_event(k, false));
    c.frame();
    return e.handled;
  };
  EXPECT_TRUE(s.tabs->has_focus()) << "the tab bar takes focus at the end of the first frame";
  EXPECT_TRUE(press(KEY_PAGEUP));
  EXPECT_EQ(s.tabs->current_tab(), 4) << "wraps backwards";
  EXPECT_EQ(c.memory.codex_tab, 4) << "the game remembers the tab";
  EXPECT_TRUE(press(KEY_PAGEDOWN));
  EXPECT_EQ(s.tabs->current_tab(), 0) << "wraps forwards";
  EXPECT_TRUE(press(KEY_PAGEDOWN));
  EXPECT_EQ(s.tabs->current_tab(), 1);
  EXPECT_TRUE(s.tabs->has_focus());
  // One click for each of the three tab changes, wrapping included.
  EXPECT_EQ(c.sounds, (std::vector<std::string>{"ui_click", "ui_click", "ui_click"}));

  // Escape leads to the screen's deletion inside press(), after which `s` dangles. The NodeRef
  // turns null instead and can still be asked.
  NodeRef<CodexScreen> ref(&s);
  EXPECT_TRUE(press(KEY_ESCAPE));
  EXPECT_EQ(c.closed, 1);
  EXPECT_EQ(c.sounds.size(), 4u);
  EXPECT_EQ(ref.get(), nullptr) << "removed at the frame's end";
}

TEST(CodexScreen, BackClosesOnce) {
  Codex c;
  CodexScreen& s = c.open();
  s.back_btn->press();
  // A second close in the same frame, while the screen still exists because no frame has ended. It
  // must add neither a notice nor a sound.
  s.close();
  c.frame();
  EXPECT_EQ(c.closed, 1);
  EXPECT_EQ(find<CodexScreen>(c.layer->root()), nullptr);
  EXPECT_EQ(c.sounds, (std::vector<std::string>{"ui_click"}));
}

TEST(CodexScreen, ReopensOnTheTabItWasLeftOn) {
  Codex c;
  CodexScreen& first = c.open();
  first.tabs->set_current_tab(3);
  first.close();
  // Removes the first screen before the next one opens, so only the remembered tab carries over.
  c.frame();
  CodexScreen& second = c.open();
  EXPECT_EQ(second.tabs->current_tab(), 3);
  second.close();
  c.frame();
  // Out of range: clamped to the last tab.
  EXPECT_EQ(c.open_on(42).tabs->current_tab(), CodexScreen::TAB_COUNT - 1);
}

TEST(CodexScreen, ANewGameOpensOnTheFirstTab) {
  Codex left;
  left.open().tabs->set_current_tab(3);
  // `left` is still alive with its codex on tab 3, so a tab kept in a static variable instead of
  // in ctx.screens would show up here.
  Codex fresh;
  EXPECT_EQ(fresh.open().tabs->current_tab(), 0) << "one game's codex tab is not another's";
  EXPECT_EQ(left.memory.codex_tab, 3);

  Codex loose;
  // Memory holds tab 2 but ctx no longer points to it, so it must be neither read (the codex opens
  // on 0) nor written (it still holds 2 after the switch to 4).
  loose.ctx.screens = nullptr;
  loose.memory.codex_tab = 2;
  CodexScreen& s = loose.open();
  EXPECT_EQ(s.tabs->current_tab(), 0) << "without a game's memory it opens on Weapons";
  s.tabs->set_current_tab(4);
  EXPECT_EQ(loose.memory.codex_tab, 2);
}

TEST(CodexScreen, EntryFocusShowsDetailAndBackRemembersIt) {
  Codex c;
  c.profile.discover("items", "ink_sac");
  CodexScreen& s = c.open_on(1);
  auto& items = s.entry_tabs[1].entries;
  ASSERT_EQ(items.size(), data::ITEMS.size());
  // Down from the bar lands on the first entry of the tab in view.
  EXPECT_EQ(s.tabs->find_focus_neighbor(Side::Bottom), items[0]);
  // Looked up by name, so the test does not depend on where the item stands in the table.
  Button* ink = nullptr;
  for (Button* b : items)
    if (b->name() == "ink_sac") ink = b;
  ASSERT_NE(ink, nullptr);
  // Focus alone, without a press, must fill the detail pane, as keyboard and gamepad users move
  // through the grid this way.
  ink->grab_focus();
  c.frame();
  EXPECT_TRUE(has_text(s.entry_tabs[1].detail, "Ink Sac"));
  // Going up from Back returns to the entry last focused, not to the start of the grid.
  EXPECT_EQ(s.back_btn->focus_neighbor(Side::Top), ink);
  // Grid links: four across, the bar above the top row, Back below the last.
  EXPECT_EQ(items[0]->focus_neighbor(Side::Right), items[1]);
  EXPECT_EQ(items[0]->focus_neighbor(Side::Bottom), items[4]);
  EXPECT_EQ(items[1]->focus_neighbor(Side::Top), s.tabs);
  EXPECT_EQ(items.back()->focus_neighbor(Side::Bottom), s.back_btn);

  items[0]->mouse_entered.emit();
  EXPECT_EQ(texts(s.entry_tabs[1].detail)[0], "???");
  c.sounds.clear();
  // Pressing an entry only clicks; unlike Back it must not close the codex.
  items[0]->press();
  EXPECT_EQ(c.sounds, (std::vector<std::string>{"ui_click"}));
  EXPECT_EQ(c.closed, 0);

  // Another entries tab gets its own links when it shows.
  s.tabs->set_current_tab(2);
  // The links for a tab are made when it shows, so a frame has to pass before they are checked.
  c.frame();
  auto& thoughts = s.entry_tabs[2].entries;
  EXPECT_EQ(thoughts[0]->focus_neighbor(Side::Right), thoughts[1]);
  EXPECT_EQ(s.tabs->find_focus_neighbor(Side::Bottom), thoughts[0]);
}

TEST(CodexScreen, PromptLineOnlyOffMobile) {
  {
    Codex c;
    CodexScreen& s = c.open();
    auto* prompt = find<Label>(&s, "TabsPrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), c.settings.tabs_prompt() + "   ");
  }
  {
    Codex c({1280, 720}, true);
    // With mobile set there is no key hint, and the Back button has to remain as the way out.
    CodexScreen& s = c.open();
    EXPECT_EQ(find<Label>(&s, "TabsPrompt"), nullptr);
    EXPECT_NE(s.back_btn, nullptr);
  }
}

TEST(CodexScreen, PortraitStacksTheDetailUnderTheGrid) {
  Codex c({720, 1280});
  CodexScreen& s = c.open();
  c.frame();
  Control* page = s.tabs->page(0);
  // The container type carries the layout: a vertical box in portrait, a horizontal one in
  // landscape.
  EXPECT_NE(dynamic_cast<VBoxContainer*>(page), nullptr);
  auto* pane = find<PanelContainer>(page, "Detail");
  ASSERT_NE(pane, nullptr);
  EXPECT_GE(pane->size().y, 330);
  auto* grid = find<GridContainer>(page, "Grid");
  // Still four columns in the narrow view, so the links between grid rows hold in both layouts.
  EXPECT_EQ(grid->columns(), 4);
  // The whole panel fits the portrait screen.
  auto* panel = find<PanelContainer>(&s, "Panel");
  ASSERT_NE(panel, nullptr);
  Rect2 r = panel->screen_rect();
  // Compares the far edges in screen pixels, with half a pixel to spare for rounding from the
  // scaled layer.
  EXPECT_LE(r.position.x + r.size.x, 720.5f);
  EXPECT_LE(r.position.y + r.size.y, 1280.5f);
}

TEST(CodexScreen, LandscapePutsTheDetailBesideTheGrid) {
  Codex c;
  CodexScreen& s = c.open();
  c.frame();
  Control* page = s.tabs->page(0);
  EXPECT_NE(dynamic_cast<HBoxContainer*>(page), nullptr);
  auto* pane = find<PanelContainer>(page, "Detail");
  ASSERT_NE(pane, nullptr);
  // Beside the grid the pane is held to a least width; under it, in portrait, to a least height.
  EXPECT_GE(pane->size().x, 400);
}

TEST(CodexScreen, FactoryHandsTheCloseNoticeOn) {
  Codex c;
  int notices = 0;
  std::unique_ptr<Control> made = make_codex_screen(c.ctx, [&notices] { ++notices; });
  // `screen` only borrows: ownership stays with `made` and moves to the layer below, so the
  // pointer lasts until the frame after closing.
  auto* screen = dynamic_cast<CodexScreen*>(made.get());
  ASSERT_NE(screen, nullptr);
  c.layer->root()->add_child(std::move(made));
  c.frame();
  ASSERT_NE(screen->back_btn, nullptr) << "built on entering the tree";
  screen->back_btn->press();
  c.frame();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(find<CodexScreen>(c.layer->root()), nullptr);
}
