/*
 * Shows the pause panel over a wave or the shop: a column of actions beside or above a summary of
 * the run. The first enter_tree builds it, and a change of orientation throws the panel away and
 * builds another at the frame's end. Between builds, update only fits the panel to the screen and
 * keeps the music line true. Options opens as a child while the panel is hidden, and the menu
 * ignores input until that screen is gone. Resume, restart and quit are all handed to the run.
 */
#include "game/ui/pause_menu.h"

#include "game/ui/options_screen.h"

#include <cmath>
#include <cstdio>

#include "game/data/data.h"
#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/run/run_view.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/end_screen.h"
#include "game/audio/music.h"
#include "game/ui/focus_links.h"
#include "game/ui/prompt_label.h"
#include "game/ui/shop_screen.h"
#include "game/ui/stick_scroll.h"
#include "game/ui/ui.h"
#include "platform/input_map.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/ui_layer.h"

namespace umbra {

namespace {

constexpr Vec2 PANEL_LANDSCAPE{1060, 600};
constexpr Color WEAPON_CHIP{0.5f, 0.8f, 1.0f};
constexpr const char* RESTART_QUESTION =
    "Restart this run from wave 1 with the same weapon and level?\nThis run's progress will be lost.";

// Halves away from zero, as the summary rounds.
int rounded(double v) { return int(std::lround(v)); }

// A null icon is left out, so the chip then holds its text alone. The border is a darker shade of
// `c`.
std::unique_ptr<Control> chip(TextureRef icon, std::string text, Color c) {
  auto box = std::make_unique<PanelContainer>("Chip");
  box->add_style_override("panel", ui::box(ui::BG_SOFT, c.darkened(0.4f), 8, 6));
  auto* row = box->add<HBoxContainer>("Row");
  row->set_separation(6);
  if (icon) row->add_child(ui::icon_rect(std::move(icon), 30));
  auto* l = row->add_child(ui::label(std::move(text), 16));
  l->v_size_flags = SIZE_SHRINK_CENTER;
  return box;
}

// Each pair fills two cells, so portrait shows one pair per row and landscape two: the eight stats
// take eight rows or four.
void add_pairs(VBoxContainer* col, bool portrait, std::initializer_list<std::pair<const char*, std::string>> pairs) {
  auto* g = col->add<GridContainer>(portrait ? 2 : 4, "Pairs");
  g->add_constant_override("h_separation", 22);
  for (const auto& [name, value] : pairs) {
    g->add_child(ui::label(name, 17, ui::MUTED));
    g->add_child(ui::label(value, 17));
  }
}

// `f` must hold exactly one conversion, and it must take an int. "%d%%" with 125 gives "125%".
// Text past 63 characters is cut.
std::string fmt_int(const char* f, int v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

}  // namespace

PauseMenu::PauseMenu(RunView& run, const ArenaView& arena) : Control("PauseMenu"), run_(run), arena_(arena) {
  focus_layer = true;
  set_anchors_preset(LayoutPreset::FullRect);
  mouse_filter = MouseFilter::Pass;
  set_process_mode(ProcessMode::Always);
}

// The shop is tested first because the run can be continued from that very shop. During a wave the
// answer depends on a saved run in the profile, and with no profile the player is told that the
// run will be lost.
std::string PauseMenu::quit_message() const {
  if (run_.state() == RunState::SHOP)
    return "Quit to the main menu?\nThis shop is saved; choose Continue on the main menu to pick up from here.";
  Profile* pr = arena_.context().profile;
  if (pr && pr->has_saved_run())
    return "Quit to the main menu?\nThis wave's progress is lost, but you can Continue from the last shop.";
  return "Quit to the main menu?\nThis run hasn't reached a shop yet, so it will be lost.";
}

// Touch play gets fixed wording, since it has no bindings to name. Without settings the line is
// empty.
std::string PauseMenu::controls_text() const {
  const Settings* st = arena_.context().settings;
  if (st && st->is_mobile()) return "Drag to move  \xC2\xB7  Tap Recall / Forget  \xC2\xB7  Tap the eye (top-right) to pause";
  if (!st) return {};
  return "Move: " + st->move_prompt() + "   \xC2\xB7   Recall: " + st->prompt_all("recall") + "   \xC2\xB7   Forget: " +
         st->prompt_all("forget") + "   \xC2\xB7   Pause: " + st->prompt_all("pause");
}

void PauseMenu::enter_tree() {
  Control::enter_tree();
  // A zero orientation_conn_ means not connected, so entering twice cannot connect twice.
  // exit_tree sets it back to zero, which lets a later entry connect again.
  if (Settings* st = arena_.context().settings; st && !orientation_conn_)
    orientation_conn_ = st->orientation_changed.connect(*this, [this](bool) {
      // At the frame's end, when the layers have met the new window shape.
      if (tree()) tree()->call_deferred(*this, [this] { rebuild(); });
    });
  // built_ stays set when the menu leaves the tree, so entering again keeps the panel it already
  // has.
  if (!built_) build();
}

void PauseMenu::exit_tree() {
  Control::exit_tree();
  if (Settings* st = arena_.context().settings; st && orientation_conn_) st->orientation_changed.disconnect(orientation_conn_);
  orientation_conn_ = 0;
}

void PauseMenu::update(float delta) {
  Control::update(delta);
  // A song removed from the soundtrack leaves nothing playing without a new one starting.
  if (music_ && music_->current().get() != shown_track_) sync_music_line();
  // A new Interface Size or window size while open: the panel keeps to the screen.
  Vec2 avail = ui::available_size(parent());
  // build records the size it used in avail_, so this does work only in frames where the available
  // space has really changed.
  if (!panel_ || avail == avail_) return;
  avail_ = avail;
  panel_->set_custom_minimum_size(ui::panel_size(avail, PANEL_LANDSCAPE, 0.86f));
}

// Replaces the whole panel, because the orientation decides its containers and column counts and
// not just its size. Does nothing before the first build or outside the tree.
void PauseMenu::rebuild() {
  if (!built_ || !tree()) return;
  // The panel is sized from the layer's root: bring it to the window's shape first.
  for (Node* n = parent(); n; n = n->parent())
    if (auto* layer = dynamic_cast<UiLayer*>(n)) {
      // Only the nearest layer above the menu is applied; the walk stops there.
      layer->apply();
      break;
    }
  Control* old = root_;
  Control* f = focus_owner();
  // Focus counts as the panel's when nothing holds it or when its owner is the old root or lies
  // inside it. Focus held elsewhere, as by an open confirmation, stays where it is, and the new
  // panel does not take it.
  bool focus_in_panel = !f || (old && (f == old || old->is_ancestor_of(f)));
  if (old) {
    // Let go before the owner is hidden and freed, so focus does not stay on a button of the old
    // panel.
    if (focus_in_panel && f) f->release_focus();
    // Hidden at once so the old panel takes no input before it is freed.
    old->hide();
    old->queue_free();
  }
  build(focus_in_panel);
  // Under an open confirmation or Options screen, as the old panel was.
  move_child(root_, 0);
  // The new panel starts out visible, so it must be hidden again under Options. The screen's
  // closed handler shows it later.
  if (options_.alive()) root_->hide();
}

// Fills a detached panel, adds it to the menu in one go, and only then links the buttons and asks
// for focus. It needs the menu to be in the tree, for its parent's size and for the deferred call.
void PauseMenu::build(bool take_focus) {
  built_ = true;
  bool shop = run_.state() == RunState::SHOP;
  bool portrait = arena_.portrait();
  Settings* st = arena_.context().settings;
  Vec2 avail = ui::available_size(parent());
  ui::ScreenPanel sp = ui::screen_panel(ui::panel_size(avail, PANEL_LANDSCAPE, 0.86f), 0.7f);
  // These are plain pointers into the panel. `sp` owns the root until add_child takes it over near
  // the end.
  root_ = sp.root.get();
  panel_ = sp.panel;
  avail_ = avail;
  VBoxContainer* body = sp.body;
  body->add_child(ui::title(shop ? "Menu" : "Paused", 38))->set_name("Title");

  // The two branches create different types, so each is cast to the base they share.
  BoxContainer* content = portrait ? static_cast<BoxContainer*>(body->add<VBoxContainer>("Content"))
                                   : static_cast<BoxContainer*>(body->add<HBoxContainer>("Content"));
  content->set_separation(24);
  content->v_size_flags = SIZE_EXPAND_FILL;

  // Beside the summary the buttons scroll (Resume first) when a large
  // Interface Size leaves the panel short; above it they keep their height.
  Control* left_parent = content;
  if (!portrait) {
    ScrollContainer* left_area = nullptr;
    MarginContainer* inset = ui::scroll_box(content, "LeftScroll", &left_area);
    left_area->set_h_size_flags(SIZE_FILL);
    inset->set_v_size_flags(SIZE_EXPAND_FILL);
    left_parent = inset;
  }
  auto* left = left_parent->add<VBoxContainer>("Left");
  left->set_separation(12);
  left->set_v_size_flags(SIZE_EXPAND_FILL);
  // The column asks for 260, or for less when the panel's room minus the scroll bar and 8 is
  // smaller.
  left->set_custom_minimum_size({std::min(260.0f, ui::panel_room(panel_->custom_minimum_size()) - ui::SCROLL_BAR - 8), 0});
  RunView& m = run_;
  // Capturing `m` by reference binds to the run itself, not to this local name, so the handler
  // still works after build returns, for as long as the run exists.
  auto resume = ui::button(shop ? "Back to Shop" : "Resume", [&m] { m.close_pause(); }, 24, {0, 60});
  resume_btn = left->add_child(std::move(resume));
  options_btn = left->add_child(ui::button("Options", {}, 22));
  options_btn->pressed.connect(*this, [this] { open_options(); });
  restart_btn = left->add_child(ui::button("Restart Run", {}, 22));
  quit_btn = left->add_child(ui::button("Quit to Main Menu", {}, 22));
  restart_btn->pressed.connect(*this, [this] {
    RunView& mm = run_;
    ui::confirm(this, {RESTART_QUESTION}, [&mm] { mm.restart_run(); }, "Restart", true, restart_btn);
  });
  quit_btn->pressed.connect(*this, [this] {
    RunView& mm = run_;
    // The message is made at the press, not at build, so it matches the run's state and the saved
    // run at that moment.
    ui::confirm(this, {quit_message()}, [&mm] { mm.quit_to_menu(); }, "Quit to Menu", false, quit_btn);
  });
  // In landscape the spacer takes the spare height and pushes the music row to the bottom of the
  // column.
  if (!portrait) left->add<Control>("Spacer")->v_size_flags = SIZE_EXPAND_FILL;
  Music* soundtrack = arena_.context().music;
  MusicPlayback* music = soundtrack ? &soundtrack->playback() : nullptr;
  // The row needs a music service and at least one song in the library at build time.
  if (music && !soundtrack->library().tracks().empty()) {
    left->add_child(ui::label("Music", 15, ui::MUTED))->set_name("MusicLabel");
    auto* row = left->add<HBoxContainer>("MusicRow");
    row->set_separation(8);
    auto line = ui::label(music->describe(music->current()), 15, ui::MUTED);
    line->set_name("NowPlaying");
    // A long title is cut at the label's edge instead of widening the column.
    line->clip_contents = true;
    line->set_custom_minimum_size({120, 0});
    line->h_size_flags = SIZE_EXPAND_FILL;
    // Level with the middle of Skip, which is taller than a line or two of text.
    line->v_size_flags = SIZE_SHRINK_CENTER;
    now_playing = row->add_child(std::move(line));
    skip_btn = row->add_child(ui::button("Skip", {}, 16, {70, 38}));
    skip_btn->pressed.connect(*this, [this, music] {
      music->next_track();
      now_playing->set_text(music->describe(music->current()));
    });
    music_ = music;
    // The skipped-to song begins a frame or so later, once loaded.
    music->track_changed.connect(*this, [this](const TrackRef&) { sync_music_line(); });
  }

  auto* scroll = content->add<ScrollContainer>("Summary");
  scroll->h_size_flags = SIZE_EXPAND_FILL;
  scroll->v_size_flags = SIZE_EXPAND_FILL;
  ui::stick_scroll(scroll, arena_.context().input);
  scroll->set_scroll_by_keys(true);
  auto* col = scroll->add<VBoxContainer>("SummaryColumn");
  col->set_separation(8);
  col->h_size_flags = SIZE_EXPAND_FILL;
  summary = col;
  build_summary(col);

  body->add_child(ui::hsep());
  auto controls = ui::prompt_label(st, [this] { return controls_text(); }, 16, ui::MUTED, HAlign::Center);
  controls->set_name("Controls");
  // One line when it fits, more on a narrow screen.
  controls->set_autowrap(true);
  body->add_child(std::move(controls));

  add_child(std::move(sp.root));
  summary_area_ = scroll;
  shown_track_ = nullptr;
  // The relink is forced because a new Skip button starts enabled. With a song playing and two in
  // the library its state would not change, and the early return would leave the new column
  // unlinked.
  if (skip_btn) sync_music_line(true);
  else link_buttons();
  // The handler reads resume_btn when it runs, so if the panel is rebuilt in between, focus goes
  // to the newest button.
  if (take_focus) tree()->call_deferred(*this, [this] { if (resume_btn) resume_btn->grab_focus(); });
}

// Must run again whenever Skip is enabled or disabled, since a disabled Skip is left out of the
// column. It also reads summary_area_, so build sets that first.
void PauseMenu::link_buttons() {
  std::vector<Control*> column = {resume_btn, options_btn, restart_btn, quit_btn};
  if (skip_btn && !skip_btn->disabled()) column.push_back(skip_btn);
  // The buttons wrap as a column; the summary, when it scrolls, is one more
  // stop to their right (in portrait it lies below them).
  ui::link_column(column, nullptr, summary_area_);
}

// Brings the line and Skip into step with the current song. `relink` links the buttons even when
// Skip keeps its state.
void PauseMenu::sync_music_line(bool relink) {
  if (!music_ || !skip_btn || !now_playing) return;
  const TrackRef& current = music_->current();
  // Kept for update to compare with the current song. It is noted before the early return below,
  // or update would call this every frame.
  shown_track_ = current.get();
  now_playing->set_text(music_->describe(current));
  // Skip moves on within the song's context: with nothing playing (no
  // context asked for yet, or its song removed) it would do nothing at all.
  Music* soundtrack = arena_.context().music;
  // Two songs are the least that give Skip somewhere to go. With one song, or none playing, it is
  // disabled.
  bool can_skip = current && soundtrack && soundtrack->library().tracks().size() >= 2;
  if (can_skip == !skip_btn->disabled() && !relink) return;
  // Read before Skip is disabled, since a disabled button may no longer report focus. Focus then
  // moves to Quit, the button just above it in the column.
  bool had_focus = skip_btn->has_focus();
  skip_btn->set_disabled(!can_skip);
  if (had_focus && !can_skip) quit_btn->grab_focus();
  link_buttons();
}

// Takes the run's figures as they are now. Nothing refreshes them while the panel stands; a
// rebuild reads them again.
void PauseMenu::build_summary(VBoxContainer* col) {
  const RunView& m = run_;
  const Player& p = m.creature();
  bool portrait = arena_.portrait();
  Art* art = arena_.context().art;
  char b[96];
  // An endless run that has not yet passed FINAL_WAVE still gets the "Wave n / final" heading.
  if (m.endless() && m.wave() > FINAL_WAVE) std::snprintf(b, sizeof b, "Level %d  \xC2\xB7  Endless  \xC2\xB7  Wave %d", m.level(), m.wave());
  else std::snprintf(b, sizeof b, "Level %d  \xC2\xB7  Wave %d / %d", m.level(), m.wave(), FINAL_WAVE);
  col->add_child(ui::label(b, 22, ui::ACCENT))->set_name("Heading");
  add_pairs(col, portrait,
            {{"Time", clock_text(m.totals().time)},
             {"Kills", fmt_int("%d", m.totals().kills)},
             {"Memories Gathered", fmt_int("%d", m.totals().memories)},
             {"Memories Held", fmt_int("%d", m.purse())}});

  col->add_child(ui::hsep());
  // The 6 is part of the text and follows no limit in the code, so a change in the number of slots
  // must be made here too.
  col->add_child(ui::label(fmt_int("Tentacles (%d/6)", int(p.weapons.size())), 20))->set_name("Tentacles");
  auto* weapons = col->add<FlowContainer>("Weapons");
  weapons->add_constant_override("h_separation", 10);
  weapons->add_constant_override("v_separation", 10);
  // A weapon without a definition shows its id in place of a name.
  for (const WeaponSlot& w : p.weapons)
    weapons->add_child(chip(sprite_ref(art, "icons/weapon_" + w.id), w.def ? std::string(w.def->name) : w.id, WEAPON_CHIP));

  col->add_child(ui::label(fmt_int("Items (%d)", int(p.items.size())), 20))->set_name("Items");
  if (p.items.empty()) {
    col->add_child(ui::label("None yet.", 17, ui::MUTED))->set_name("NoItems");
  } else {
    // One chip per distinct key, in the order each was first bought.
    std::vector<std::pair<std::string, int>> counts;
    // A linear search over a vector keeps the order of purchase, which a sorted map would lose:
    // keys a, b, a give a with 2, then b with 1.
    for (const std::string& key : p.items) {
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == key; });
      if (it == counts.end()) counts.emplace_back(key, 1);
      else ++it->second;
    }
    auto* items = col->add<FlowContainer>("ItemChips");
    items->add_constant_override("h_separation", 10);
    items->add_constant_override("v_separation", 10);
    for (const auto& [key, n] : counts) {
      std::string text = data::item_name(key);
      if (n > 1) text += fmt_int(" x%d", n);
      // The icon is looked up by the id part alone, so keys that share an id share an icon, yet
      // each key still has its own chip.
      std::string base(data::item_parts(key).id);
      items->add_child(chip(sprite_ref(art, "icons/item_" + base), text, ui::PINK));
    }
  }

  col->add_child(ui::hsep());
  const PlayerStats& s = p.stats;
  // The rate shown includes the multiplier: 2 with a multiplier of 1.25 reads "2.5/s".
  std::snprintf(b, sizeof b, "%.1f/s", double(s.hp_regen * p.regen_mult));
  // Multipliers are shown as percentages, so 1.0 reads "100%". Rounding matters here: 1.15 held as
  // a float comes to just under 115 after the multiplication, and cutting it off would show 114.
  add_pairs(col, portrait,
            {{"Max HP", fmt_int("%d", rounded(p.max_hp()))},
             {"HP Regen", b},
             {"Armor", fmt_int("%d", rounded(s.armor))},
             {"Damage", fmt_int("%d%%", rounded(double(s.damage_mult) * 100))},
             {"Attack Speed", fmt_int("%d%%", rounded(double(s.attack_speed_mult) * 100))},
             {"Range", fmt_int("%d%%", rounded(double(s.range_mult) * 100))},
             {"Move Speed", fmt_int("%d%%", rounded(double(s.speed_mult) * 100))},
             {"Pickup Range", fmt_int("%d", rounded(s.pickup_range))}});
}

bool PauseMenu::options_open() const { return options_.alive(); }

void PauseMenu::open_options() {
  if (options_.alive()) return;
  // The panel steps aside (backdrop and all) while its Options screen is up.
  if (root_) root_->hide();
  auto* screen = add<OptionsScreen>(arena_.context(), OptionsHost::Pause);
  // The reference stops being alive once the screen has freed itself, at the end of the frame it
  // closes in. Until then the menu ignores input, so the press that closed Options cannot close
  // the menu as well.
  options_ = NodeRef<OptionsScreen>(screen);
  // root_ and options_btn are read when the screen closes, so a panel rebuilt in the meantime is
  // the one shown and focused.
  screen->closed.connect(*this, [this] {
    if (root_) root_->show();
    if (options_btn) options_btn->grab_focus();
  });
}

void PauseMenu::input(const InputEvent& event) {
  Control::input(event);
  // The options screen over the menu answers its own keys, the pause key included.
  if (options_.alive()) return;
  // Only a fresh press counts: releases, pointer events and events already handled are passed
  // over.
  if (event.handled || event.is_pointer() || !event.is_press()) return;
  const Settings* st = arena_.context().settings;
  // Without settings the pause action cannot be matched, and only cancel closes the menu.
  bool pause = st && st->is_action_pressed_event(event, GameAction::Pause);
  // A confirmation, a later child, has already taken cancel if it is open.
  if (pause || is_action(event, UiAction::Cancel)) {
    // Marked before the run closes the menu, so that whatever sees the event next does not act on
    // the same press.
    event.set_handled();
    // No button is pressed on this path, so the click has to be played here.
    play_ui_sound(*this, "ui_click");
    run_.close_pause();
  }
}

}  // namespace umbra
