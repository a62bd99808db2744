/*
 * Exercises the player creature: damage and drains, items, weapons, movement, gaze and tentacle
 * geometry. Tests that need passing time or death reports build a Rig, which puts a Player in a
 * scene tree with a recording host, then step the tree in small fixed slices. Tests of plain
 * calculations use a bare Player and set its fields directly. Results are read back from the
 * creature's fields and from the host's lists. Order matters inside a test, because a landed hit
 * leaves a spell of invulnerability that the next hit may run into.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/creature/player.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "platform/input_map.h"
#include "platform/node.h"

using namespace umbra;

namespace {

struct Hurt {
  float dmg;
  std::string source;
  bool feedback;
};

struct Text {
  Vec2 pos;
  std::string text;
  Color color;
  int size;
};

// Records what the creature reports to its screen.
class RecordingHost : public PlayerHost {
 public:
  // The source arrives as a view, so it is copied into a string that stays valid after the call
  // returns.
  void on_player_hurt(float dmg, std::string_view source, bool feedback) override {
    hurts.push_back({dmg, std::string(source), feedback});
  }
  void spawn_text(Vec2 pos, std::string_view text, Color color, int size) override {
    texts.push_back({pos, std::string(text), color, size});
  }
  // The pitch is dropped on purpose: the sound tests compare ids and their order.
  void play_sfx(std::string_view id, float pitch) override { sounds.emplace_back(id); }
  std::vector<Hurt> hurts;
  std::vector<Text> texts;
  std::vector<std::string> sounds;
};

// A creature in play, in a tree, reporting to a recording host.
struct Rig {
  // The tree owns the creature, and p is a borrowed pointer that is good as long as the tree
  // lives.
  SceneTree tree;
  RecordingHost host;
  Player* p = nullptr;
  int deaths = 0;
  // The death handler captures this, and p->host points at a member, so a Rig has to stay where it
  // was built. A copy would leave its creature reporting to the first Rig's host and counter.
  Rig() {
    p = tree.root()->add<Player>();
    p->host = &host;
    p->headless = true;
    // Other tests count on this spot: the damage number is expected at y = 544, 56 above 600, and
    // the arena test needs 900 units of travel to reach the left wall.
    p->position = {900, 600};
    p->active = true;
    p->died.connect([this] { ++deaths; });
  }
  void run(float seconds, float step = 1.0f / 60.0f) {
    // Time advances in whole steps, so run(0.3f) at the default rate makes about 18 calls. The
    // small margin absorbs slight rounding in t near the end, but the length is still approximate,
    // so tests keep well clear of time limits.
    for (float t = 0; t < seconds - 1e-6f; t += step) tree.process(step);
  }
};

// Positive armor scales a hit by 1 - armor / (armor + 15): 15 gives 1/2, 2 gives 1 - 2/17, and 45
// gives 1 - 45/60, so 100 becomes 25. Negative armor adds 5 % a point, so -2 turns 10 into 11. The
// floor of 1 applies after the reduction: 1.5 at 15 armor is 0.75, raised to 1.
TEST(PlayerDamage, ArmorReductionAndFloorOfOne) {
  struct Case {
    float armor, amount, taken;
  };
  const Case cases[] = {
      {0.0f, 0.4f, 1.0f},    // never less than 1
      {15.0f, 10.0f, 5.0f},  // half
      {-2.0f, 10.0f, 11.0f}, // negative armor hurts more, 5 % a point
      {2.0f, 100.0f, 100.0f * (1.0f - 2.0f / 17.0f)},
      {45.0f, 100.0f, 25.0f},
      {15.0f, 1.5f, 1.0f},  // reduced below 1, floored
  };
  for (const Case& c : cases) {
    // A fresh Rig per case keeps one hit's invulnerability from swallowing the next.
    Rig r;
    // Health is raised from its default of 20 so that the hits of 100 don't kill, which would
    // clamp health at 0 and hide the amount taken.
    r.p->stats.max_hp = 200.0f;
    r.p->hp = 200.0f;
    r.p->stats.armor = c.armor;
    r.p->take_damage(c.amount, "stray_thought");
    EXPECT_NEAR(200.0f - r.p->hp, c.taken, 1e-4f) << "armor " << c.armor << " amount " << c.amount;
    // ASSERT rather than EXPECT, because the lines below index the first entry and must not run on
    // an empty list.
    ASSERT_EQ(r.host.hurts.size(), 1u);
    EXPECT_NEAR(r.host.hurts[0].dmg, c.taken, 1e-4f);
    EXPECT_EQ(r.host.hurts[0].source, "stray_thought");
    EXPECT_TRUE(r.host.hurts[0].feedback);
  }
}

// Armor of -2 turns 10 into 11, shown with a minus sign. The landed hit also sets hurt_flash to
// its full 1, before any frame has passed.
TEST(PlayerDamage, HitShowsRoundedNumberAboveTheCreature) {
  Rig r;
  r.p->stats.armor = -2.0f;
  r.p->take_damage(10.0f, "x");
  ASSERT_EQ(r.host.texts.size(), 1u);
  EXPECT_EQ(r.host.texts[0].text, "-11");
  EXPECT_EQ(r.host.texts[0].size, 30);
  EXPECT_EQ(r.host.texts[0].pos, (Vec2{900, 544}));
  EXPECT_EQ(r.host.texts[0].color, (Color{1.0f, 0.25f, 0.3f}));
  EXPECT_FLOAT_EQ(r.p->hurt_flash, 1.0f);
}

// The hits fall at 0, 0.3 and 0.7 s, on both sides of the 0.6 s limit. The last one also proves
// that an ignored hit doesn't restart the window: had the hit at 0.3 s done so, invulnerability
// would last until 0.9 s and health would stay at 17.
TEST(PlayerDamage, InvulnerabilityLastsSixTenths) {
  Rig r;
  r.p->take_damage(3.0f, "a");  // t = 0
  EXPECT_FLOAT_EQ(r.p->hp, 17.0f);
  r.run(0.3f);
  r.p->take_damage(3.0f, "a");  // t = 0.3: still invulnerable
  EXPECT_FLOAT_EQ(r.p->hp, 17.0f);
  r.run(0.4f);
  r.p->take_damage(3.0f, "a");  // t = 0.7: lands again
  EXPECT_FLOAT_EQ(r.p->hp, 14.0f);
  EXPECT_EQ(r.host.hurts.size(), 2u);  // ignored hits are not reported
}

// Both ways of losing health are tried against both conditions. The creature is made active again
// before debug_invincible is set, so the second pair is refused by that flag alone.
TEST(PlayerDamage, IgnoredWhileInactiveOrInvincible) {
  Rig r;
  r.p->active = false;
  r.p->take_damage(5.0f);
  r.p->drain(5.0f);
  r.p->active = true;
  r.p->debug_invincible = true;
  r.p->take_damage(5.0f);
  r.p->drain(5.0f);
  EXPECT_FLOAT_EQ(r.p->hp, 20.0f);
  EXPECT_TRUE(r.host.hurts.empty());
}

// A hit of 50 against 20 health leaves 0, not -30. The later drain matters as well as the later
// hit: drains ignore invulnerability, so it is the inactive state that keeps the death signal from
// firing again.
TEST(PlayerDamage, DeathEmitsOnceAndDeactivates) {
  Rig r;
  r.p->take_damage(50.0f, "nightmare");
  EXPECT_EQ(r.deaths, 1);
  EXPECT_FLOAT_EQ(r.p->hp, 0.0f);
  EXPECT_FALSE(r.p->active);
  r.run(1.0f);
  r.p->take_damage(50.0f);
  r.p->drain(5.0f);
  EXPECT_EQ(r.deaths, 1);
}

// Health goes 20, 17, 16, then 0. The drain of 1 adds no sound, while the fatal drain of 100 adds
// the death sound without a second hurt sound.
TEST(PlayerSounds, HurtDeathAndSilentDrains) {
  Rig r;
  r.p->take_damage(3.0f);
  EXPECT_EQ(r.host.sounds, std::vector<std::string>{"player_hurt"});
  r.p->drain(1.0f);
  EXPECT_EQ(r.host.sounds.size(), 1u);
  r.p->drain(100.0f);
  EXPECT_EQ(r.host.sounds, (std::vector<std::string>{"player_hurt", "player_death"}));

  Rig s;
  s.p->sim_immortal = true;
  s.p->take_damage(100.0f);
  EXPECT_TRUE(s.host.sounds.empty());  // a counted death is silent
}

// Armor of 15 halves the hit of 10, leaving 15 health. The drain of 0.25 is then taken whole,
// giving 14.75: armor would have halved it, the floor would have raised it to 1, and
// invulnerability would have refused it.
TEST(PlayerDrain, IgnoresInvulnerabilityArmorAndFloor) {
  Rig r;
  r.p->stats.armor = 15.0f;
  r.p->take_damage(10.0f, "hit");  // 5 taken, invulnerable now
  r.p->drain(0.25f, "guilt");
  EXPECT_FLOAT_EQ(r.p->hp, 14.75f);
  ASSERT_EQ(r.host.hurts.size(), 2u);
  EXPECT_EQ(r.host.hurts[1].source, "guilt");
  EXPECT_FALSE(r.host.hurts[1].feedback);
  EXPECT_EQ(r.host.texts.size(), 1u);  // no number for a drain
  // Zero and negative amounts are dropped before anything is reported. A drain of -3 must not work
  // as healing.
  r.p->drain(0.0f);
  r.p->drain(-3.0f);
  EXPECT_FLOAT_EQ(r.p->hp, 14.75f);
  EXPECT_EQ(r.host.hurts.size(), 2u);
}

// Pins the boundary: reaching exactly 0 is already death, with no need to go below it.
TEST(PlayerDrain, ExactlyZeroDies) {
  Rig r;
  r.p->hp = 2.0f;
  r.p->drain(2.0f, "guilt");
  EXPECT_EQ(r.deaths, 1);
  EXPECT_FALSE(r.p->active);
}

// A would-be death adds to the tallies and refills health, with no signal and no loss of the
// active state. The second of running between the two hits lets invulnerability lapse; without it
// the second hit would be ignored and the total would be 2. The drain needs no wait.
TEST(PlayerSim, ImmortalCountsDeathsAndRefills) {
  Rig r;
  r.p->sim_immortal = true;
  r.p->take_damage(100.0f, "nightmare");
  r.run(1.0f);
  r.p->take_damage(100.0f, "nightmare");
  r.p->hp = 1.0f;
  r.p->drain(3.0f, "guilt");
  EXPECT_EQ(r.deaths, 0);
  EXPECT_TRUE(r.p->active);
  EXPECT_FLOAT_EQ(r.p->hp, 20.0f);
  EXPECT_EQ(r.p->sim_deaths, 3);
  EXPECT_EQ(r.p->sim_deaths_by("nightmare"), 2);
  EXPECT_EQ(r.p->sim_deaths_by("guilt"), 1);
}

// A change in maximum health moves current health by the same amount, but not below 1: 2 - 3 would
// be -1 and is raised to 1. In the second rig the gain is 7, so 20 becomes 27 and 10 becomes 17.
TEST(PlayerItems, HealthItemsHealAndNeverKill) {
  Rig r;
  r.p->hp = 2.0f;
  r.p->apply_item("glass_eye");  // -3 max health
  EXPECT_FLOAT_EQ(r.p->stats.max_hp, 17.0f);
  EXPECT_FLOAT_EQ(r.p->hp, 1.0f);
  EXPECT_NEAR(r.p->stats.damage_mult, 1.25f, 1e-5f);

  Rig s;
  s.p->hp = 10.0f;
  s.p->apply_item("ink_sac:3");
  EXPECT_FLOAT_EQ(s.p->stats.max_hp, 27.0f);
  EXPECT_FLOAT_EQ(s.p->hp, 17.0f);
  ASSERT_EQ(s.p->items.size(), 1u);
  EXPECT_EQ(s.p->items[0], "ink_sac:3");

  // An unknown id leaves maximum health alone yet is still added to the item list.
  Rig t;
  t.p->apply_item("not_an_item");
  EXPECT_FLOAT_EQ(t.p->stats.max_hp, 20.0f);
  EXPECT_EQ(t.p->items.size(), 1u);
}

// The floor is applied by max_hp(), so heal_full() fills to 1 and not to the raw stat of -5.
TEST(PlayerItems, MaxHpFloorOfOne) {
  Player p;
  p.stats.max_hp = -5.0f;
  EXPECT_FLOAT_EQ(p.max_hp(), 1.0f);
  p.heal_full();
  EXPECT_FLOAT_EQ(p.hp, 1.0f);
}

TEST(PlayerWeapons, EstimatedDps) {
  Player p;
  ASSERT_TRUE(p.add_weapon("gaze_bolt"));
  EXPECT_NEAR(p.estimated_dps(), 8.0f / 0.85f, 1e-3f);

  Player q;
  q.add_weapon("tunnel_vision");
  q.add_weapon("rabbit_hole");
  EXPECT_NEAR(q.estimated_dps(), 9.6f + 6.0f / 3.5f, 1e-3f);
  q.stats.damage_mult = 1.5f;
  q.stats.attack_speed_mult = 1.2f;
  EXPECT_NEAR(q.estimated_dps(), (9.6f + 6.0f / 3.5f) * 1.8f, 1e-3f);
}

// Weapons take tentacles in a fixed order that leaves out 0 and 4, and each starts with 0.3 on its
// cooldown. A seventh weapon is refused and the list stays at six, so callers have to check the
// result.
TEST(PlayerWeapons, SixTentaclesInOrder) {
  Player p;
  const int expected[] = {7, 5, 1, 3, 6, 2};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(p.add_weapon("gaze_bolt"));
    EXPECT_EQ(p.weapons[i].tentacle, expected[i]);
    EXPECT_FLOAT_EQ(p.weapons[i].cd, 0.3f);
  }
  EXPECT_FALSE(p.add_weapon("gaze_bolt"));
  EXPECT_EQ(p.weapons.size(), 6u);
  Player q;
  EXPECT_FALSE(q.add_weapon("no_such_weapon"));
  EXPECT_TRUE(q.weapons.empty());
}

// Regeneration is 2.0 * 0.6 = 1.2 health a second, so one second takes 10 to 11.2. Another 20
// seconds would add 24 more, but health stops at the maximum of 20. An inactive creature doesn't
// regenerate.
TEST(PlayerRegen, ScaledByLevelAndCapped) {
  Rig r;
  r.p->stats.hp_regen = 2.0f;
  r.p->regen_mult = 0.6f;
  r.p->hp = 10.0f;
  r.run(1.0f);
  EXPECT_NEAR(r.p->hp, 11.2f, 0.05f);
  r.run(20.0f);
  EXPECT_FLOAT_EQ(r.p->hp, 20.0f);
  r.p->active = false;
  r.p->hp = 10.0f;
  r.run(1.0f);
  EXPECT_FLOAT_EQ(r.p->hp, 10.0f);
}

// The phase is floor(time * 20), so it flips every 0.05 s. Dimming needs both an even phase and
// time left in iframes, which is why the last case repeats the even phase with iframes at 0.
TEST(PlayerBlink, DimsOnEvenTwentiethsWhileInvulnerable) {
  Player p;
  p.iframes = 0.5f;
  p.time = 0.01f;  // floor(0.2) = 0, even
  EXPECT_FLOAT_EQ(p.blink_opacity(), 0.45f);
  p.time = 0.06f;  // floor(1.2) = 1, odd
  EXPECT_FLOAT_EQ(p.blink_opacity(), 1.0f);
  p.iframes = 0.0f;
  p.time = 0.01f;
  EXPECT_FLOAT_EQ(p.blink_opacity(), 1.0f);
}

// The blink follows "reduce_flashing" as it changes, mid-wave included.
TEST(PlayerBlink, ReducedFlashingDimsLessFromTheMomentItIsSet) {
  // Declared before the tree so that it is destroyed after it: the creature keeps a pointer to
  // these settings.
  Settings settings{SettingsDesc{.carry_over = false}};
  SceneTree tree;
  // Built by hand so that settings is in place before the creature enters the tree, which
  // add<Player>() would not allow.
  auto made = std::make_unique<Player>();
  made->settings = &settings;
  Player* p = tree.root()->add_child(std::move(made));
  p->iframes = 0.5f;
  p->time = 0.01f;
  EXPECT_FLOAT_EQ(p->blink_opacity(), 0.45f);
  // No frame runs between these checks, so the opacity has to follow the setting at the moment it
  // is asked for. The clock stays at 0.01, an even phase, so the change from 0.45 to 0.75 comes
  // from the setting alone.
  settings.set_value(settings::REDUCE_FLASHING, true);
  EXPECT_FLOAT_EQ(p->blink_opacity(), 0.75f);
  settings.set_value(settings::REDUCE_FLASHING, false);
  EXPECT_FLOAT_EQ(p->blink_opacity(), 0.45f);
}

// --- movement ------------------------------------------------------------------

TEST(PlayerMovement, CombinedInputIsNeverLongerThanOne) {
  // The cap applies to the sum of the three inputs. {1, 1} has length 1.41 and is cut to 1, and 1
  // + 0.5 + 0.5 below is cut from 2 to 1, while a short sum such as 0.51 is left as it is.
  EXPECT_NEAR(Player::combine_movement({1, 1}, {}, {}).length(), 1.0f, 1e-6f);
  // The stick's dead zone: 0.19 ignored, 0.21 added unchanged.
  EXPECT_EQ(Player::combine_movement({}, {0.19f, 0}, {}), (Vec2{0, 0}));
  EXPECT_NEAR(Player::combine_movement({}, {0.21f, 0}, {}).x, 0.21f, 1e-6f);
  EXPECT_NEAR(Player::combine_movement({}, {0.21f, 0}, {0.3f, 0}).x, 0.51f, 1e-6f);
  EXPECT_NEAR(Player::combine_movement({1, 0}, {0.5f, 0}, {0.5f, 0}).x, 1.0f, 1e-6f);
}

// Top speed is 280 times the length of the input, the speed multiplier and, in fog, 0.6. The fog
// case gives 280 * 1.16 * 0.6, about 194.9, and a touch of half length gives 140.
TEST(PlayerMovement, TopSpeedDiagonalAndFog) {
  struct Case {
    Vec2 touch;
    float speed_mult;
    bool fog;
    float top;
  };
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {{d, d}, 1.0f, false, 280.0f},
      {{1, 0}, 1.0f, false, 280.0f},
      {{0, -1}, 1.16f, true, 280.0f * 1.16f * 0.6f},
      {{0.5f, 0}, 1.0f, false, 140.0f},
  };
  for (const Case& c : cases) {
    Rig r;
    r.p->stats.speed_mult = c.speed_mult;
    r.p->touch_vector = c.touch;
    for (int i = 0; i < 60; ++i) {
      // Fog time runs down, so it is renewed before each step to keep the slowdown on for the
      // whole second.
      if (c.fog) r.p->fog_time = 0.15f;
      r.tree.process(1.0f / 60.0f);
    }
    EXPECT_NEAR(r.p->velocity.length(), c.top, 0.1f);
  }
}

TEST(PlayerMovement, KeyboardDiagonalMovesAt280) {
  InputMap actions;
  const char* names[] = {"move_up", "move_down", "move_left", "move_right"};
  for (int i = 0; i < 4; ++i) {
    actions.add_action(names[i]);
    // The codes are simply four in a row, W, X, Y and Z, bound to up, down, left and right in that
    // order; they are not the usual movement keys.
    actions.add_event(names[i], ActionEvent::key('W' + i));
  }
  // Feeds a press and no release, so the key stays held for the rest of the test.
  auto press = [&](int code) {
    InputEvent e;
    e.type = InputType::Key;
    e.pressed = true;
    e.key = code;
    actions.feed(e);
  };
  press('W' + 1);  // down
  press('W' + 3);  // right
  Rig r;
  r.p->actions = &actions;
  r.run(1.0f);
  EXPECT_NEAR(r.p->velocity.length(), 280.0f, 0.1f);
  EXPECT_NEAR(r.p->velocity.x, r.p->velocity.y, 1e-3f);
  // Keys and the on-screen stick together are still capped at full speed.
  r.p->touch_vector = {1, 0};
  // The diagonal (0.71, 0.71) plus (1, 0) has a length of about 1.85, which would be 517 units a
  // second without the cap.
  r.run(1.0f);
  EXPECT_NEAR(r.p->velocity.length(), 280.0f, 0.1f);
}

// Five seconds is ample: at 280 a second, the left wall is a little over 3 s away and the bottom
// about 2 s. The centre stops 26 short of each edge, so the body stays inside.
TEST(PlayerMovement, ClampedToArenaByBodyRadius) {
  Rig r;
  r.p->touch_vector = {-1, 0};
  r.run(5.0f);
  EXPECT_FLOAT_EQ(r.p->position.x, 26.0f);
  r.p->touch_vector = {0, 1};
  r.run(5.0f);
  EXPECT_FLOAT_EQ(r.p->position.y, 1200.0f - 26.0f);
}

TEST(PlayerMovement, InactiveStandsStill) {
  Rig r;
  r.p->active = false;
  r.p->touch_vector = {1, 0};
  r.run(1.0f);
  EXPECT_EQ(r.p->position, (Vec2{900, 600}));
}

TEST(PlayerMovement, FacingPutsTopTowardTravel) {
  Rig r;
  r.p->touch_vector = {1, 0};
  r.run(1.0f);
  // Travel to the right: the body's top (negative y) turned to +x.
  EXPECT_NEAR(wrap_angle(r.p->facing - PI / 2), 0.0f, 1e-3f);
  // With no input, the lean has to ease back to upright; the two seconds give it time to settle.
  r.p->touch_vector = {};
  r.run(2.0f);
  EXPECT_NEAR(r.p->lean, 0.0f, 1e-3f);
}

// The two distances lie just inside and just outside the 600 limit. The creature is inactive, so
// it doesn't walk, and the near case also shows that the gaze still works in that state.
TEST(PlayerLook, NearestThoughtWithinRangeDrawsTheGaze) {
  for (float dist : {599.0f, 601.0f}) {
    Rig r;
    r.p->active = false;
    auto* e = r.tree.root()->add<Enemy>();
    e->add_to_group("enemies");
    e->position = r.p->position + Vec2{dist, 0};
    r.run(2.0f);
    if (dist < 600.0f) {
      EXPECT_NEAR(r.p->look_dir.x, 1.0f, 1e-3f);
      EXPECT_NEAR(r.p->look_dir.y, 0.0f, 1e-3f);
    } else {
      // Idle drift stays within half a unit.
      EXPECT_LT(r.p->look_dir.length(), 0.6f);
    }
  }
}

// The checks at 0.3 s and 0.8 s bracket the hold: first the gaze is still up, along the shot, then
// it has turned to the direction of travel.
TEST(PlayerLook, FiringDirectionHoldsWhileMoving) {
  Rig r;
  r.p->touch_vector = {1, 0};
  r.p->fire_look_dir = {0, -1};
  r.p->fire_look_time = Player::FIRE_LOOK_HOLD;
  r.run(0.3f);
  EXPECT_LT(r.p->look_dir.y, -0.9f);
  r.run(0.5f);
  EXPECT_GT(r.p->look_dir.x, 0.9f);
}

// --- tentacles -----------------------------------------------------------------

TEST(PlayerTentacles, BendLimitUnlessReaching) {
  Rig r;
  r.p->active = false;
  int i = 2;
  float base = Player::tentacle_base_angle(i);
  // The target is half a turn away, far past the limit, so the tentacle settles 0.45 from its base
  // angle. Half a turn can be approached from either side, so the check takes the absolute value.
  r.p->tentacle_target[i] = base + PI;
  r.run(3.0f);
  EXPECT_NEAR(std::fabs(angle_difference(base, r.p->tentacle_angle[i])), 0.45f, 1e-3f);
  // A reach lifts the bend limit, so an offset of 2.0 is met in full, along with the longer
  // extension.
  r.p->reach_toward(i, base + 2.0f, 1.5f);
  r.run(3.0f);
  EXPECT_NEAR(angle_difference(base, r.p->tentacle_angle[i]), 2.0f, 1e-3f);
  EXPECT_NEAR(r.p->tentacle_extend[i], 1.5f, 1e-3f);
  // After release the offset settles at 0, not at 0.45, so the earlier target half a turn away is
  // not taken up again.
  r.p->release_reach(i);
  r.run(3.0f);
  EXPECT_NEAR(angle_difference(base, r.p->tentacle_angle[i]), 0.0f, 1e-3f);
  EXPECT_NEAR(r.p->tentacle_extend[i], 1.0f, 1e-3f);
  EXPECT_FALSE(r.p->tentacle_free[i]);
}

// The scale follows the range multiplier at a reduced rate, 1.5 giving 1.3, and is held between
// 0.7 and 2. At 1.3 an ordinary tentacle is 46 * 1.3 = 59.8 long, and tentacle 4 is 1.3 times
// that, about 77.7. The long run lets the scale settle.
TEST(PlayerTentacles, LengthScaleSettlesWithinBounds) {
  struct Case {
    float range_mult, scale;
  };
  for (Case c : {Case{3.0f, 2.0f}, Case{0.3f, 0.7f}, Case{1.5f, 1.3f}}) {
    Rig r;
    r.p->stats.range_mult = c.range_mult;
    r.run(6.0f);
    EXPECT_NEAR(r.p->length_scale, c.scale, 1e-3f);
    EXPECT_NEAR(r.p->tentacle_length(1), 46.0f * c.scale, 1e-2f);
    EXPECT_NEAR(r.p->tentacle_length(4), 46.0f * c.scale * 1.3f, 1e-2f);
  }
}

// Rebuilds the tip by hand: go out from the centre along the base angle, shift sideways by the
// sway, then add the bob. Each tentacle's sway is 1.3 out of step with the one before it.
TEST(PlayerTentacles, TipGeometryInBodyAndWorld) {
  Player p;
  p.position = {100, 200};
  p.time = 0.5f;
  p.facing = PI / 2;  // body's top toward +x
  for (int i : {0, 3, 6}) {
    float len = p.tentacle_length(i);
    float a = Player::tentacle_base_angle(i);
    Vec2 u = Vec2::from_angle(a);
    // The side matters: for a tentacle along +x this points to -y. The opposite perpendicular
    // would flip the sway.
    Vec2 perp{u.y, -u.x};
    float sway = std::sin(3.2f * 0.5f - 4.0f + 1.3f * i) * 8.0f;
    Vec2 bob{0, 4.0f * std::sin(2.2f * 0.5f)};
    Vec2 tip = bob + u * (19.5f + len) + perp * sway;
    Vec2 got = p.tentacle_tip(i);
    EXPECT_NEAR(got.x, tip.x, 1e-3f);
    EXPECT_NEAR(got.y, tip.y, 1e-3f);
    Vec2 world = p.tentacle_tip_world(i);
    // The bob is part of the tip in body space, so it turns with the facing before the position is
    // added.
    Vec2 expected_world = Vec2{100, 200} + tip.rotated(PI / 2);
    EXPECT_NEAR(world.x, expected_world.x, 1e-3f);
    EXPECT_NEAR(world.y, expected_world.y, 1e-3f);
  }
  // The root sits 19.5 from the centre, before bob and sway.
  std::array<Vec2, Player::TENTACLE_POINTS> line;
  // At time 0 the bob is zero, so the root lies at exactly 19.5 along tentacle 0, which points to
  // +x.
  p.time = 0.0f;
  p.tentacle_polyline(0, line);
  EXPECT_NEAR(line[0].x, 19.5f, 1e-4f);
  EXPECT_NEAR(line[0].y, 0.0f, 1e-4f);
  EXPECT_NEAR(line[9].x, p.tentacle_tip(0).x, 1e-4f);
  EXPECT_NEAR(line[9].y, p.tentacle_tip(0).y, 1e-4f);
}

// Both creatures stand at time 0, so bob and sway cancel out in the difference and leave the drag
// alone.
TEST(PlayerTentacles, TrailDragsTipsBack) {
  Player p;
  p._trail = {0, -280};  // moving toward the body's top at full speed
  Vec2 still = Player().tentacle_tip(0);
  Vec2 dragged = p.tentacle_tip(0);
  // Dragged 9 units against the motion at the tip (t = 1).
  EXPECT_NEAR(dragged.y - still.y, 9.0f, 1e-3f);
  EXPECT_NEAR(dragged.x, still.x, 1e-3f);
}

// The size eases toward its target, so the check waits 5 s. The hit radius follows at 22 per unit
// of scale, making 44 at double size.
TEST(PlayerSize, ScaleEasesAndSetsHitRadius) {
  Rig r;
  r.p->set_size_scale(2.0f);
  r.run(5.0f);
  EXPECT_NEAR(r.p->size_scale, 2.0f, 1e-3f);
  EXPECT_NEAR(r.p->hit_radius, 44.0f, 1e-2f);
}

}  // namespace
