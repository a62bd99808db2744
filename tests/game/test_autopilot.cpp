/*
 * Puts the autopilot into set-ups it has to survive and gives it sights it has to decide on. The
 * dodge tests build an Arena with one threat, play it with StandStill to show that the threat
 * works, then play the same set-up with an Autopilot and expect it to get away. The ability, move
 * and shop tests run no world: they fill a Sight or ShopSight by hand, pass it to fight or shop,
 * and check the controls or the press that comes back.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "game/creature/player.h"
#include "game/run/game_screen.h"
#include "game/sim/autopilot.h"
#include "game/sim/observe.h"
#include "game/sim/sim_driver.h"
#include "game/thoughts/boss.h"
#include "run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// A player who never touches the controls: shows what a set-up does to someone standing still.
class StandStill final : public SimPlayer {
 public:
  bool wants_look(float) override { return true; }
  Controls fight(const Sight&) override { return {}; }
  ShopAction shop(const ShopSight&) override { return {}; }
};

// A wave with nothing spawning by itself: only the thoughts a case puts there.
struct Arena : RunFixture {
  Arena() : RunFixture(21) {
    m->use_joystick = false;
    m->run().start_wave();
    // Written after start_wave, so nothing the start sets up can replace it. With 1e9 seconds to
    // go, the spawner's next turn does not come within a case.
    m->run().spawner().timer = 1e9f;
    m->run().set_time_left(1e6f);  // the case lasts as long as it needs
  }
  double hurt_by(std::string_view source) const { return m->run().wave_stats().hurt_by.get(source); }
};

// A Hindsight that aims at once and can't be shot down.
Enemy* sniper_at(Arena& a, Vec2 pos) {
  Enemy* e = a.m->spawn_enemy("hindsight", pos);
  // Health and its maximum go up together, so hp does not end up above max_hp.
  e->hp = e->max_hp = 1e9f;
  e->cooldown = 0.0f;
  return e;
}

}  // namespace

TEST(AutopilotDodges, StepsOffASnipersLockedLine) {
  // Snipers to the right and below, at their aiming distance; a player standing still is hit by each beam.
  for (Vec2 offset : {Vec2{340, 0}, Vec2{0, 300}, Vec2{-250, -220}}) {
    SCOPED_TRACE(offset.x + offset.y);
    Arena still;
    sniper_at(still, still.m->player->position + offset);
    StandStill nobody;
    // The control run: 10 s at 1/60 s a step is about 600 frames. Without it, a sniper that never
    // fired would make the pilot's zero damage below look like a dodge.
    play_wave_frames(still.tree, *still.m, nobody, int(10.0f / FRAME), FRAME);
    EXPECT_GT(still.hurt_by("hindsight (beam)"), 0.0) << "the set-up threatens";

    Arena a;
    sniper_at(a, a.m->player->position + offset);
    Autopilot pilot;
    play_wave_frames(a.tree, *a.m, pilot, int(10.0f / FRAME), FRAME);
    EXPECT_EQ(a.hurt_by("hindsight (beam)"), 0.0);
    // No damage would also fit a run that had stopped early, so the wave must still be going at
    // the end.
    EXPECT_EQ(a.m->run().state(), RunState::WAVE);
  }
}

TEST(AutopilotDodges, LeavesTheSwoopLaneBeforeTheBlackoutCrossesIt) {
  // Static, so the array stays alive whatever attack_order keeps of it.
  static constexpr std::array<std::string_view, 1> SWOOPS{"swoop"};
  for (Vec2 offset : {Vec2{380, 0}, Vec2{0, -240}, Vec2{-300, 200}}) {
    SCOPED_TRACE(offset.x + offset.y);
    auto setup = [&](Arena& a) {
      auto* b = static_cast<Boss*>(a.m->spawn_boss("the_blackout"));
      b->hp = b->max_hp = 1e9f;
      b->attack_order = SWOOPS;
      b->position = a.m->player->position + offset;
      return b;
    };
    Arena still;
    setup(still);
    StandStill nobody;
    play_wave_frames(still.tree, *still.m, nobody, int(4.5f / FRAME), FRAME);
    EXPECT_GT(still.hurt_by("the_blackout"), 0.0) << "the swoop hits whoever stays";

    Arena a;
    // A checked reference: if the boss were freed in the middle of the case, the assertion in the
    // loop would stop the test before a stale pointer is read.
    NodeRef<Boss> b = setup(a);
    Autopilot pilot;
    int swoops = 0;
    bool was_charging = false;
    // Played one frame at a time so that each swoop is counted where its charge begins. Phases of
    // charge, charge, other, charge add 1, 0, 0, 1 and make two swoops, however many frames a
    // charge lasts.
    for (int i = 0; i < int(12.0f / FRAME); ++i) {
      play_wave_frames(a.tree, *a.m, pilot, 1, FRAME);
      ASSERT_TRUE(b) << "the boss stays for the whole case";
      bool charging = b->phase == Phase::Charge;
      if (charging && !was_charging) ++swoops;
      was_charging = charging;
    }
    EXPECT_GE(swoops, 2);
    EXPECT_EQ(a.hurt_by("the_blackout"), 0.0);
  }
}

namespace {

// A quiet arena seen from its centre, full health, abilities ready.
Sight quiet_sight() {
  Sight s;
  s.pos = {900, 600};
  s.hp = s.max_hp = 30.0f;
  s.wave = 12;
  s.wave_time_left = 30.0f;
  s.arena = GameScreen::ARENA;
  // The view is centred on pos, so pos has to be set before this line.
  s.view = Rect2{s.pos - sim_view_size() * 0.5f, sim_view_size()};
  return s;
}

SeenThought thought(std::string_view kind, Vec2 pos, float radius = 15.0f, float speed = 120.0f) {
  SeenThought t;
  t.kind = kind;
  t.pos = pos;
  t.radius = radius;
  t.speed = speed;
  return t;
}

}  // namespace

TEST(AutopilotAbilities, ForgetsWhenALeechClingsOrTheCrowdClosesIn) {
  Autopilot pilot;
  Sight calm = quiet_sight();
  calm.thoughts.push_back(thought("stray_thought", calm.pos + Vec2{200, 0}));
  Controls c = pilot.fight(calm);
  EXPECT_FALSE(c.forget) << "one thought far off is no tight spot";
  EXPECT_FALSE(c.recall);

  Sight clinging = quiet_sight();
  SeenThought leech = thought("guilt", clinging.pos + Vec2{30, 0});
  leech.tell = Tell::Latched;
  clinging.thoughts.push_back(leech);
  EXPECT_TRUE(pilot.fight(clinging).forget);
  // The same sight with only the cooldown changed, so the clinging leech is still there and the
  // pilot must hold back because of forget_cd.
  clinging.forget_cd = 4.0f;
  EXPECT_FALSE(pilot.fight(clinging).forget) << "not while it cools down";

  Sight swarmed = quiet_sight();
  // Eight thoughts, 45 degrees apart on a ring of radius 70, leave no open side. None of them has
  // a tell set here, so it is their number and closeness that must call for Forget.
  for (int k = 0; k < 8; ++k)
    swarmed.thoughts.push_back(thought("stray_thought", swarmed.pos + Vec2::from_angle(k * TAU / 8) * 70.0f));
  EXPECT_TRUE(pilot.fight(swarmed).forget);
}

TEST(AutopilotAbilities, RecallsToUnmaskAMimicOrSaveMemoriesFromAThief) {
  Autopilot pilot;
  Sight few = quiet_sight();
  few.memories.push_back({few.pos + Vec2{150, 40}, 2, false, false});
  EXPECT_FALSE(pilot.fight(few).recall) << "two memories are not worth the cooldown";

  Sight glint = quiet_sight();
  // Worth 1 against the 2 above, yet recalled, so it is the flag in the third field and not the
  // amount that decides here.
  glint.memories.push_back({glint.pos + Vec2{250, 0}, 1, true, false});
  EXPECT_TRUE(pilot.fight(glint).recall);

  // A copy of the sight that gave no recall above, so the thief 300 away is what turns the answer.
  // Cutting the wave's time to 2 s then turns it back.
  Sight thief = few;
  thief.thoughts.push_back(thought("absent_mind", thief.pos + Vec2{-300, 0}, 18.0f, 150.0f));
  EXPECT_TRUE(pilot.fight(thief).recall);
  thief.wave_time_left = 2.0f;
  EXPECT_FALSE(pilot.fight(thief).recall) << "the wave's end pays the floor anyway";

  Sight heap = quiet_sight();
  // Six lots of 5 make 30, laid in a row from 200 left of the player to 100 right. No flag and no
  // thief this time: the amount alone must be worth the cooldown.
  for (int k = 0; k < 6; ++k) heap.memories.push_back({heap.pos + Vec2{-200.0f + 60.0f * k, 150}, 5, false, false});
  EXPECT_TRUE(pilot.fight(heap).recall);
}

TEST(AutopilotMoves, KeepsOffWallsAndFetchesMemoriesWhenSafe) {
  Autopilot pilot;
  // Pressed into a corner by a crowd: it breaks out along the open side, not into the walls.
  Sight corner = quiet_sight();
  corner.pos = {60, 60};
  for (int k = 0; k < 4; ++k) corner.thoughts.push_back(thought("stray_thought", Vec2{260.0f + 40 * k, 240.0f - 40 * k}));
  Vec2 out = pilot.fight(corner).move;
  EXPECT_GT(out.length(), 0.9f);
  // Looks 100 units along the chosen direction. grow(-40) takes 40 off each side of the arena, so
  // with the left wall at x = 0 and a start at x = 60, a leftward share above 0.2 would already
  // fail.
  Vec2 next = corner.pos + out * 100.0f;
  EXPECT_TRUE(GameScreen::ARENA.grow(-40).has_point(next));

  Autopilot greedy;
  Sight safe = quiet_sight();
  safe.memories.push_back({safe.pos + Vec2{0, 180}, 5, false, false});
  EXPECT_GT(greedy.fight(safe).move.y, 0.7f) << "heads for the memory";
}

namespace {

ShopSight shop_with(std::vector<SeenCard> cards, int purse, std::vector<std::string> weapons = {"gaze_bolt"}) {
  ShopSight s;
  s.wave = 4;
  s.purse = purse;
  s.reroll_cost = 5;
  s.weapons = std::move(weapons);
  s.cards = std::move(cards);
  return s;
}

}  // namespace

TEST(AutopilotShop, BuysWeaponsFirstThenTheBestWorthPerMemory) {
  struct Case {
    const char* what;
    ShopSight shop;
    ShopAction want;
  };
  const std::vector<std::string> four{"gaze_bolt", "gaze_bolt", "dream_needle", "train_of_thought"};
  const std::vector<std::string> six{"gaze_bolt", "gaze_bolt", "dream_needle", "train_of_thought", "gaze_bolt",
                                     "ichor_spit"};
  // The second field of want is the card's index in the row, counted from 0, and -1 goes with
  // presses that name no card. In the last case a purse of 9 covers the reroll cost of 5 from
  // shop_with, yet the wave is to start, so being able to pay is not enough for a reroll.
  std::vector<Case> cases = {
      {"a weapon before items while it holds few",
       shop_with({{"item", "second_iris", 30}, {"weapon", "dream_needle", 34}, {"item", "ink_sac", 20}}, 60),
       {ShopPress::Card, 1}},
      {"with a full rack, weapons are worth nothing",
       shop_with({{"weapon", "dream_needle", 10}, {"item", "ink_sac:1", 12}}, 60, six), {ShopPress::Card, 1}},
      {"the same stat for less is the better buy",
       shop_with({{"item", "second_iris:3", 70}, {"item", "second_iris:1", 14}}, 80, four), {ShopPress::Card, 1}},
      {"sold cards and cards beyond the purse are passed over",
       shop_with({{"item", "second_iris", 30, true}, {"item", "racing_pulse", 90}, {"item", "ink_sac", 20}}, 40, four),
       {ShopPress::Card, 2}},
      {"nothing fits and the purse is full: reroll", shop_with({{"item", "ink_sac", 90}}, 40, four),
       {ShopPress::Reroll, -1}},
      {"nothing fits and little is left: start the wave", shop_with({{"item", "ink_sac", 90}}, 9, four),
       {ShopPress::StartWave, -1}},
  };
  for (const Case& c : cases) {
    // A new pilot for each case, because a pilot counts its rerolls across calls and those of one
    // case would otherwise weigh on the next.
    Autopilot pilot;
    EXPECT_EQ(pilot.shop(c.shop), c.want) << c.what;
  }
}

TEST(AutopilotShop, LocksTheCardItCannotPayYetAndStopsRerollingAfterAFew) {
  Autopilot pilot;
  ShopSight s = shop_with({{"item", "thick_eyelid", 10, true}, {"weapon", "outburst", 60}}, 12);
  s.locks = 1;
  EXPECT_EQ(pilot.shop(s), (ShopAction{ShopPress::LockPick, -1}));
  // No shop screen answers the first press here, so the test sets the flag itself. The second call
  // must then pick index 1, the unsold weapon that costs 60 against a purse of 12.
  s.lock_picking = true;
  EXPECT_EQ(pilot.shop(s), (ShopAction{ShopPress::Card, 1}));

  Autopilot saver;
  ShopSight broke = shop_with({{"item", "ink_sac", 900}}, 400, {"gaze_bolt", "gaze_bolt", "gaze_bolt", "gaze_bolt"});
  int rerolls = 0;
  // The sight stays the same on every turn, so neither the purse nor the price can end the
  // rerolls; the pilot's own count has to. The limit of 10 keeps the loop finite if it did not.
  for (int i = 0; i < 10 && saver.shop(broke).press == ShopPress::Reroll; ++i) ++rerolls;
  EXPECT_EQ(rerolls, Autopilot::MAX_REROLLS);
}

TEST(AutopilotDodges, ShakesOffALeechWithForgetCoolingDown) {
  // Whether a Guilt latched on at the start has been shaken off within six seconds.
  auto shakes_off = [](SimPlayer& player) {
    Arena a;
    Enemy* guilt = a.m->spawn_enemy("guilt", a.m->player->position + Vec2{30, 0});
    guilt->hp = guilt->max_hp = 1e9f;
    NodeRef<Enemy> leech = guilt;
    a.m->player->forget_cd = 1e6f;  // only speed can shake it off
    bool latched = false;
    for (int i = 0; i < int(6.0f / FRAME); ++i) {
      play_wave_frames(a.tree, *a.m, player, 1, FRAME);
      EXPECT_TRUE(leech);
      // ASSERT_TRUE returns without a value and cannot be used in a lambda that returns bool, so
      // the failure is recorded above and the loop is left by hand before leech is read.
      if (!leech) return false;
      latched = latched || leech->phase == Phase::Latched;
      // Being stunned counts only once a latch has been seen, so a stun from some other cause at
      // the start is not taken for a leech shaken off.
      if (latched && leech->phase == Phase::Stunned) return true;
    }
    EXPECT_TRUE(latched) << "the set-up latches it";
    return false;
  };
  StandStill nobody;
  EXPECT_FALSE(shakes_off(nobody));
  Autopilot pilot;
  EXPECT_TRUE(shakes_off(pilot));
}

TEST(AutopilotDodges, GetsClearOfAPanicAttacksFuse) {
  // Plays 3 s, about 180 frames, in a fresh arena and returns the damage credited to the blast's
  // source, so both players meet the same set-up.
  auto blasted = [](SimPlayer& player, Vec2 offset) {
    Arena a;
    Enemy* e = a.m->spawn_enemy("panic_attack", a.m->player->position + offset);
    e->hp = e->max_hp = 1e9f;
    a.m->player->forget_cd = 1e6f;  // no Forget: only getting away helps
    play_wave_frames(a.tree, *a.m, player, int(3.0f / FRAME), FRAME);
    return a.hurt_by("panic_attack");
  };
  for (Vec2 offset : {Vec2{150, 0}, Vec2{-60, 90}}) {
    SCOPED_TRACE(offset.x);
    StandStill nobody;
    EXPECT_GT(blasted(nobody, offset), 0.0);
    Autopilot pilot;
    EXPECT_EQ(blasted(pilot, offset), 0.0);
  }
}

TEST(AutopilotDodges, SlipsBetweenTheShardsOfTheUnforgettablesRings) {
  static constexpr std::array<std::string_view, 1> RINGS{"shards"};
  // Reads the shard source alone: damage booked under another name, such as the boss's own, would
  // not show up in this figure.
  auto shard_damage = [](SimPlayer& player, Vec2 offset) {
    Arena a;
    a.m->run().set_wave(19);  // late in a run: its shards hit as hard as they do there
    auto* b = static_cast<Boss*>(a.m->spawn_boss("the_unforgettable"));
    b->hp = b->max_hp = 1e9f;
    b->attack_order = RINGS;
    b->position = a.m->player->position + offset;
    b->speed = 0.0f;  // it holds its ground: only the shards come
    play_wave_frames(a.tree, *a.m, player, int(12.0f / FRAME), FRAME);
    return a.hurt_by("the_unforgettable (shard)");
  };
  for (Vec2 offset : {Vec2{320, 0}, Vec2{0, 200}}) {
    SCOPED_TRACE(offset.x);
    StandStill nobody;
    EXPECT_GT(shard_damage(nobody, offset), 0.0);
    Autopilot pilot;
    EXPECT_EQ(shard_damage(pilot, offset), 0.0);
  }
}
