/*
 * Shows two steps, one at a time, in the body of a single panel: weapon cards, then level buttons
 * beside or above a detail pane. ready() makes the panel and the first step; pressing a card
 * stores the weapon and moves on, and Begin runs begin(), which may ask first, then go(), which
 * emits `start`. Both steps begin with clear_body(), which drops the node references before
 * queueing the nodes to be freed, so late handlers find null and do nothing. The choice itself
 * lives in `weapon`, `level` and `endless`, which survive a change of step.
 */
#include "game/ui/run_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "game/art/art.h"
#include "game/data/data.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/focus_links.h"
#include "game/ui/stick_scroll.h"
#include "game/ui/ui.h"
#include "platform/ui/scroll_container.h"

namespace umbra {

namespace {

constexpr Vec2 CARD_SIZE{230, 240};
// Cards narrow to this before a column of them is dropped.
constexpr float CARD_LEAST = 180;
// Upper limit for a card's text width, which is otherwise the cell less 24: a cell of 230 would
// leave 206 and is held to 200, while one of 180 gives 156.
constexpr float CARD_TEXT = 200;
constexpr float LEVEL_LIST = 330;
// The detail pane beside the list needs this much, else it goes below.
constexpr float LEVEL_DETAIL_LEAST = 336;
// A step's title shrinks to this, at most, to fit a narrow panel.
constexpr float TITLE_SMALLEST = 22;

// `fmt` must take exactly one int. A result longer than the buffer is cut short, not written past
// its end.
std::string format_int(const char* fmt, int v) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// Art keeps its textures for the life of the process, so a non-owning
// reference is safe for any control that shows one.
TextureRef borrowed(const Texture* t) { return TextureRef(std::shared_ptr<Texture>(), const_cast<Texture*>(t)); }

// Sees every event before the screen's controls do (it is drawn last, so it
// is first in line for input) and hands it on untouched.
class EventWatch final : public Node {
 public:
  explicit EventWatch(std::function<void(const InputEvent&)> fn) : Node("EventWatch"), fn_(std::move(fn)) {}
  void input(const InputEvent& event) override { fn_(event); }

 private:
  std::function<void(const InputEvent&)> fn_;
};

Label* add_label(Control* parent, std::unique_ptr<Label> l) { return parent->add_child(std::move(l)); }

// A step's centred note under its title. It wraps, so that a narrow portrait
// panel is not pushed wider than the screen by one long line.
void add_note(Control* parent, std::string text) {
  Label* l = add_label(parent, ui::wrapped(std::move(text), 18, ui::MUTED, 0));
  l->horizontal_alignment = HAlign::Center;
}

}  // namespace

// Restores the last setup from the profile. Each value is checked separately, so a missing or
// wrongly typed one leaves just that field at its default: first starting weapon, level 0, endless
// off.
RunSetup::RunSetup(GameContext& context) : Control("RunSetup"), context_(context) {
  focus_layer = true;
  mouse_filter = MouseFilter::Pass;
  set_anchors_preset(LayoutPreset::FullRect);

  Profile* profile = context_.profile;
  weapon = std::string(data::STARTING_WEAPONS[0]);
  if (profile) {
    const Json& d = profile->data;
    if (d.is_object()) {
      auto w = d.find("last_weapon");
      if (w != d.end() && w->is_string()) {
        std::string id = w->get<std::string>();
        // An id that the weapon data does not know, or that this profile has not unlocked, keeps
        // the default weapon.
        if (data::weapon(id) && profile->is_weapon_unlocked(id)) weapon = id;
      }
      auto l = d.find("last_level");
      if (l != d.end() && l->is_number()) {
        // Clamped as a double before the cast, so a huge stored number cannot overflow the int.
        // With a max_level of 3, a stored 9 gives 3, -2 gives 0 and 2.7 gives 2. NaN compares
        // false with both bounds and comes through unchanged, which is why isfinite is still
        // tested.
        double v = std::clamp(l->get<double>(), 0.0, double(profile->max_level()));
        level = std::isfinite(v) ? int(v) : 0;
      }
      auto e = d.find("last_endless");
      endless = e != d.end() && e->is_boolean() && e->get<bool>();
    }
  }
}

bool RunSetup::portrait() const { return context_.settings && context_.settings->portrait(); }

// room_ has to be set before the first step is shown, because the title, cards and rows are all
// sized from it. The event watch is added after the panel so that it comes last in drawing order.
void RunSetup::ready() {
  Vec2 available = ui::available_size(parent());
  if (auto* p = dynamic_cast<Control*>(parent())) apply_anchors(p->size());
  Vec2 panel = ui::panel_size(available, {1080, 600}, 0.86f);
  room_ = ui::panel_room(panel);
  auto sp = ui::screen_panel(panel, 0.65f);
  body_ = sp.body;
  add_child(std::move(sp.root));
  add<EventWatch>([this](const InputEvent& e) { watch_mouse(e); });
  show_weapon_step();
}

void RunSetup::clear_body() {
  // Forgotten first, so focus leaving the old controls shows nothing.
  cards_.clear();
  level_buttons_.clear();
  back_.reset();
  begin_.reset();
  endless_switch_.reset();
  grid_.reset();
  level_row_.reset();
  detail_.reset();
  info_.reset();
  shown_level_ = -1;
  // Hidden at once so the old step neither draws nor takes focus; freed at the frame's end.
  for (size_t i = 0; i < body_->child_count(); ++i) {
    Node* n = body_->child(i);
    // Freed nodes stay in the body until the frame ends, so a second change of step within the
    // same frame meets them again and passes over them.
    if (n->is_queued_for_deletion()) continue;
    if (auto* c = dynamic_cast<Control*>(n)) {
      // Releases focus only when this control or something below it holds it; focus elsewhere on
      // the screen is left alone.
      if (Control* f = c->focus_owner(); f && (f == c || c->is_ancestor_of(f))) f->release_focus();
      c->hide();
    }
    n->queue_free();
  }
}

void RunSetup::add_title(std::string text, float size) {
  Label* title = body_->add_child(ui::title(std::move(text), size));
  // A large Interface Size on a tall screen leaves less room than the line
  // needs: a smaller font, rather than a panel pushed wider than the screen.
  ui::fit_font(*title, room_, size, TITLE_SMALLEST);
}

// --- weapon step -----------------------------------------------------------------

void RunSetup::show_weapon_step() {
  // Without a body, before ready(), there is nothing to fill.
  if (!body_) return;
  clear_body();
  add_title("Choose a Starting Weapon", 30);
  add_note(body_, "Buy a weapon in the shop to unlock it here.");

  ScrollContainer* area = nullptr;
  MarginContainer* inset = ui::scroll_box(body_, "Weapons", &area);
  area->follow_focus = true;
  ui::stick_scroll(area, context_.input);
  auto* center = inset->add<CenterContainer>("Center");
  center->set_h_size_flags(SIZE_EXPAND_FILL);
  center->mouse_filter = MouseFilter::Pass;
  // As many columns as the panel has room for; cards narrow a little first.
  ui::GridFit fit = ui::fit_grid(room_ - ui::SCROLL_BAR - 2 * ui::RING_ROOM, CARD_SIZE.x, CARD_LEAST, 14,
                                 portrait() ? 2 : CARD_COLUMNS);
  int columns = fit.columns;
  float text_width = std::min(CARD_TEXT, fit.cell - 24);
  auto* grid = center->add<GridContainer>(columns, "Cards");
  grid->add_constant_override("h_separation", 14);
  grid->add_constant_override("v_separation", 10);
  grid->mouse_filter = MouseFilter::Pass;
  grid_ = grid;

  Profile* profile = context_.profile;
  Art* art = context_.art;
  Control* chosen = nullptr;
  std::vector<Control*> card_list;
  for (const data::WeaponDef& def : data::WEAPONS) {
    std::string id(def.id);
    // With no profile there is nothing to lock against, so every weapon can be picked.
    bool unlocked = !profile || profile->is_weapon_unlocked(id);
    auto* card = grid->add_child(ui::button({}, {}, 20, {fit.cell, CARD_SIZE.y}));
    card->set_name("Card_" + id);
    card->set_disabled(!unlocked);
    // The id is captured by value because the loop's copy is gone when the card is pressed. The
    // handler clears the step that holds the pressed card, which works because clear_body() queues
    // the card for freeing instead of deleting it during its own signal.
    card->pressed.connect(*this, [this, id] {
      weapon = id;
      show_level_step();
    });

    auto* margin = card->add<MarginContainer>("Inset");
    margin->set_anchors_preset(LayoutPreset::FullRect);
    margin->set_margins(Sides{12, 10, 12, 8});
    margin->mouse_filter = MouseFilter::Pass;
    auto* col = margin->add<VBoxContainer>("Content");
    col->set_separation(4);
    col->mouse_filter = MouseFilter::Pass;
    if (art && !art->headless())
      if (const Texture* icon = art->tex("icons/weapon_" + id)) {
        auto r = ui::icon_rect(borrowed(icon), 44, !unlocked);
        r->set_h_size_flags(SIZE_SHRINK_CENTER);
        col->add_child(std::move(r));
      }
    if (unlocked) {
      add_label(col, ui::label(std::string(def.name), 20, ui::ACCENT, HAlign::Center))->set_autowrap(true);
      Label* desc = add_label(col, ui::wrapped(std::string(def.desc), 14, ui::TEXT, text_width));
      desc->horizontal_alignment = HAlign::Center;
      Label* stats = add_label(col, ui::wrapped(data::weapon_stats(def), 13, ui::MUTED, text_width));
      stats->horizontal_alignment = HAlign::Center;
    } else {
      add_label(col, ui::label("???", 20, ui::MUTED, HAlign::Center));
      Label* note =
          add_label(col, ui::wrapped("Locked. Buy it in the shop during a run to unlock it.", 14, ui::MUTED, text_width));
      note->horizontal_alignment = HAlign::Center;
    }
    // The content must not take the mouse from the card, so that a click on the icon or a text
    // line still presses the button underneath.
    for (size_t i = 0; i < col->child_count(); ++i)
      if (auto* c = dynamic_cast<Control*>(col->child(i))) c->mouse_filter = MouseFilter::Ignore;

    cards_.emplace_back(card);
    card_list.push_back(card);
    if (id == weapon) chosen = card;
  }

  auto* bottom = body_->add<CenterContainer>("Bottom");
  bottom->mouse_filter = MouseFilter::Pass;
  auto* back = bottom->add_child(ui::button("Back", [this] { close(); }, 22, {180, 56}));
  back_ = back;

  // The list is in the order the cards were added and uses the grid's own column count, so the
  // focus links match the rows seen on screen.
  ui::link_grid(card_list, columns, nullptr, back);
  ui::link_row({back}, chosen);
  ui::remember_focus(card_list, {back});
  // Back takes the focus when no card matches `weapon`. References are captured instead of raw
  // pointers because the step may be replaced before the deferred call runs.
  NodeRef<Control> first(chosen ? chosen : back);
  NodeRef<ScrollContainer> scroll(area);
  if (tree())
    tree()->call_deferred(*this, [this, first, scroll] {
      // Laid out by now: the cards take the height the area has before the focus scrolls to one.
      if (ScrollContainer* a = scroll.get()) fit_card_height(*a);
      if (Control* c = first.get()) c->grab_focus();
    });
}

// Gives each card the area's height, at most CARD_SIZE.y and at least its content's minimum. With
// lines of 170, a room of 200 gives 200 and a room of 300 gives 240; with lines of 215, a room of
// 200 gives 215. The width chosen by the grid fit is kept.
void RunSetup::fit_card_height(ScrollContainer& area) {
  // The layout is brought up to date first, since the area's size is read just below.
  ui_flush_layout(&area);
  // A short area (a large Interface Size in a wide window) shortens the cards,
  // never below what their lines need, so a focused card shows whole with its ring.
  float room = std::floor(area.size().y - 2 * ui::RING_ROOM);
  for (const NodeRef<Button>& ref : cards_) {
    Button* card = ref.get();
    if (!card) continue;
    Vec2 size = card->custom_minimum_size();
    // Tallest minimum height among the card's direct children; that of the inset container covers
    // its margins as well as the icon and text.
    float lines = 0;
    for (size_t i = 0; i < card->child_count(); ++i)
      if (auto* c = dynamic_cast<Control*>(card->child(i))) lines = std::max(lines, c->combined_minimum_size().y);
    card->set_custom_minimum_size({size.x, std::max(lines, std::min(CARD_SIZE.y, room))});
  }
}

// --- level step ------------------------------------------------------------------

void RunSetup::show_level_step() {
  if (!body_) return;
  clear_body();
  // Each visit to this step ignores a resting cursor again until watch_mouse() sees real motion.
  mouse_moved_ = false;
  add_title("Choose a Difficulty", 34);
  add_note(body_, "Win a level to unlock the next. Levels stack: each keeps everything below it.");

  // The list and its detail scroll together when the panel is short.
  ScrollContainer* area = nullptr;
  MarginContainer* inset = ui::scroll_box(body_, "LevelsScroll", &area);
  ui::stick_scroll(area, context_.input);
  inset->set_v_size_flags(SIZE_EXPAND_FILL);
  // Side by side needs 330 + 18 + 336 = 684 of room: at 683 the detail pane goes below the list,
  // and in portrait it does so at any width.
  bool stacked = portrait() || room_ < LEVEL_LIST + 18 + LEVEL_DETAIL_LEAST;
  BoxContainer* row = stacked ? static_cast<BoxContainer*>(inset->add<VBoxContainer>("Levels"))
                              : static_cast<BoxContainer*>(inset->add<HBoxContainer>("Levels"));
  row->set_separation(18);
  row->set_v_size_flags(SIZE_EXPAND_FILL);
  row->mouse_filter = MouseFilter::Pass;
  level_row_ = row;

  auto* list = row->add<VBoxContainer>("List");
  list->set_separation(6);
  // The list gives way below LEVEL_LIST when the panel is narrower, after the scroll bar and the
  // ring space on both sides are taken off.
  list->set_custom_minimum_size({std::min(LEVEL_LIST, room_ - ui::SCROLL_BAR - 2 * ui::RING_ROOM), 0});
  list->mouse_filter = MouseFilter::Pass;

  auto* detail = row->add<PanelContainer>("Detail");
  detail->add_style_override("panel", ui::box(ui::BG_SOFT, ui::BORDER.darkened(0.3f), 12, 18));
  detail->set_h_size_flags(SIZE_EXPAND_FILL);
  detail->set_v_size_flags(SIZE_EXPAND_FILL);
  detail_ = detail;

  // Highest open level; without a profile that is level 0 alone. show_info() applies the same
  // rule, and the two must agree or a button and its details would contradict each other.
  int max_level = context_.profile ? context_.profile->max_level() : 0;
  // level_focused() and choose_level() press just the new button and rely on this group to release
  // the previous one.
  level_group_ = std::make_unique<ButtonGroup>();
  std::vector<Control*> buttons;
  for (int i = 0; i < int(data::LEVELS.size()); ++i) {
    std::string text(data::LEVELS[size_t(i)].name);
    bool locked = i > max_level;
    if (locked) {
      text += "   (Locked)";
    } else if (context_.profile) {
      int wins = context_.profile->level_record(i).wins;
      if (wins > 0) text += format_int("   Won %dx", wins);
    }
    auto* b = list->add_child(ui::button(text, {}, 21, {0, 50}));
    b->set_name("Level_" + std::to_string(i));
    b->alignment = HAlign::Left;
    b->set_toggle_mode(true);
    level_group_->add(b);
    b->set_disabled(locked);
    // Marks the current choice without raising a signal while the step is still half built.
    b->set_pressed_no_signal(i == level);
    b->focus_entered.connect(*this, [this, i] { level_focused(i); });
    // A locked level shows its details without becoming the choice, so leaving it brings back the
    // chosen level's. An open level needs no such step: focusing it already made it the choice.
    b->focus_exited.connect(*this, [this, locked] {
      if (locked) show_info(level);
    });
    // Hovering previews a level without choosing it, and moving off returns to the chosen one.
    b->mouse_entered.connect(*this, [this, i] {
      if (mouse_moved_) show_info(i);
    });
    b->mouse_exited.connect(*this, [this] { show_info(level); });
    // Pressing a level moves the focus on to Begin, so a second confirm starts the run. begin_ is
    // looked up at press time because that button is made further down.
    b->pressed.connect(*this, [this, i] {
      choose_level(i);
      if (Button* go = begin_.get()) go->grab_focus();
    });
    level_buttons_.emplace_back(b);
    buttons.push_back(b);
  }

  show_info(level);

  auto* bottom = body_->add<HBoxContainer>("Bottom");
  bottom->set_separation(20);
  bottom->set_alignment(BoxAlign::Center);
  bottom->mouse_filter = MouseFilter::Pass;
  auto* back = bottom->add_child(ui::button("Back", [this] { show_weapon_step(); }, 22, {180, 56}));
  auto* sw = bottom->add<Switch>("Endless", "Endless");
  sw->set_toggle_mode(true);
  sw->focus_mode = FocusMode::All;
  sw->set_custom_minimum_size({200, 56});
  sw->set_pressed_no_signal(endless);
  // Keeps the switch as the player left it, even if a level not yet won is chosen later;
  // endless_chosen() combines it with the win check.
  sw->toggled.connect(*this, [this](bool on) {
    endless = on;
    play_ui_sound(*this, "ui_click");
  });
  endless_switch_ = sw;
  auto* go = bottom->add_child(ui::button("Begin", [this] { begin(); }, 24, {240, 60}));
  ui::squeeze_row({back, go}, 20, room_);
  go->add_style_override("normal", ui::box({0.3f, 0.1f, 0.3f}, ui::PINK, 10, 12));
  back_ = back;
  begin_ = go;

  Control* chosen = level >= 0 && level < int(buttons.size()) ? buttons[size_t(level)] : nullptr;
  ui::link_column(buttons, nullptr, nullptr, false, go);
  // Has to follow the setting of back_, endless_switch_, begin_ and level_buttons_, all of which
  // it reads to set the switch's visibility and link the bottom row.
  refresh_endless_switch();
  ui::remember_focus(buttons, {back, sw, go});
  // Falls back to Begin if `level` has no button.
  NodeRef<Control> first(chosen ? chosen : go);
  if (tree())
    tree()->call_deferred(*this, [first] {
      if (Control* c = first.get()) c->grab_focus();
    });
}

bool RunSetup::level_won(int i) const { return context_.profile && context_.profile->level_record(i).wins > 0; }

// Shown only while the chosen level has been won; the bottom row's links skip it when hidden.
void RunSetup::refresh_endless_switch() {
  Switch* sw = endless_switch_.get();
  if (!sw) return;
  bool offered = level_won(level);
  // Focus moves to Begin before the switch is hidden, so that keyboard and pad players are not
  // left with focus on an invisible control.
  if (!offered && sw->has_focus()) {
    if (Button* go = begin_.get()) go->grab_focus();
  }
  sw->set_visible(offered);
  int i = level;
  Control* chosen = i >= 0 && i < int(level_buttons_.size()) ? level_buttons_[size_t(i)].get() : nullptr;
  // Linked again on each call because both the switch's visibility and the chosen level's button
  // may have changed.
  ui::link_row({back_.get(), sw, begin_.get()}, chosen);
}

// Moving focus onto an open level chooses it at once. A locked one leaves `level` alone and only
// has its details shown, so the run can't start at a locked level this way.
void RunSetup::level_focused(int i) {
  Button* b = i < int(level_buttons_.size()) ? level_buttons_[size_t(i)].get() : nullptr;
  if (b && !b->disabled()) {
    level = i;
    b->set_pressed(true);
    refresh_endless_switch();
  }
  show_info(i);
}

// Reached from a button press, which a disabled button does not give, so `i` needs no lock check
// here.
void RunSetup::choose_level(int i) {
  level = i;
  if (Button* b = i < int(level_buttons_.size()) ? level_buttons_[size_t(i)].get() : nullptr) b->set_pressed(true);
  refresh_endless_switch();
  show_info(i);
}

void RunSetup::show_info(int i) {
  PanelContainer* detail = detail_.get();
  // Outside the level step, or for an index with no level, whatever is shown stays. This also
  // quiets focus and mouse signals that arrive while the old step is being cleared.
  if (!detail || i < 0 || i >= int(data::LEVELS.size())) return;
  // The old content is hidden at once because it is freed later; otherwise both boxes would share
  // the pane for the rest of the frame.
  if (VBoxContainer* old = info_.get()) {
    old->hide();
    old->queue_free();
  }
  auto* box = detail->add<VBoxContainer>("Info");
  box->set_separation(8);
  box->mouse_filter = MouseFilter::Ignore;
  info_ = box;
  shown_level_ = i;

  Profile* profile = context_.profile;
  bool locked = i > (profile ? profile->max_level() : 0);
  box->add_child(ui::label(std::string(data::LEVELS[size_t(i)].name), 28, locked ? ui::MUTED : ui::ACCENT));
  // The 300 limit plus the 36 taken off here makes the 336 that LEVEL_DETAIL_LEAST asks for beside
  // the list.
  float text = std::min(300.0f, room_ - ui::SCROLL_BAR - 2 * ui::RING_ROOM - 36);
  if (locked) {
    // Levels open one after another, so a locked level 3 names level 2 as the one to win.
    box->add_child(ui::wrapped(format_int("Win Level %d to unlock this level.", i - 1), 19, ui::MUTED, text));
    return;
  }
  std::vector<std::string_view> lines = data::level_lines(i);
  for (std::string_view line : lines) box->add_child(ui::wrapped("\u00b7  " + std::string(line), 19, ui::TEXT, text));
  // A level without modifier lines still gets a sentence, so the pane does not look empty.
  if (lines.empty()) box->add_child(ui::wrapped("The base game. No modifiers.", 19, ui::TEXT, text));
  box->add_child(ui::hsep());
  LevelRecord rec = profile ? profile->level_record(i) : LevelRecord{};
  char buf[160];
  std::snprintf(buf, sizeof buf, "Runs %d   \u00b7   Wins %d   \u00b7   Best wave %d", rec.runs, rec.wins, rec.best_wave);
  box->add_child(ui::wrapped(buf, 17, ui::MUTED));
  if (rec.best_endless_wave > 0)
    box->add_child(ui::wrapped(format_int("Best endless wave %d", rec.best_endless_wave), 17, ui::MUTED));
  const data::WeaponDef* def = data::weapon(weapon);
  // Shows the raw id if the weapon data has no entry for it.
  box->add_child(ui::wrapped("Starting weapon: " + std::string(def ? def->name : std::string_view(weapon)), 17, ui::MUTED));
}

// --- begin, back, cancel -----------------------------------------------------------

void RunSetup::begin() {
  // Asks before replacing a saved run; with no profile, no saved run or debug mode on, it goes
  // straight to go().
  Profile* profile = context_.profile;
  bool debug = context_.settings && context_.settings->debug_on();
  if (profile && profile->has_saved_run() && !debug) {
    Json saved = profile->load_run();
    int wave = 0;
    if (saved.is_object()) {
      auto w = saved.find("wave");
      if (w != saved.end() && w->is_number()) {
        double v = w->get<double>();
        // Limited to a range an int can hold before the cast, and NaN or infinity becomes 0. A
        // save without a numeric wave also reads as wave 0 in the question, which is still asked.
        wave = std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0;
      }
    }
    // The dialog's callbacks hold a reference and test it, so an answer arriving after this screen
    // has gone does nothing.
    NodeRef<RunSetup> self(this);
    confirm_ = ui::confirm(this, {format_int("You have a saved run (wave %d). Starting a new run will erase it.", wave)},
                           [self] {
                             if (RunSetup* s = self.get()) s->go();
                           },
                           "Start New Run", true, begin_.get(),
                           {ui::ConfirmExtra{"Continue Saved Run", [self] {
                                               if (RunSetup* s = self.get()) s->continue_run.emit();
                                             }}});
    return;
  }
  go();
}

// The setup is remembered before `start` is emitted, since the host may switch screens in
// response. The signal carries no endless flag; a listener can read it from endless_chosen().
void RunSetup::go() {
  if (context_.profile) context_.profile->remember_setup(weapon, level, endless);
  start.emit(weapon, level);
}

void RunSetup::close() {
  // The screen lives on until the frame ends, so Back and Cancel in the same frame could both
  // arrive here; the flag lets `closed` go out once.
  if (closed_) return;
  closed_ = true;
  closed.emit();
  queue_free();
}

// Acts once per visit to the level step, on the first motion longer than one unit.
void RunSetup::watch_mouse(const InputEvent& event) {
  // The first real mouse motion in the level step counts; until then a cursor
  // resting where a level button came to lie must not override the keys' choice.
  if (event.type != InputType::MouseMotion || !in_level_step() || mouse_moved_ || event.relative.length() <= 1.0f)
    return;
  mouse_moved_ = true;
  // The cursor may have been over a button before it moved, with its mouse_entered already
  // ignored, so the level under it is looked up here. Later moves are left to the buttons' own
  // signals.
  for (size_t i = 0; i < level_buttons_.size(); ++i)
    if (Button* b = level_buttons_[i].get(); b && b->is_visible_in_tree() && b->screen_rect().has_point(event.position)) {
      show_info(int(i));
      break;
    }
}

void RunSetup::unhandled_input(const InputEvent& event) {
  // Cancel goes back one step: from levels to weapons, and from weapons out of the screen. Pointer
  // events are left to the base class, and after closing nothing more is taken during the frame
  // that remains.
  if (!closed_ && !event.is_pointer() && is_action(event, UiAction::Cancel)) {
    event.set_handled();
    play_ui_sound(*this, "ui_click");
    if (in_level_step()) show_weapon_step();
    else close();
    return;
  }
  Control::unhandled_input(event);
}

}  // namespace umbra
