/*
 * Fills an options tab with controls for developer runs, added to the column from top to bottom.
 * The helpers read a control's starting value from the settings' debug values and connect the
 * change handler only afterwards, so building the tab writes nothing back. From then on the
 * handlers store edits through a captured Settings pointer. The weapon slots share one stored list
 * and the item counts one record, so an edit there fetches the whole value, changes one entry and
 * stores it again. The play and unlock buttons also act on the profile, which may be null.
 */
#include "game/ui/options_debug.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/data/data.h"
#include "game/game_context.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/options_rows.h"
#include "game/ui/options_screen.h"
#include "game/ui/ui.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"

namespace umbra {
namespace {

// Puts the separator before every name but the first, so "A" and "B" give "A / B" and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? " / " : "") + names[i];
  return out;
}

// A switch for a boolean debug value; these stay silent, unlike the
// settings' own switches.
std::unique_ptr<Switch> debug_switch(Settings& s, std::string_view key) {
  bool on = s.dbg(key).as_bool();
  auto sw = std::make_unique<Switch>(on ? "On" : "Off", std::string(key));
  sw->set_toggle_mode(true);
  sw->focus_mode = FocusMode::All;
  sw->set_pressed_no_signal(on);
  Switch* raw = sw.get();
  Settings* st = &s;
  // The handler keeps `key` as a view, so its characters must outlive the switch; callers pass
  // string literals.
  sw->toggled.connect(*raw, [st, key, raw](bool now) {
    raw->set_text(now ? "On" : "Off");
    st->set_dbg(key, SettingValue(now));
  });
  return sw;
}

std::unique_ptr<NumberBox> number_box(int low, int high, int step, int value, std::string name) {
  auto box = std::make_unique<NumberBox>(std::move(name));
  box->focus_mode = FocusMode::All;
  box->set_range(float(low), float(high));
  box->set_step(float(step));
  // The clamp affects only what is shown: with a range of 1 to 20, a stored 0 appears as 1 and
  // stays 0 in the settings until the box is changed.
  box->set_value_no_signal(float(std::clamp(value, low, high)));
  return box;
}

std::unique_ptr<NumberBox> debug_number(Settings& s, std::string_view key, int low, int high, int step) {
  auto box = number_box(low, high, step, s.dbg(key).as_int(), std::string(key));
  Settings* st = &s;
  // Rounds to the nearest integer, since a plain cast would turn 2.9999 into 2. `key` is held as a
  // view here too, so it needs a literal.
  box->value_changed.connect(*box, [st, key](float v) { st->set_dbg(key, SettingValue(int(std::lround(v)))); });
  return box;
}

std::unique_ptr<OptionButton> weapon_slot(Settings& s, int slot) {
  auto choice = std::make_unique<OptionButton>("Weapon " + std::to_string(slot + 1));
  choice->focus_mode = FocusMode::All;
  choice->set_custom_minimum_size({200, 0});
  // dbg() answers a copy: keep the list, not a reference into it.
  TextList weapons = s.dbg("weapons").as_list();
  // A list too short to reach this slot counts as an empty slot, which leaves the dash selected,
  // as does an id that matches no weapon.
  std::string current = size_t(slot) < weapons.size() ? weapons[size_t(slot)] : std::string();
  choice->add_item("\u2014", 0);
  choice->select(0);
  for (size_t i = 0; i < data::WEAPONS.size(); ++i) {
    choice->add_item(std::string(data::WEAPONS[i].name), int(i) + 1);
    if (!current.empty() && data::WEAPONS[i].id == current) choice->select(int(i) + 1);
  }
  Settings* st = &s;
  choice->item_selected.connect(*choice, [st, slot](int k) {
    // Entry 0 is the dash and entry k is weapon k - 1, so k may equal the weapon count.
    if (k < 0 || size_t(k) > data::WEAPONS.size()) return;
    // Fetched again at each change, because other slots may have been edited since this one was
    // built. Growing the list first makes the index valid: choosing slot 4 on an empty list gives
    // six entries, with the other five blank.
    TextList list = st->dbg("weapons").as_list();
    if (list.size() < size_t(DEBUG_WEAPON_SLOTS)) list.resize(size_t(DEBUG_WEAPON_SLOTS));
    list[size_t(slot)] = k == 0 ? std::string() : std::string(data::WEAPONS[size_t(k) - 1].id);
    st->set_dbg("weapons", SettingValue(std::move(list)));
  });
  return choice;
}

std::unique_ptr<NumberBox> item_count(Settings& s, std::string key) {
  auto box = number_box(0, 9, 1, s.dbg("items").as_record().get(key), key);
  Settings* st = &s;
  // Captures its own copy of the key string, because the caller passes a temporary built by
  // item_key.
  box->value_changed.connect(*box, [st, key](float v) {
    int count = int(std::lround(v));
    IntDict items = st->dbg("items").as_record();
    // A count of zero removes the entry, so zeros are not stored from here.
    if (count > 0) items.set(key, count);
    else items.erase(key);
    st->set_dbg("items", SettingValue(std::move(items)));
  });
  return box;
}

}  // namespace

void add_debug_rows(OptionsScreen& screen, GameContext& context, VBoxContainer* col, float caption_min) {
  Settings& s = *context.settings;
  // The button names are read while the tab is built, so the note shows a later rebinding only
  // after a rebuild.
  std::string note = "Testing tools. With Debug tools on, new runs start with the settings below, and " +
                     joined(s.bound_names("debug_panel", false)) + " (or the controller's " +
                     joined(s.bound_names("debug_panel", true)) +
                     " button) opens the debug panel in-game: spawn enemies or a boss, kill all, end the wave, give "
                     "items, change game speed, show hitboxes. Debug runs aren't recorded. These settings reset "
                     "every time the game starts.";
  col->add_child(ui::wrapped(std::move(note), 16, ui::MUTED, 300))->set_name("DebugNote");

  auto tools = debug_switch(s, "enabled");
  // Taken before the switch is moved into its row, so the play button can still reach it.
  NodeRef<Switch> tools_ref(tools.get());
  col->add_child(options_rows::row("Debug Tools", std::move(tools), {}, caption_min));

  if (screen.host() == OptionsHost::Title) {
    Settings* st = &s;
    Profile* profile = context.profile;
    std::function<void()> show_game = context.show_game;
    auto play = ui::button(
        "Play Debug Run",
        // The kit's button clicks on its own.
        [st, profile, show_game, tools_ref] {
          st->set_dbg("enabled", SettingValue(true));
          // The value is already stored, so the switch is set silently; its handler doesn't run,
          // and the text must be changed by hand.
          if (Switch* sw = tools_ref.get()) {
            sw->set_pressed_no_signal(true);
            sw->set_text("On");
          }
          if (profile) {
            Json run = Json::object();
            run["weapon"] = std::string(data::STARTING_WEAPONS[0]);
            // The stored -1 (menu choice) has no level of its own here and becomes level 0; a
            // stored 3 stays 3.
            run["level"] = std::max(st->dbg("level").as_int(), 0);
            profile->pending_run = std::move(run);
          }
          // Called last, so the debug switch and the pending run are in place before the game is
          // shown.
          if (show_game) show_game();
        },
        20, {0, 52});
    play->set_name("Play Debug Run");
    play->set_h_size_flags(SIZE_SHRINK_BEGIN);
    play->add_style_override("normal", ui::box({0.3f, 0.1f, 0.3f}, ui::PINK, 10, 12));
    col->add_child(std::move(play));
  }

  col->add_child(options_rows::row("Start at Wave", debug_number(s, "start_wave", 1, 20, 1), {}, caption_min));

  auto level = std::make_unique<OptionButton>("level");
  level->focus_mode = FocusMode::All;
  level->add_item("Menu Choice", 0);
  for (size_t i = 0; i < data::LEVELS.size(); ++i) level->add_item("Level " + std::to_string(i), int(i) + 1);
  // Entry k stands for level k - 1, so the first (-1) keeps the run-setup pick.
  int stored = s.dbg("level").as_int(-1);
  // The list has one entry more than there are levels, so the level count itself is the last valid
  // index; a stored level beyond the end selects the last one.
  level->select(std::clamp(stored + 1, 0, int(data::LEVELS.size())));
  Settings* st = &s;
  level->item_selected.connect(*level, [st](int k) { st->set_dbg("level", SettingValue(k - 1)); });
  col->add_child(options_rows::row("Difficulty Level (Ignores Unlocks)", std::move(level), {}, caption_min));

  col->add_child(options_rows::row("Start Invincible", debug_switch(s, "invincible"), {}, caption_min));
  col->add_child(
      options_rows::row("Starting Memories", debug_number(s, "memories", 0, 99999, 10), {}, caption_min));

  col->add_child(ui::label("Starting Weapons (Empty Uses the Run-Setup Pick)", 19, ui::ACCENT));
  auto* weapons = col->add<GridContainer>(3, "Weapons");
  weapons->add_constant_override("h_separation", 8);
  weapons->add_constant_override("v_separation", 8);
  for (int slot = 0; slot < DEBUG_WEAPON_SLOTS; ++slot) weapons->add_child(weapon_slot(s, slot));

  col->add_child(ui::label("Starting Items (Lesser / Normal / Greater)", 19, ui::ACCENT));
  // Four columns hold a name and its three tier counts, so each item must add exactly four
  // children or the following rows shift.
  auto* items = col->add<GridContainer>(4, "Items");
  items->add_constant_override("h_separation", 10);
  items->add_constant_override("v_separation", 10);
  for (const data::ItemDef& item : data::ITEMS) {
    auto* name = items->add_child(ui::label(std::string(item.name), 17));
    name->set_h_size_flags(SIZE_EXPAND_FILL);
    name->set_v_size_flags(SIZE_SHRINK_CENTER);
    for (int tier = 1; tier <= 3; ++tier) items->add_child(item_count(s, data::item_key(item.id, tier)));
  }

  Profile* profile = context.profile;
  NodeRef<OptionsScreen> self(&screen);
  auto unlock = ui::button(
      "Unlock All Weapons and Levels",
      [profile, self] {
        if (profile) {
          for (const data::WeaponDef& w : data::WEAPONS) profile->unlock_weapon(w.id);
          // Levels count from 0, so the highest is the level count minus one. One save after the
          // loop covers the weapons and the level together.
          profile->data["max_level"] = int(data::LEVELS.size()) - 1;
          profile->save();
        }
        if (OptionsScreen* s = self.get()) s->flash("Everything unlocked.");
      },
      18, {0, 46});
  unlock->set_name("Unlock All");
  unlock->set_h_size_flags(SIZE_SHRINK_BEGIN);
  col->add_child(std::move(unlock));
}

}  // namespace umbra
