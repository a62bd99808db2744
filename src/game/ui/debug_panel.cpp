/*
 * Builds a column of developer controls whose presses become calls on the arena's DevTools, while
 * the run itself is only read. Pickers and check boxes hold the choices, and the spawn and give
 * methods read them when a button is pressed. The purse goes both ways: edits pass through
 * set_purse(), and update() copies the run's value back into the box. Starting values are set
 * without signals, so building the panel changes nothing in the run.
 */
#include "game/ui/debug_panel.h"

#include <algorithm>
#include <cmath>

#include "game/data/data.h"
#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/run/run_view.h"
#include "game/services/settings.h"
#include "game/ui/prompt_label.h"
#include "game/ui/stick_scroll.h"
#include "game/ui/ui.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/scroll_container.h"

namespace umbra {

namespace {

constexpr Color PANEL_FILL{0.05f, 0.04f, 0.08f, 0.93f};
constexpr Color PANEL_BORDER{1.0f, 0.8f, 0.3f, 0.8f};
constexpr Color HEADING{1.0f, 0.85f, 0.4f};
constexpr float BUTTON_TEXT = 16.0f;
constexpr float BUTTON_HEIGHT = 38.0f;
constexpr std::string_view TIER_NAMES[] = {"Lesser", "Normal", "Greater"};

std::string speed_text(float scale) { return "Game Speed: " + data::number_text(double(scale)) + "x"; }

}  // namespace

// The controls are built here, before the panel enters a tree. Processing stays on during a pause,
// so the purse box keeps following the run.
DebugPanel::DebugPanel(const RunView& run, ArenaView& arena) : Control("DebugPanel"), run_(run), arena_(arena), dev_(arena.dev_tools()) {
  focus_layer = true;
  set_process_mode(ProcessMode::Always);
  build();
}

void DebugPanel::build() {
  // Both side anchors sit on the parent's right edge, so the offsets -330 and -10 give a strip 320
  // wide at any screen width.
  set_anchor(Side::Left, 1.0f);
  set_anchor(Side::Right, 1.0f);
  set_anchor(Side::Top, 0.0f);
  set_anchor(Side::Bottom, 0.0f);
  set_offset(Side::Left, -330.0f);
  set_offset(Side::Right, -10.0f);
  set_offset(Side::Top, 96.0f);

  auto* frame = add<PanelContainer>("Frame");
  frame->set_anchors_preset(LayoutPreset::TopWide);
  frame->add_style_override("panel", StyleBox::flat(PANEL_FILL, PANEL_BORDER, 2, 10, 12));
  auto* area = frame->add<ScrollContainer>("Scroll");
  area->set_custom_minimum_size({300, 520});
  ui::stick_scroll(area, arena_.context().input);
  auto* col = area->add<VBoxContainer>("Column");
  col->add_constant_override("separation", 6);
  col->set_h_size_flags(SIZE_EXPAND_FILL);

  Settings* st = arena_.context().settings;
  // The heading is passed as a function that looks up the key when called, so it can show a
  // changed binding. Without settings it names F1.
  col->add_child(ui::prompt_label(
      st,
      [st] {
        std::string keys = st ? ui::binding_text(*st, "debug_panel") : std::string("F1");
        return "DEBUG  (" + keys + " to hide)";
      },
      17, HEADING));

  auto button = [col](std::string text, std::function<void()> press) {
    auto* b = col->add_child(ui::button(std::move(text), std::move(press), BUTTON_TEXT));
    b->set_custom_minimum_size({0, BUTTON_HEIGHT});
    b->set_h_size_flags(SIZE_FILL);
    return b;
  };
  // The state is set before the handler is connected and without a signal, so creating a box never
  // calls its setter.
  auto check = [col](std::string text, bool on, std::function<void(bool)> set) {
    auto* c = col->add<CheckBox>(std::move(text));
    c->set_pressed_no_signal(on);
    c->toggled.connect(*c, std::move(set));
    return c;
  };

  // spawn() turns the selected index back into an id by repeating this loop, so the filter and the
  // order must stay the same in both places.
  thought_picker = col->add<OptionButton>("ThoughtPicker");
  for (std::string_view id : data::enemy_ids()) {
    const data::EnemyDef* def = data::enemy(id);
    if (def && !def->boss) thought_picker->add_item(std::string(def->name));
  }
  thought_picker->select(0);
  // Nothing happens on a toggle, because spawn() reads the box when it runs.
  elite_box = check("Elite", false, [](bool) {});
  button("Spawn 1", [this] { spawn(1); });
  button("Spawn 10", [this] { spawn(10); });
  for (const data::BossWave& bw : data::BOSS_WAVES) {
    const data::EnemyDef* def = data::enemy(bw.kind);
    // The handler keeps a view of the kind, not a copy, so the text behind it must outlive the
    // panel. A kind without a definition still gets a button, labelled with the kind itself.
    std::string_view kind = bw.kind;
    button("Spawn " + std::string(def ? def->name : kind), [this, kind] { spawn_boss(kind); });
  }
  button("Kill All Enemies", [this] { kill_all(); });
  button("End Wave Now", [this] { end_wave(); });

  col->add_child(ui::label("Memories Banked", 15, ui::MUTED));
  purse_box = col->add<NumberBox>("Purse");
  purse_box->set_range(0, 999999);
  purse_box->set_step(1);
  purse_box->set_value_no_signal(float(run_.purse()));
  // A float holds whole numbers exactly up to 16,777,216, so the box's limit of 999999 survives
  // the conversion both ways.
  purse_box->value_changed.connect(*purse_box, [this](float v) { set_purse(int(std::lround(v))); });
  // The purse is read at the press, not at build. With 40 in it, this asks for -60 and set_purse()
  // makes that 0.
  button("-100", [this] { set_purse(run_.purse() - 100); });
  button("+100", [this] { set_purse(run_.purse() + 100); });
  button("+1000", [this] { set_purse(run_.purse() + 1000); });
  button("Full Heal", [this] { dev_.heal_full(); });
  button("Give Lock", [this] { give_lock(); });
  // Both boxes start from the state DevTools holds, so a newly made panel shows cheats that are
  // already on.
  invincible_box = check("Invincible", dev_.invincible(), [this](bool on) { dev_.set_invincible(on); });
  hitbox_box = check("Show Hitboxes", dev_.hitboxes(), [this](bool on) { dev_.set_hitboxes(on); });
  col->add_child(ui::hsep());

  weapon_picker = col->add<OptionButton>("WeaponPicker");
  // Nothing is filtered out here, so a picker index is directly an index into weapon_ids(); the
  // item picker relies on the same match with item_ids().
  for (std::string_view id : data::weapon_ids()) weapon_picker->add_item(std::string(data::weapon(id)->name));
  weapon_picker->select(0);
  button("Give Weapon", [this] { give_weapon(); });
  item_picker = col->add<OptionButton>("ItemPicker");
  for (std::string_view id : data::item_ids()) item_picker->add_item(std::string(data::item(id)->name));
  item_picker->select(0);
  tier_picker = col->add<OptionButton>("TierPicker");
  for (std::string_view t : TIER_NAMES) tier_picker->add_item(std::string(t));
  tier_picker->select(1);
  button("Give Item", [this] { give_item(); });
  col->add_child(ui::hsep());

  float scale = dev_.game_speed();
  speed_label = col->add_child(ui::label(speed_text(scale), 16));
  speed_slider = col->add<HSlider>("Speed");
  speed_slider->set_range(0.25f, 3.0f);
  speed_slider->set_step(0.25f);
  speed_slider->set_value_no_signal(scale);
  speed_slider->set_custom_minimum_size({0, 28});
  speed_slider->value_changed.connect(*speed_slider, [this](float v) { set_game_speed(v); });
}

// A box being edited is left alone, or each frame would overwrite a half-typed number. Setting it
// without a signal keeps the refresh from coming back as a set_purse() call.
void DebugPanel::update(float) {
  if (purse_box && !purse_box->editing()) purse_box->set_value_no_signal(float(run_.purse()));
}

void DebugPanel::spawn(int n) {
  std::vector<std::string_view> kinds;
  for (std::string_view id : data::enemy_ids()) {
    const data::EnemyDef* def = data::enemy(id);
    if (def && !def->boss) kinds.push_back(id);
  }
  int pick = thought_picker ? thought_picker->selected() : 0;
  // A selection outside the list, such as -1 for none, spawns nothing.
  if (pick < 0 || pick >= int(kinds.size())) return;
  bool elite = elite_box && elite_box->is_pressed();
  dev_.spawn_around(kinds[size_t(pick)], n, elite, SPAWN_NEAR, SPAWN_FAR);
}

void DebugPanel::spawn_boss(std::string_view kind) { dev_.bring_boss(kind); }

void DebugPanel::kill_all() { dev_.kill_all(); }

void DebugPanel::end_wave() { dev_.end_wave_now(); }

// Clamping comes before the comparison, so taking 100 from an empty purse ends as 0 against 0 and
// returns without reaching DevTools.
void DebugPanel::set_purse(int value) {
  value = std::max(value, 0);
  if (value == run_.purse()) return;
  dev_.set_purse(value);
  // Shows the result of the step buttons at once instead of at the next update().
  if (purse_box && !purse_box->editing()) purse_box->set_value_no_signal(float(value));
}

void DebugPanel::give_lock() { dev_.give_lock(); }

void DebugPanel::give_weapon() {
  auto ids = data::weapon_ids();
  // A missing picker counts as no selection, so nothing is given; spawn() falls back to the first
  // entry instead.
  int pick = weapon_picker ? weapon_picker->selected() : -1;
  if (pick < 0 || pick >= int(ids.size())) return;
  dev_.give_weapon(ids[size_t(pick)]);
}

void DebugPanel::give_item() {
  auto ids = data::item_ids();
  int pick = item_picker ? item_picker->selected() : -1;
  if (pick < 0 || pick >= int(ids.size())) return;
  // Tiers count from 1 and picker rows from 0: row 1, "Normal", gives tier 2. No selection gives
  // tier 1, and a missing picker gives tier 2.
  int tier = (tier_picker ? std::max(tier_picker->selected(), 0) : 1) + 1;
  dev_.give_item(data::item_key(ids[size_t(pick)], tier));
}

// The slider's handler comes through here too, which keeps the label in step with the speed that
// was set.
void DebugPanel::set_game_speed(float scale) {
  dev_.set_game_speed(scale);
  if (speed_label) speed_label->set_text(speed_text(scale));
}

}  // namespace umbra
