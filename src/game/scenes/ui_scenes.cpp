#include "game/scenes/ui_scenes.h"

#include <algorithm>
#include <array>

#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/run/game_screen.h"
#include "game/thoughts/boss.h"
#include "game/ui/hud.h"
#include "game/ui/pause_button.h"
#include "game/ui/pause_menu.h"
#include "game/ui/ui.h"
#include "platform/rng.h"

namespace umbra {

namespace {

constexpr std::array<std::string_view, 14> NAMES = {
    "hud",        "shop",       "shop-portrait", "shop-empty", "end-won",       "end-died",          "end-victory",
    "end-defeat", "pause",      "pause-options", "howto",      "boss-blackout", "boss-unforgettable", "endless"};
constexpr unsigned long long SCENE_SEED = 20260;
constexpr Vec2 BOSS_OFFSET{230.0f, -120.0f};
// The next attack of a boss scene falls due this far in, so a one-second
// picture catches its warning.
constexpr float BOSS_NEXT_ATTACK = 0.4f;

// Plays the run forward to just after wave `survived`, with the shop open.
void open_shop_after(GameScreen& m, int survived, int purse) {
  m.run().set_wave(survived - 1);
  m.run().start_wave();
  m.run().set_purse(purse);
  m.run().end_wave();
}

void stock_shop(GameScreen& m) {
  // One card bought, one locked, and a purse that leaves one out of reach.
  if (m.run().shop().offers.size() < 4) return;
  m.run().set_purse(std::max(m.run().purse(), m.run().shop().offers[0].cost));
  m.run().press_card(0);
  m.run().shop().locks = 2;
  m.run().toggle_lock_pick();
  m.run().press_card(1);
  int top = std::max(m.run().shop().offers[2].cost, m.run().shop().offers[3].cost);
  m.run().set_purse(std::max(0, top - 1));
  m.run().shop().refocus = ShopFocus::on_card(3);
  if (m.hud_ui) m.hud_ui->show_shop();
}

void give_loadout(GameScreen& m) {
  m.run().give_weapon("barbed_lash");
  m.player->apply_item("thick_eyelid:3");
  m.player->apply_item("thick_eyelid:3");
  m.player->apply_item("second_iris");
}

// Plays the run into boss wave `boss_wave` with the boss already in the
// arena up and to the right of the creature, so a picture shows both.
Boss* bring_boss(GameScreen& m, int boss_wave, std::string_view kind) {
  give_loadout(m);
  m.run().set_wave(boss_wave - 1);
  m.run().start_wave();
  m.run().bosses().arrival_timer = -1.0f;
  auto* boss = dynamic_cast<Boss*>(m.spawn_boss(kind));
  if (!boss) return nullptr;
  boss->position = m.player->position + BOSS_OFFSET;
  boss->age = 1.0f;  // fully grown in
  return boss;
}

class UiScene final : public Node {
 public:
  // The scene keeps its own copy of the context, seeded, so the caller's stays as it was.
  // It shares no generator either: the game screen then draws every chance,
  // the thoughts' included, from its own, seeded here, so a scene is the same
  // picture every time whatever the command line says.
  UiScene(std::string_view name, const GameContext& context) : Node("UiScene"), name_(name), context_(context) {
    context_.has_seed = true;
    context_.seed = SCENE_SEED;
    context_.rng = nullptr;
    main_ = add<GameScreen>(context_, GameScreenOptions{.autostart = false});
    main_->force_portrait = name_ == "shop-portrait";
  }

  ~UiScene() override {
    // The game screen holds a reference to context_: it goes first.
    while (child_count() > 0) remove_child(child(child_count() - 1));
  }

  void ready() override {
    GameScreen& m = *main_;
    // The navigation look, so the pictures show where the focus is.
    ui::show_focus(true);
    m.run().totals().kills = 412;
    m.run().totals().memories = 388;
    m.run().totals().time = 754.9f;
    if (name_ == "hud") {
      m.run().set_level(2);
      m.run().set_wave(2);
      m.run().start_wave();
      m.run().set_purse(57);
      m.run().shop().locks = 2;
      m.player->hp = 14.4f;
      m.player->forget_cd = 6.3f;  // the HUD reads the cooldown from the creature
    } else if (name_ == "shop" || name_ == "shop-portrait") {
      give_loadout(m);
      open_shop_after(m, 5, 60);
      stock_shop(m);
    } else if (name_ == "shop-empty") {
      open_shop_after(m, 5, 1);
      m.run().shop().offers.clear();
      if (m.hud_ui) m.hud_ui->show_shop();
    } else if (name_ == "end-won" || name_ == "end-victory") {
      m.run().set_level(1);
      m.run().shop().unlocks = {"barbed_lash"};
      m.run().set_wave(19);
      m.run().start_wave();
      m.run().end_wave();
      if (m.hud_ui) {
        m.hud_ui->show_end(true, true);
        // A real win comes at the end of the boss fight, long after the
        // final wave's opening banner has faded.
        m.hud_ui->dismiss_banner();
      }
    } else if (name_ == "end-died" || name_ == "end-defeat") {
      m.run().set_wave(6);
      m.run().start_wave();
      m.player->take_damage(1000.0f, "scene");
    } else if (name_ == "pause" || name_ == "pause-options") {
      give_loadout(m);
      m.run().set_wave(3);
      m.run().start_wave();
      m.run().open_pause();
      if (name_ == "pause-options")
        if (PauseMenu* menu = m.hud_ui ? m.hud_ui->pause_menu.get() : nullptr) menu->open_options();
    } else if (name_ == "boss-blackout") {
      // Moths out and the dark closing in, with the swoop's warning to come.
      if (Boss* b = bring_boss(m, 10, "the_blackout")) {
        b->start_attack("moths");
        b->start_attack("darkness");
        b->attack_index = 2;
        b->attack_timer = BOSS_NEXT_ATTACK;
      }
    } else if (name_ == "boss-unforgettable") {
      // Two rings of shards on their way, a summon to follow.
      if (Boss* b = bring_boss(m, 20, "the_unforgettable")) {
        b->start_attack("shards");
        b->attack_index = 2;
      }
    } else if (name_ == "endless") {
      // Wave 35 of an endless run: The Blackout back for the second time and
      // the arena at its full crowd, memories strewn between them.
      m.run().set_level(1);
      m.run().set_endless(true);
      m.run().give_weapon("gaze_bolt");
      m.run().give_weapon("tunnel_vision");
      m.run().give_weapon("dream_needle");
      bring_boss(m, 35, "the_blackout");
      Rng place(SCENE_SEED);
      while (m.thought_count() < m.run().crowd_cap()) {
        Vec2 at{place.randf_range(40, GameScreen::ARENA.size.x - 40), place.randf_range(40, GameScreen::ARENA.size.y - 40)};
        // A clearing around the creature, as a living crowd leaves one.
        if (at.distance_to(m.player->position) < 150.0f) continue;
        m.spawn_enemy(m.run().spawner().pick_kind(), at, place.randf() < data::elite_chance(m.run().wave(), m.run().mods()));
      }
      for (int k = 0; k < 300; ++k)
        m.drop_memories({place.randf_range(40, GameScreen::ARENA.size.x - 40), place.randf_range(40, GameScreen::ARENA.size.y - 40)}, 3);
      m.run().set_purse(1840);
      m.player->debug_invincible = true;  // a picture of the fight, not of its end
    } else if (name_ == "howto") {
      m.run().start_wave();
      m.run().show_how_to();
    }
    // A real run shows its pause button in waves and shops; driven screens hide it.
    if (m.hud_ui && (m.run().state() == RunState::WAVE || m.run().state() == RunState::SHOP)) m.hud_ui->pause_btn->show();
  }

 private:
  std::string_view name_;
  GameContext context_;
  GameScreen* main_ = nullptr;
};

}  // namespace

std::unique_ptr<Node> make_ui_scene(std::string_view name, GameContext& context) {
  for (std::string_view n : NAMES)
    if (n == name) return std::make_unique<UiScene>(n, context);
  return nullptr;
}

std::span<const std::string_view> ui_scene_names() { return NAMES; }

}  // namespace umbra
