#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "game/creature/player.h"
#include "game/run/main.h"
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
    m->_start_wave();
    m->spawn_timer = 1e9f;
  }
  double hurt_by(std::string_view source) const { return m->wave_hurt_by.get(source); }
};

// A Hindsight that aims at once and can't be shot down.
Enemy* sniper_at(Arena& a, Vec2 pos) {
  Enemy* e = a.m->_spawn_enemy("hindsight", pos);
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
    play_wave_frames(still.tree, *still.m, nobody, int(10.0f / FRAME), FRAME);
    EXPECT_GT(still.hurt_by("hindsight (beam)"), 0.0) << "the set-up threatens";

    Arena a;
    sniper_at(a, a.m->player->position + offset);
    Autopilot pilot;
    play_wave_frames(a.tree, *a.m, pilot, int(10.0f / FRAME), FRAME);
    EXPECT_EQ(a.hurt_by("hindsight (beam)"), 0.0);
    EXPECT_EQ(a.m->state, Main::State::WAVE);
  }
}

TEST(AutopilotDodges, LeavesTheSwoopLaneBeforeTheBlackoutCrossesIt) {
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
    Boss* b = setup(a);
    Autopilot pilot;
    int swoops = 0;
    bool was_charging = false;
    for (int i = 0; i < int(12.0f / FRAME); ++i) {
      play_wave_frames(a.tree, *a.m, pilot, 1, FRAME);
      bool charging = b->phase == "charge";
      if (charging && !was_charging) ++swoops;
      was_charging = charging;
    }
    EXPECT_GE(swoops, 2);
    EXPECT_EQ(a.hurt_by("the_blackout"), 0.0);
  }
}
