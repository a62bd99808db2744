/*
 * Builds a tabbed collection screen from the data tables and the player's profile: three tabs of
 * entries with a detail pane, then run history and lifetime records. Nothing is built until the
 * screen enters the tree, because the sizes come from its parent; fit_to turns them into the
 * measurements that the tab builders read. An entry that gains focus or is hovered refills its
 * tab's pane through show_detail, while each tab change goes through tab_shown, which relinks the
 * focus. The index 0, 1 or 2 picks the same kind in the entry tabs, hints, pictures and names, so
 * those orders must agree.
 */
#include "game/ui/codex_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/art/art.h"
#include "game/data/data.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/focus_links.h"
#include "game/ui/prompt_label.h"
#include "game/ui/stick_scroll.h"
#include "game/ui/thought_picture.h"
#include "game/ui/ui.h"
#include "platform/input_map.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_container.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

constexpr Vec2 PANEL_LANDSCAPE{1100, 640};
// The height of each tile and the most its width may be; fit_to may narrow the width down to
// ENTRY_LEAST.
constexpr float ENTRY_SIZE = 130;
constexpr float ENTRY_ICON = 64;
constexpr float DETAIL_ICON = 120;
constexpr float TEXT_WIDTH = 360;
constexpr float PORTRAIT_TAB_FONT = 17;
constexpr float TAB_FONT = 21;
// The width a run's parts take on one line.
constexpr float HISTORY_LINE = 780;
// A panel narrower than this puts the tabs prompt above the bottom row.
constexpr float NARROW_BOTTOM = 640;
// Entries narrow to this before a column of them is dropped.
constexpr float ENTRY_LEAST = 110;
// The two widths bound the detail pane in landscape, where it stands beside the grid; the two
// heights bound it in portrait, where it lies below the grid.
constexpr float DETAIL_WIDTH = 400;
constexpr float DETAIL_LEAST_WIDTH = 300;
constexpr float DETAIL_HEIGHT = 330;
constexpr float DETAIL_LEAST_HEIGHT = 180;
// The panel's height that is not the page: title, tab bar, bottom row, margins.
constexpr float PAGE_OVERHEAD = 300;

// Indexed by tab, so the order must stay weapons, items, enemies.
constexpr std::string_view HINTS[3] = {
    "Buy it in the shop (or start a run with it) to learn about it.",
    "Buy it in the shop to learn about it.",
    "Defeat one to learn about it.",
};

// The format must take exactly one int. Results longer than 95 characters are cut off.
std::string fmt(const char* f, int a) {
  char b[96];
  std::snprintf(b, sizeof b, f, a);
  return b;
}

// Whole numbers from profile records, which may have been edited by hand:
// anything that is not a number counts as 0.
int num(const Json& obj, std::string_view key) {
  // A missing key or a record that is not an object also gives 0, so callers can read fields
  // without checking them first.
  if (!obj.is_object()) return 0;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return 0;
  // A hand-edited total may be beyond int; it shows as the largest.
  return clamp_to<int>(std::round(it->get<double>()));
}

// Follows the same rule as num: whatever is absent or not a string reads as empty text.
std::string text_of(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return {};
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Turns the art's plain pointer into a shared reference, so the control that shows the texture
// also keeps it alive. The texture must already be owned by a shared_ptr for shared_from_this to
// work. Missing art or a missing texture gives an empty reference, which picture treats as having
// no sprite.
TextureRef sprite(Art* art, const std::string& id) {
  const Texture* t = art ? art->tex(id) : nullptr;
  return t ? std::const_pointer_cast<Texture>(t->shared_from_this()) : TextureRef{};
}

// Knows only weapons and items: any tab but 0 gets the item prefix. The picture function therefore
// handles tab 2 before it calls this.
std::string icon_id(int tab, std::string_view id) {
  return (tab == 0 ? "icons/weapon_" : "icons/item_") + std::string(id);
}

// The entry's picture: its sprite when there is one, the drawn thought for
// thoughts without one, else nothing.
std::unique_ptr<Control> picture(Art* art, int tab, std::string_view id, float size, bool silhouette) {
  if (tab == 2) return thought_picture(art, id, size, silhouette);
  if (TextureRef t = sprite(art, icon_id(tab, id))) return ui::icon_rect(std::move(t), size, silhouette);
  return nullptr;
}

// An id that the tables don't know is shown as it is, so the entry still has a readable name.
std::string entry_name(int tab, std::string_view id) {
  if (tab == 0) {
    const data::WeaponDef* d = data::weapon(id);
    return d ? std::string(d->name) : std::string(id);
  }
  if (tab == 1) {
    const data::ItemDef* d = data::item(id);
    return d ? std::string(d->name) : std::string(id);
  }
  const data::EnemyDef* d = data::enemy(id);
  return d ? std::string(d->name) : std::string(id);
}

// Labels ignore the mouse so that hovering over the text still counts as hovering over the button
// beneath. The parent owns the label; the returned pointer is for naming it or adjusting it.
Label* add_label(Control* parent, std::unique_ptr<Label> l) {
  l->mouse_filter = MouseFilter::Ignore;
  return parent->add_child(std::move(l));
}

ScrollContainer* scroll_area(Control* parent, const Input* input, std::string name) {
  auto* s = parent->add<ScrollContainer>(std::move(name));
  s->set_h_size_flags(SIZE_EXPAND_FILL);
  s->set_v_size_flags(SIZE_EXPAND_FILL);
  ui::stick_scroll(s, input);
  return s;
}

}  // namespace

// Drops fractions and shows hours once there is at least one: 125 gives "2:05" and 3725 gives "1h
// 02m". Negative times show as "0:00".
std::string codex_time_text(double seconds) {
  // long long: a long is 32 bits in the browser, too small for the cap.
  long long s = clamp_to<long long>(std::floor(seconds), 0LL, 999'999'999'999LL, 0LL);
  // The cap of 999,999,999,999 seconds comes to 277,777,777 hours, so the longest text fits
  // easily.
  char b[48];
  if (s >= 3600)
    std::snprintf(b, sizeof b, "%lldh %02lldm", s / 3600, (s % 3600) / 60);
  else
    std::snprintf(b, sizeof b, "%lld:%02lld", s / 60, s % 60);
  return b;
}

// The category strings are the keys used to ask the profile what has been discovered, and their
// positions are the tab indices used everywhere else here.
CodexScreen::CodexScreen(const GameContext& context) : Control("CodexScreen"), ctx_(context) {
  focus_layer = true;
  set_anchors_preset(LayoutPreset::FullRect);
  mouse_filter = MouseFilter::Pass;
  entry_tabs[0].category = "weapons";
  entry_tabs[1].category = "items";
  entry_tabs[2].category = "enemies";
}

// Entering the tree again must not build a second set of controls, hence the flag.
void CodexScreen::enter_tree() {
  Control::enter_tree();
  if (!built_) build();
}

// A square space counts as landscape. The settings flag is used only when the parent is not a
// control, and without settings the answer is landscape.
bool CodexScreen::portrait_layout() const {
  // The shape of the space the screen is laid out in decides; the device's
  // own flag can lag a frame behind a window that was just made.
  if (dynamic_cast<const Control*>(parent())) {
    Vec2 s = ui::available_size(parent());
    return s.y > s.x;
  }
  return ctx_.settings && ctx_.settings->portrait();
}

void CodexScreen::build() {
  built_ = true;
  Vec2 panel = ui::panel_size(ui::available_size(parent()), PANEL_LANDSCAPE, 0.86f);
  // Must run before any tab is built: the builders read the column count, tile width, pane size,
  // text width and page room that it sets.
  fit_to(panel);
  ui::ScreenPanel sp = ui::screen_panel(panel, 0.7f);
  VBoxContainer* body = sp.body;
  body->add_child(ui::title("Collection", 36))->set_name("Title");

  tabs = body->add<TabContainer>("Tabs");
  tabs->set_v_size_flags(SIZE_EXPAND_FILL);
  tabs->set_h_size_flags(SIZE_EXPAND_FILL);
  tabs->focus_mode = FocusMode::All;
  // Five captions side by side are wider than a portrait screen at the
  // theme's size: they take a smaller one, and where even that does not fit
  // (a large Interface Size) the bar wraps onto a second row.
  if (portrait_layout()) tabs->add_font_size_override("font_size", PORTRAIT_TAB_FONT);

  // The ids are views into the data tables, and the tables' order becomes the order of the tiles.
  // The tabs must be added as 0, 1, 2 with history and records after them, because tab_shown uses
  // the tab's position to index the entry tabs.
  std::vector<std::string_view> weapons, items, thoughts;
  for (const auto& w : data::WEAPONS) weapons.push_back(w.id);
  for (const auto& i : data::ITEMS) items.push_back(i.id);
  for (const auto& e : data::ENEMIES) thoughts.push_back(e.id);
  build_entries_tab(0, "Weapons", std::move(weapons));
  build_entries_tab(1, "Items", std::move(items));
  build_entries_tab(2, "Enemies", std::move(thoughts));
  build_history();
  build_records();
  // In landscape the captions step down toward the portrait size before the bar wraps.
  if (!portrait_layout())
    for (float f = TAB_FONT; f >= PORTRAIT_TAB_FONT; f -= 1) {
      // Tries 21, 20, 19, 18 and 17 and stops at the first size where the last tab's right edge
      // fits the panel. It has to run after all the tabs exist and carry their final captions,
      // since the found counts add to the width.
      tabs->add_font_size_override("font_size", f);
      if (tabs->tab_rect(tabs->tab_count() - 1).end().x <= ui::panel_room(panel)) break;
    }

  // On a narrow panel the tabs prompt takes a line of its own above the row.
  bool narrow = ui::panel_room(panel) < NARROW_BOTTOM;
  Settings* st = ctx_.settings;
  // Mobile gets no prompt in either place. Settings may be null, in which case the prompt is there
  // but its text is empty.
  if (narrow && !(st && st->is_mobile())) {
    auto prompt = ui::prompt_label(st, [st] { return st ? st->tabs_prompt() + "   " : std::string(); }, 16, ui::MUTED,
                                   HAlign::Center);
    prompt->set_name("TabsPrompt");
    prompt->set_autowrap(true);
    prompt->mouse_filter = MouseFilter::Ignore;
    body->add_child(std::move(prompt));
  }
  auto* bottom = body->add<HBoxContainer>("Bottom");
  bottom->add<Control>("Spacer")->set_h_size_flags(SIZE_EXPAND_FILL);
  if (!narrow && !(st && st->is_mobile())) {
    auto prompt = ui::prompt_label(st, [st] { return st ? st->tabs_prompt() + "   " : std::string(); }, 16, ui::MUTED);
    prompt->set_name("TabsPrompt");
    prompt->set_v_size_flags(SIZE_SHRINK_CENTER);
    prompt->mouse_filter = MouseFilter::Ignore;
    bottom->add_child(std::move(prompt));
  }
  back_btn = bottom->add_child(ui::button("Back", [this] { close(); }, 22, {180, 56}));
  back_btn->set_name("Back");
  back_btn->focus_mode = FocusMode::All;

  // Everything above was assembled detached and joins the screen in one step. The member pointers
  // to the tabs, the Back button and the entries refer to controls inside this root, so they last
  // as long as it does.
  add_child(std::move(sp.root));

  for (auto& et : entry_tabs) {
    std::vector<Control*> items(et.entries.begin(), et.entries.end());
    ui::remember_focus(items, {back_btn}, Side::Top);
  }

  // The remembered tab is optional and is clamped, so a stale index still lands on an existing
  // tab; the corrected value is then written back.
  ScreenMemory* memory = ctx_.screens;
  tabs->set_current_tab(std::clamp(memory ? memory->codex_tab : 0, 0, tabs->tab_count() - 1));
  if (memory) memory->codex_tab = tabs->current_tab();
  // Connected after the first tab has been chosen, so that choice does not reach this handler and
  // tab_shown is called by hand below. The handler keeps the memory pointer, which must stay valid
  // for as long as the screen can change tabs.
  tabs->tab_changed.connect(*this, [this, memory](int i) {
    if (memory) memory->codex_tab = i;
    tab_shown(i);
  });
  tab_shown(tabs->current_tab());
  // This runs while the screen is still entering the tree, so taking the focus is put off until
  // that has finished.
  if (tree()) tree()->call_deferred(*this, [this] { tabs->grab_focus(); });
}

void CodexScreen::fit_to(Vec2 panel) {
  // The page inside the tab container's margins.
  room_ = ui::panel_room(panel) - 2 * 18;
  // What is left for tiles once the scroll bar and the room for the focus ring on both sides are
  // taken off.
  float grid_room = room_ - ui::SCROLL_BAR - 2 * ui::RING_ROOM;
  if (portrait_layout()) {
    ui::GridFit fit = ui::fit_grid(grid_room, ENTRY_SIZE, ENTRY_LEAST, 10, GRID_COLUMNS);
    columns_ = fit.columns;
    entry_ = fit.cell;
    // Only one pane dimension is used per layout; the zero leaves the other one without a minimum.
    // For the height, a panel 900 tall gives (900 - 300) * 0.5 = 300, one 640 tall gives 170 and
    // is raised to 180, and one 1200 tall gives 450 and is held at 330.
    detail_width_ = 0;
    // Half the page at most, so the grid keeps a row or two in view.
    detail_height_ = std::clamp((panel.y - PAGE_OVERHEAD) * 0.5f, DETAIL_LEAST_HEIGHT, DETAIL_HEIGHT);
    text_width_ = std::min(TEXT_WIDTH, room_ - 2 * 18 - ui::SCROLL_BAR);
  } else {
    // The pane's least width and the gap of 16 are set aside first, so the grid can't squeeze the
    // pane below 300.
    ui::GridFit fit = ui::fit_grid(grid_room - 16 - DETAIL_LEAST_WIDTH, ENTRY_SIZE, ENTRY_LEAST, 10, GRID_COLUMNS);
    columns_ = fit.columns;
    entry_ = fit.cell;
    // The width the grid really takes: four tiles of 130, for example, need 520 plus three gaps of
    // 10, so 550 before the scroll bar and ring room. The pane then gets the rest of the page, up
    // to 400.
    float grid_w = float(columns_) * entry_ + float(columns_ - 1) * 10 + ui::SCROLL_BAR + 2 * ui::RING_ROOM;
    detail_width_ = std::clamp(room_ - grid_w - 16, DETAIL_LEAST_WIDTH, DETAIL_WIDTH);
    detail_height_ = 0;
    // The gaps of 10 and 16 and the padding of 18 are repeated as plain numbers in
    // build_entries_tab; change them in both places or the text will no longer fit the pane.
    text_width_ = std::min(TEXT_WIDTH, detail_width_ - 2 * 18 - ui::SCROLL_BAR);
  }
}

void CodexScreen::tab_shown(int i) {
  // Focus links only join controls on screen, so each entries tab is linked
  // when it shows; Back and the bar lead into the tab now in view.
  Control* first = nullptr;
  // Only the first three tabs have entries. History and records fall through to the second branch,
  // where the page itself may take the focus.
  if (i >= 0 && i < int(entry_tabs.size()) && !entry_tabs[size_t(i)].entries.empty()) {
    std::vector<Control*> items(entry_tabs[size_t(i)].entries.begin(), entry_tabs[size_t(i)].entries.end());
    // The column count has to be the one the grid was built with, or up and down would lead to the
    // wrong tiles.
    ui::link_grid(items, columns_, tabs, back_btn);
    first = items.front();
  } else if (auto* text = dynamic_cast<ScrollContainer*>(tabs->page(i)); text && text->scroll_by_keys()) {
    // A page of text takes the focus itself while it scrolls (else the links
    // give way to the search, which finds Back and the bar).
    first = text;
  }
  // With nothing to focus in the page, the tab bar and the Back button lead straight to each
  // other.
  tabs->set_focus_neighbor(Side::Bottom, first ? first : back_btn);
  back_btn->set_focus_neighbor(Side::Top, first ? first : tabs);
}

// Needs a profile, which is used without a null check, and must be called once per index in tab
// order. It fills the entry tab's list of buttons and its detail column, which show_detail and
// tab_shown rely on later.
void CodexScreen::build_entries_tab(int index, std::string_view caption, std::vector<std::string_view> ids) {
  EntriesTab& et = entry_tabs[size_t(index)];
  const Profile& pr = *ctx_.profile;
  bool portrait = portrait_layout();
  int found = 0;
  for (std::string_view id : ids)
    if (pr.is_discovered(et.category, id)) ++found;

  // Portrait stacks the pane under the grid and landscape puts it beside the grid. The casts give
  // both branches one common type.
  BoxContainer* page = portrait ? static_cast<BoxContainer*>(tabs->add<VBoxContainer>(std::string(caption)))
                                : static_cast<BoxContainer*>(tabs->add<HBoxContainer>(std::string(caption)));
  page->set_separation(16);
  char cap[96];
  std::snprintf(cap, sizeof cap, "%s  %d/%d", std::string(caption).c_str(), found, int(ids.size()));
  // The page has just been added, so the last tab is this one. The caption carries the discovered
  // count, as in "Items  3/20".
  tabs->set_tab_title(tabs->tab_count() - 1, cap);

  ScrollContainer* scroll = nullptr;
  MarginContainer* inset = ui::scroll_box(page, "Entries", &scroll);
  ui::stick_scroll(scroll, ctx_.input);
  auto* grid = inset->add<GridContainer>(columns_, "Grid");
  grid->add_constant_override("h_separation", 10);
  grid->add_constant_override("v_separation", 10);

  auto* pane = page->add<PanelContainer>("Detail");
  pane->add_style_override("panel", ui::box(ui::BG_SOFT, ui::BORDER.darkened(0.3f), 12, 18));
  // Fixes the height in portrait and the width in landscape, so the pane keeps its size while
  // entries of different length are shown.
  pane->set_custom_minimum_size(portrait ? Vec2{0, detail_height_} : Vec2{detail_width_, 0});
  // A long entry scrolls inside its pane when the page is short.
  auto* detail_scroll = pane->add<ScrollContainer>("DetailScroll");
  ui::stick_scroll(detail_scroll, ctx_.input);
  et.detail = detail_scroll->add<VBoxContainer>("Column");
  et.detail->set_separation(8);
  et.detail->set_h_size_flags(SIZE_EXPAND_FILL);

  for (std::string_view id : ids) {
    bool known = pr.is_discovered(et.category, id);
    auto btn = ui::button("", {}, 16, {entry_, ENTRY_SIZE});
    // A drawn thought's spikes and tails stay inside its tile.
    btn->clip_contents = true;
    btn->set_name(std::string(id));
    btn->focus_mode = FocusMode::All;
    auto* centre = btn->add<CenterContainer>("Centre");
    centre->set_anchors_preset(LayoutPreset::FullRect);
    centre->mouse_filter = MouseFilter::Ignore;
    auto* col = centre->add<VBoxContainer>("Column");
    col->mouse_filter = MouseFilter::Ignore;
    col->set_separation(4);
    if (auto pic = picture(ctx_.art, index, id, ENTRY_ICON, !known)) {
      pic->set_h_size_flags(SIZE_SHRINK_CENTER);
      col->add_child(std::move(pic));
    }
    auto* name = add_label(
        col, ui::wrapped(known ? entry_name(index, id) : "???", 16, known ? ui::TEXT : ui::MUTED, entry_ - 10));
    name->set_name("Name");
    name->set_horizontal_alignment(HAlign::Center);
    Button* b = grid->add_child(std::move(btn));
    // Each handler owns a copy of the id, so it doesn't depend on the loop's view.
    std::string key(id);
    b->focus_entered.connect(*this, [this, index, key] { show_detail(index, key); });
    b->mouse_entered.connect(*this, [this, index, key] { show_detail(index, key); });
    // Kept in the same order as the grid's children, which the row and column links in tab_shown
    // depend on.
    et.entries.push_back(b);
  }
  // Fills the pane before anything has been focused or hovered, so the tab doesn't open on an
  // empty one.
  if (!ids.empty()) show_detail(index, ids.front());
}

// Rebuilds the pane from nothing on every call and asks the profile again whether the entry is
// discovered, so no state carries over from the previous entry.
void CodexScreen::show_detail(int tab, std::string_view id) {
  // The range check also covers the lookup in HINTS further down, which has one hint per entry
  // tab.
  if (tab < 0 || tab >= int(entry_tabs.size())) return;
  EntriesTab& et = entry_tabs[size_t(tab)];
  VBoxContainer* col = et.detail;
  if (!col) return;
  while (col->child_count() > 0) col->remove_child(col->child(col->child_count() - 1));

  const Profile& pr = *ctx_.profile;
  bool known = pr.is_discovered(et.category, id);
  if (auto pic = picture(ctx_.art, tab, id, DETAIL_ICON, !known)) {
    pic->set_name("Icon");
    pic->set_h_size_flags(SIZE_SHRINK_CENTER);
    col->add_child(std::move(pic));
  }
  add_label(col, ui::label(known ? entry_name(tab, id) : "???", 28, known ? ui::ACCENT : ui::MUTED, HAlign::Center))
      ->set_name("Name");
  // Stops here so that the description, figures and lore of an undiscovered entry stay hidden.
  if (!known) {
    add_label(col, ui::wrapped(std::string(HINTS[tab]), 18, ui::MUTED, text_width_))->set_name("Hint");
    return;
  }
  if (tab == 0) {
    const data::WeaponDef* d = data::weapon(id);
    if (!d) return;
    add_label(col, ui::wrapped(std::string(d->desc), 19, ui::TEXT, text_width_))->set_name("Desc");
    add_label(col, ui::label(data::weapon_stats(*d, "\n") + "\n" + fmt("Base cost %d", d->cost), 18, ui::MUTED))
        ->set_name("Stats");
    // Discovered and unlocked are separate facts: a weapon can be known here and still not be
    // available to start a run with.
    bool unlocked = pr.is_weapon_unlocked(id);
    add_label(col, ui::wrapped(unlocked ? "Starting Weapon: Unlocked"
                                        : "Buy it in the shop to unlock it as a starting weapon.",
                               17, unlocked ? ui::GOOD : ui::MUTED, text_width_))
        ->set_name("Unlock");
  } else if (tab == 1) {
    const data::ItemDef* d = data::item(id);
    if (!d) return;
    add_label(col, ui::wrapped(std::string(d->desc), 19, ui::TEXT, text_width_))->set_name("Desc");
    add_label(col, ui::label(std::string(d->effect), 20, ui::GOOD))->set_name("Effect");
    add_label(col, ui::label(fmt("Base cost %d", d->cost), 18, ui::MUTED))->set_name("Cost");
  } else {
    const data::EnemyDef* d = data::enemy(id);
    if (!d) return;
    add_label(col, ui::wrapped(std::string(d->desc), 19, ui::TEXT, text_width_))->set_name("Desc");
    // Bosses have a wave of their own, so they show that one instead of the earliest wave they may
    // appear from.
    std::string first = d->boss ? fmt("Boss, wave %d", d->boss_wave) : fmt("From wave %d", d->min_wave);
    char line[96];
    std::snprintf(line, sizeof line, "HP %d   Speed %d   Damage %d", int(std::lround(d->hp)), int(std::lround(d->speed)),
                  int(std::lround(d->damage)));
    // On a narrow pane the three figures wrap rather than widen it.
    add_label(col, ui::wrapped(first + "\n" + line, 18, ui::MUTED, text_width_))->set_name("Stats");
    col->add_child(ui::hsep());
    // An entry without lore gets a muted placeholder, so the section under the separator is not
    // left blank.
    bool has_lore = !d->lore.empty();
    add_label(col, ui::wrapped(has_lore ? std::string(d->lore) : "(Lore not written yet.)", 18,
                               has_lore ? ui::ACCENT : ui::MUTED, text_width_))
        ->set_name("Lore");
  }
}

void CodexScreen::build_history() {
  // A run's parts wrap onto more lines in portrait and on a narrow panel.
  bool portrait = portrait_layout() || room_ < HISTORY_LINE;
  ScrollContainer* scroll = scroll_area(tabs, ctx_.input, "Run History");
  // Without this, tab_shown would not give the page the focus, and the list could not be scrolled
  // with keys.
  scroll->set_scroll_by_keys(true);
  auto* col = scroll->add<VBoxContainer>("Runs");
  col->set_separation(6);
  col->set_h_size_flags(SIZE_EXPAND_FILL);

  const Json& data = ctx_.profile->data;
  // The profile's data may be malformed too. A root that is not an object yields the end iterator,
  // the same as a missing history, and both lead to the empty message.
  auto it = data.is_object() ? data.find("history") : data.end();
  bool any = false;
  if (it != data.end() && it->is_array()) {
    for (const Json& run : *it) {
      // Skipped before the flag is set, so a history holding only broken entries still counts as
      // having no runs.
      if (!run.is_object()) continue;
      any = true;
      std::string result = text_of(run, "result");
      bool won = result == "won";
      int wave = num(run, "wave");
      auto* row_box = col->add<PanelContainer>("Run");
      row_box->add_style_override("panel", ui::box(ui::BG_SOFT, (won ? ui::GOOD : ui::BORDER).darkened(0.35f), 8, 10));
      Container* line = portrait ? static_cast<Container*>(row_box->add<FlowContainer>("Line"))
                                 : static_cast<Container*>(row_box->add<HBoxContainer>("Line"));
      if (portrait) {
        line->add_constant_override("h_separation", 18);
        line->add_constant_override("v_separation", 6);
      } else {
        static_cast<HBoxContainer*>(line)->set_separation(18);
      }
      // Only a real boolean true counts; a missing key becomes null and compares unequal.
      bool endless = run.value("endless", Json()) == true;
      // Endless is tested first, so a run that was won and then went on shows the wave it reached,
      // though it keeps the winning colour. Any result other than "won" or "died" reads as
      // abandoned.
      std::string what = endless  ? fmt("Endless: wave %d reached", wave)
                         : won    ? "WON"
                         : result == "died" ? fmt("Died on wave %d", wave)
                                            : fmt("Abandoned on wave %d", wave);
      Label* res = add_label(line, ui::label(what, 20, won ? ui::GOOD : endless ? ui::ACCENT : ui::TEXT));
      res->set_name("Result");
      // A common minimum width makes the level, weapon and later parts start at about the same
      // place in each row.
      if (!portrait) res->set_custom_minimum_size({250, 0});
      add_label(line, ui::label(fmt("Level %d", num(run, "level")), 18, ui::ACCENT))->set_name("Level");
      std::string weapon_id = text_of(run, "weapon");
      const data::WeaponDef* w = data::weapon(weapon_id);
      add_label(line, ui::label(w ? std::string(w->name) : weapon_id, 18))->set_name("Weapon");
      add_label(line, ui::label(fmt("%d kills", num(run, "kills")), 18, ui::MUTED))->set_name("Kills");
      double time = 0;
      // Read as a double rather than through num, so a long total isn't cut to the range of int
      // before it is formatted.
      if (auto t = run.find("time"); t != run.end() && t->is_number()) time = t->get<double>();
      add_label(line, ui::label(codex_time_text(time), 18, ui::MUTED))->set_name("Time");
      std::string date = text_of(run, "date");
      // Turns a stamp shaped like "YYYY-MM-DDTHH:MM:SS" into "YYYY-MM-DD HH:MM", which is exactly
      // 16 characters. Shorter text is kept whole.
      std::replace(date.begin(), date.end(), 'T', ' ');
      if (date.size() > 16) date.resize(16);
      Label* d = add_label(line, ui::label(date, 16, ui::MUTED, HAlign::Right));
      d->set_name("Date");
      d->set_h_size_flags(SIZE_EXPAND_FILL);
    }
  }
  if (!any) add_label(col, ui::label("No runs yet. Go make some memories.", 20, ui::MUTED))->set_name("Empty");
}

void CodexScreen::build_records() {
  ScrollContainer* scroll = scroll_area(tabs, ctx_.input, "Records");
  scroll->set_scroll_by_keys(true);
  auto* col = scroll->add<VBoxContainer>("Column");
  col->set_separation(14);
  col->set_h_size_flags(SIZE_EXPAND_FILL);

  const Profile& pr = *ctx_.profile;
  const Json& data = pr.data;
  // Stands in for missing or malformed records, so every figure below reads as 0. It is static
  // because the reference that may bind to it must not outlive it.
  static const Json empty = Json::object();
  auto rit = data.is_object() ? data.find("records") : data.end();
  const Json& rec = rit != data.end() && rit->is_object() ? *rit : empty;
  auto* grid = col->add<GridContainer>(2, "Lifetime");
  grid->add_constant_override("h_separation", room_ < 520 ? 20 : 40);
  grid->add_constant_override("v_separation", 6);
  // Adds two cells, one full row of the two-column grid. The caption also names the value label.
  auto pair = [grid](const char* name, std::string value) {
    add_label(grid, ui::label(name, 20, ui::MUTED));
    add_label(grid, ui::label(std::move(value), 20, ui::ACCENT))->set_name(name);
  };
  pair("Runs Played", std::to_string(num(rec, "runs")));
  pair("Runs Won", std::to_string(num(rec, "wins")));
  pair("Best Wave", std::to_string(num(rec, "best_wave")));
  pair("Best Endless Wave", std::to_string(num(rec, "best_endless_wave")));
  pair("Thoughts Defeated", std::to_string(num(rec, "kills")));
  pair("Elites Defeated", std::to_string(num(rec, "elites")));
  pair("Bosses Defeated", std::to_string(num(rec, "bosses")));
  pair("Memories Gathered", std::to_string(num(rec, "memories")));
  double play = 0;
  if (auto t = rec.find("play_time"); t != rec.end() && t->is_number()) play = t->get<double>();
  pair("Time in Runs", codex_time_text(play));
  pair("Highest Level Unlocked", std::to_string(pr.max_level()));

  col->add_child(ui::hsep());
  add_label(col, ui::label("By Difficulty Level", 22, ui::TEXT))->set_name("LevelsHeading");
  auto* table = col->add<GridContainer>(5, "Levels");
  float gap = room_ < 520 ? 8 : 28;
  table->add_constant_override("h_separation", gap);
  Label* best_heading = nullptr;
  for (const char* h : {"Level", "Runs", "Wins", "Best wave", "Endless"}) {
    Label* l = add_label(table, ui::label(h, 18, ui::MUTED));
    // Remembered so that it can be broken over two lines later. The text compared must match the
    // one in the list, because the pointer is used below without a check.
    if (std::string_view(h) == "Best wave") best_heading = l;
  }
  int max_level = pr.max_level();
  // Each pass must add exactly five labels, one per column, or the later rows shift sideways.
  for (int i = 0; i < int(data::LEVELS.size()); ++i) {
    // The highest unlocked level is itself open: with a maximum of 2, levels 0 to 2 are open and 3
    // is the first locked one. Locked levels still show their records, only muted.
    bool locked = i > max_level;
    Color c = locked ? ui::MUTED : ui::TEXT;
    LevelRecord lr = pr.level_record(i);
    // On a narrow panel the lock mark goes below the level rather than beside it.
    std::string lock = room_ < 520 ? "\n(Locked)" : "  (Locked)";
    add_label(table, ui::label(fmt("Level %d", i) + (locked ? lock : ""), 18, c))->set_name(fmt("Level%d", i));
    add_label(table, ui::label(std::to_string(lr.runs), 18, c));
    add_label(table, ui::label(std::to_string(lr.wins), 18, c));
    add_label(table, ui::label(std::to_string(lr.best_wave), 18, c));
    // A dash until an endless run at the level went past its victory.
    add_label(table, ui::label(lr.best_endless_wave > 0 ? std::to_string(lr.best_endless_wave) : "-", 18, c))
        ->set_name(fmt("Endless%d", i));
  }
  // Still too wide for the page (a tall screen at a large Interface Size):
  // the longest heading takes two lines, then the columns close up.
  float page = room_ - ui::SCROLL_BAR;
  if (table->combined_minimum_size().x > page) best_heading->set_text("Best\nwave");
  // Measured again, because the shorter heading may already have been enough. Five columns have
  // four gaps, so each gives up a quarter of the excess: 30 too wide with gaps of 28 takes off 8
  // and leaves 20. The gap never goes below 4.
  if (float over = table->combined_minimum_size().x - page; over > 0)
    table->add_constant_override("h_separation", std::max(4.0f, gap - std::ceil(over / 4)));
}

// The caller owns the screen, and nothing is built until it is added to a tree. An empty callback
// is not connected.
std::unique_ptr<Control> make_codex_screen(GameContext& context, std::function<void()> on_closed) {
  auto screen = std::make_unique<CodexScreen>(context);
  if (on_closed) screen->closed.connect(*screen, std::move(on_closed));
  return screen;
}

// The flag makes the signal fire once even if Back and the cancel action both arrive before the
// queued removal happens.
void CodexScreen::close() {
  if (closing_) return;
  closing_ = true;
  closed.emit();
  queue_free();
}

void CodexScreen::unhandled_input(const InputEvent& event) {
  Control::unhandled_input(event);
  // Until it is built there are no tabs to switch, and while closing the screen must not react
  // again. Pointer events and releases are left to others.
  if (closing_ || !built_ || event.handled || event.is_pointer() || !event.is_press()) return;
  const Settings* st = ctx_.settings;
  int step = 0;
  if (st && st->is_action_pressed_event(event, GameAction::TabPrev)) step = -1;
  else if (st && st->is_action_pressed_event(event, GameAction::TabNext)) step = 1;
  if (step != 0) {
    int n = tabs->tab_count();
    // Wraps at both ends: with 5 tabs, stepping back from 0 gives (-1 % 5 + 5) % 5 = 4, and
    // stepping on from 4 gives 0. The added n is needed because % keeps the negative sign.
    tabs->set_current_tab(((tabs->current_tab() + step) % n + n) % n);
    // The old focus may sit on the page that was just hidden, so it moves to the bar, from which
    // Down leads into the new page.
    tabs->grab_focus();
    play_ui_sound(*this, "ui_click");
    event.set_handled();
    return;
  }
  // Cancel works without settings, unlike the tab steps. It is marked handled before closing, so
  // the same press does not also act on what lies behind the screen.
  if (is_action(event, UiAction::Cancel)) {
    event.set_handled();
    play_ui_sound(*this, "ui_click");
    close();
  }
}

}  // namespace umbra
