/*
 * Exercises the bosses inside a running game: attack cycle and pace, moths, shards, charge,
 * summon, forget and drawing. BossArena builds the run, spawns the boss and records the sounds it
 * hears. Tests either let the attack timer fire or call start_attack directly, then step in 0.01 s
 * frames and inspect the phase, position and children of the layers. Setting hp to 0.4 of max_hp
 * is how a test enrages the boss.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/entities/darkness.h"
#include "game/entities/enemy_projectile.h"
#include "game/thoughts/boss.h"
#include "platform/recording_canvas.h"
#include "platform/texture.h"

#include "game/run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

constexpr float STEP = 0.01f;

// A boss in a quiet arena: the director stays out of the wave (nothing else
// spawns), the creature is active and cannot be hurt, and the boss is too
// tough for the creature's own weapon to enrage it unless a test says so.
struct BossArena {
  RunFixture f;
  Boss* b = nullptr;
  // Sound id and pitch of each effect played since construction. It is not cleared between
  // attacks, so a match may come from an earlier one.
  std::vector<std::pair<std::string, float>> heard;

  explicit BossArena(std::string_view kind, int level = 0) {
    // Level and wave are set before the spawn so the boss enters with them in place; at level 5,
    // for instance, its tempo is 1.3.
    f.m->run().set_level(level);
    f.m->run().set_wave(kind == "the_blackout" ? 10 : 20);
    f.m->player->active = true;
    f.m->player->debug_invincible = true;
    f.m->player->position = {900, 600};
    b = dynamic_cast<Boss*>(f.m->spawn_boss(kind));
    // Both are raised together, so the boss starts at full health and the 0.4 * max_hp used for
    // rage is still a fraction of this value.
    b->max_hp = b->hp = 1e9f;
    f.m->sfx_played.connect([this](std::string_view id, float pitch) { heard.emplace_back(std::string(id), pitch); });
  }
  // Steps until the boss starts its next attack; the game seconds it took.
  float until_next_attack(float limit = 10.0f) {
    // A change in attack_index marks the attack, and stepping stops on that very frame, so callers
    // see the state just after it began. If none comes, the result is about the limit, which fails
    // the callers' timing checks.
    int before = b->attack_index;
    float t = 0.0f;
    while (b->attack_index == before && t < limit) {
      f.tree.process(STEP);
      t += STEP;
    }
    return t;
  }
  // Shots queued for deletion can still be children of the layer, so they are skipped. Results
  // keep the layer's order, which the moth and shard tests rely on to tell shots apart.
  std::vector<EnemyProjectile*> shots(std::string_view source) const {
    std::vector<EnemyProjectile*> out;
    for (const auto& c : f.m->projectiles_layer->children())
      if (auto* p = dynamic_cast<EnemyProjectile*>(c.get()); p && !p->is_queued_for_deletion() && p->source == source)
        out.push_back(p);
    return out;
  }
  // The cast is unchecked: the enemies layer must hold nothing but Enemy nodes.
  int strays() const {
    int n = 0;
    for (const auto& c : f.m->enemies_layer->children())
      if (static_cast<Enemy*>(c.get())->kind == "stray_thought") ++n;
    return n;
  }
  // Pitches are compared with a small tolerance because some are computed, such as 2^(-5/12).
  bool heard_sound(std::string_view id, float pitch) const {
    for (const auto& [s, p] : heard)
      if (s == id && std::fabs(p - pitch) < 1e-4f) return true;
    return false;
  }
};

// Angles of the shots' flight, in 0 … 2π, sorted.
std::vector<float> flight_angles(const std::vector<EnemyProjectile*>& shots) {
  // Negative angles gain a full turn, so -π/2 becomes 3π/2. One that is only slightly below zero
  // through rounding becomes 0 instead; otherwise a shot along +x would sort last, near 2π, and
  // front() would return the wrong shot.
  std::vector<float> a;
  for (const EnemyProjectile* p : shots) {
    float x = p->velocity.angle();
    a.push_back(x < -1e-4f ? x + TAU : std::max(x, 0.0f));
  }
  std::sort(a.begin(), a.end());
  return a;
}

}  // namespace

TEST(Boss, EntersWithItsKindsCycleAuraAndWeight) {
  BossArena blackout("the_blackout");
  Boss& b = *blackout.b;
  EXPECT_FLOAT_EQ(b.knockback_resist, 0.05f);
  EXPECT_FLOAT_EQ(b.tempo, 1.0f);
  ASSERT_EQ(b.attack_order.size(), 4u);
  EXPECT_EQ(b.attack_order[0], "moths");
  EXPECT_EQ(b.attack_order[2], "swoop");
  EXPECT_EQ(b.aura, (Color{0.75f, 0.82f, 1.0f}));
  EXPECT_FALSE(b.elite);

  BossArena unforgettable("the_unforgettable", 5);
  EXPECT_FLOAT_EQ(unforgettable.b->tempo, 1.3f);
  EXPECT_EQ(unforgettable.b->attack_order[1], "shards");
  EXPECT_EQ(unforgettable.b->aura, Boss::DEFAULT_AURA);  // its row has none
}

TEST(Boss, BlackoutCyclesMothsDarknessSwoopMoths) {
  BossArena a("the_blackout");
  Boss& b = *a.b;
  // The first attack comes 2.5 s in, then one every 3 s; a swoop's windup
  // and charge (1.6 s) hold the timer.
  struct Expect {
    std::string_view attack;
    float after;
  };
  // The fourth entry is longer because the swoop before it holds the timer: 3.0 + 0.9 windup + 0.7
  // charge = 4.6 s.
  const Expect cycle[] = {{"moths", 2.5f}, {"darkness", 3.0f}, {"swoop", 3.0f},
                          {"moths", 3.0f + 0.9f + 0.7f}, {"moths", 3.0f}, {"darkness", 3.0f}};
  for (size_t i = 0; i < std::size(cycle); ++i) {
    SCOPED_TRACE(i);
    float t = a.until_next_attack();
    EXPECT_NEAR(t, cycle[i].after, 0.05f);  // each phase may round up a frame
    std::string_view attack = cycle[i].attack;
    if (attack == "moths") {
      // Older moths may have reached the creature; count those just released.
      size_t fresh = 0;
      // A moth released on the frame just processed has lived one step at most, while those of
      // earlier attacks are seconds old.
      for (EnemyProjectile* m : a.shots("the_blackout (moth)"))
        if (m->t <= STEP + 1e-4f) ++fresh;
      EXPECT_EQ(fresh, 6u);
    } else if (attack == "darkness") {
      EXPECT_TRUE(a.f.m->darkness->active());
      EXPECT_FLOAT_EQ(a.f.m->darkness->duration, 7.0f);
      EXPECT_TRUE(a.heard_sound("forget", 0.5f));
      a.f.m->darkness->clear();
    } else {
      EXPECT_EQ(b.phase, Phase::Windup);
    }
  }
}

TEST(Boss, MothSwarmHomesFromAroundTheBoss) {
  BossArena a("the_blackout");
  Boss& b = *a.b;
  b.damage = 10.0f;
  // Starts the attack directly, without waiting for the timer. No frame runs afterwards, so the
  // moths are still where they were released.
  b.start_attack("moths");
  auto moths = a.shots("the_blackout (moth)");
  ASSERT_EQ(moths.size(), 6u);
  for (size_t k = 0; k < moths.size(); ++k) {
    const EnemyProjectile& m = *moths[k];
    // Half the boss's damage of 10.
    EXPECT_FLOAT_EQ(m.damage, 5.0f);
    EXPECT_FLOAT_EQ(m.radius, 10.0f);
    EXPECT_FLOAT_EQ(m.homing, 2.2f);
    EXPECT_FLOAT_EQ(m.home_time, 2.2f);
    EXPECT_EQ(m.sprite_id, "projectiles/static_moth");
    EXPECT_NEAR(m.velocity.length(), 190.0f, 1e-3f);
    EXPECT_NEAR(m.position.distance_to(b.position), 0.7f * b.radius, 1e-3f);
    // Moth k leaves at 2π k / 6 turned by at most 0.3.
    float d = angle_difference(TAU * float(k) / 6.0f, m.velocity.angle());
    EXPECT_GE(d, -1e-4f);
    EXPECT_LE(d, 0.3f + 1e-4f);
  }
  EXPECT_TRUE(a.heard_sound("shoot_dream_needle", 0.6f));

  b.hp = 0.4f * b.max_hp;
  b.start_attack("moths");
  // The six calm moths are still in the layer, so the nine of the enraged swarm bring the total to
  // 15.
  EXPECT_EQ(a.shots("the_blackout (moth)").size(), 6u + 9u);
  b.start_attack("darkness");
  // Rage lengthens the darkness by a fifth: 7.0 * 1.2 = 8.4 s.
  EXPECT_FLOAT_EQ(a.f.m->darkness->duration, 8.4f);
}

TEST(Boss, ShardVolleysAlternateTheirHalfStep) {
  struct Case {
    bool enraged;
    int rings;
    int per_ring;
    std::vector<bool> offset;  // ring by ring
  };
  // In both cases the last ring is unshifted and the shift alternates back from there, so two
  // rings start shifted and three start unshifted.
  const Case cases[] = {{false, 2, 16, {true, false}}, {true, 3, 24, {false, true, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enraged);
    BossArena a("the_unforgettable");
    Boss& b = *a.b;
    b.damage = 10.0f;
    if (c.enraged) b.hp = 0.4f * b.max_hp;
    b.start_attack("shards");
    EXPECT_EQ(b.phase, Phase::Volley);
    Vec2 stand = b.position;
    size_t seen = 0;
    for (int ring = 0; ring < c.rings; ++ring) {
      SCOPED_TRACE(ring);
      // The first ring comes 0.25 s into the volley and later ones 0.45 s apart, enraged or not.
      // Each is checked 0.02 s before it is due, when nothing new may exist, and again just after.
      float wait = ring == 0 ? 0.25f : 0.45f;
      a.f.run(wait - 0.02f, STEP);
      EXPECT_EQ(a.shots("the_unforgettable (shard)").size(), seen);
      a.f.run(0.03f, STEP);
      auto all = a.shots("the_unforgettable (shard)");
      ASSERT_EQ(all.size(), seen + size_t(c.per_ring));
      // New shots go to the end of the layer, so everything past the earlier count belongs to this
      // ring.
      std::vector<EnemyProjectile*> ring_shots(all.begin() + long(seen), all.end());
      seen = all.size();
      float step = TAU / float(c.per_ring);
      // With 16 shots the step is about 0.393, so the smallest angle is 0.196 in a shifted ring
      // and 0 in an unshifted one.
      EXPECT_NEAR(flight_angles(ring_shots).front(), c.offset[size_t(ring)] ? 0.5f * step : 0.0f, 1e-3f);
      EXPECT_FLOAT_EQ(ring_shots[0]->damage, 6.0f);
      EXPECT_NEAR(ring_shots[0]->velocity.length(), 250.0f, 1e-3f);
    }
    EXPECT_EQ(b.phase, Phase::Chase);
    EXPECT_LT(b.position.distance_to(stand), 1.0f);  // it stood still throughout
    EXPECT_TRUE(a.heard_sound("shoot_ichor_spit", 0.5f));
  }
}

TEST(Boss, AttackPaceFollowsTempoAndRage) {
  struct Case {
    int level;
    bool enraged;
    float first, gap;
  };
  // Both waits are divided by the tempo, and by a further 1.5 when enraged. At level 5 in rage
  // that is 1.3 * 1.5 = 1.95, so the 3 s gap shrinks to about 1.54 s.
  const Case cases[] = {
      {0, false, 2.5f, 3.0f},
      {0, true, 2.5f / 1.5f, 2.0f},
      {5, false, 2.5f / 1.3f, 3.0f / 1.3f},
      {5, true, 2.5f / 1.95f, 3.0f / 1.95f},
  };
  for (const Case& c : cases) {
    // Gives each case its own number in a failure message: 51 is level 5, enraged.
    SCOPED_TRACE(c.level * 10 + int(c.enraged));
    BossArena a("the_blackout", c.level);
    // Moths and darkness leave the boss in its chase, so only the timer counts.
    static constexpr std::string_view CALM[] = {"moths", "darkness"};
    a.b->attack_order = CALM;
    if (c.enraged) a.b->hp = 0.4f * a.b->max_hp;
    EXPECT_NEAR(a.until_next_attack(), c.first, 0.02f);
    EXPECT_NEAR(a.until_next_attack(), c.gap, 0.02f);
  }
}

TEST(Boss, ChargeKeepsTheLineFixedAtTheWindup) {
  BossArena a("the_unforgettable");
  Boss& b = *a.b;
  b.position = {400, 600};
  // Straight to the boss's right, so the line fixed at the windup is +x.
  a.f.m->player->position = b.position + Vec2{300, 0};
  b.start_attack("charge");
  ASSERT_EQ(b.phase, Phase::Windup);
  EXPECT_NEAR(b.charge_dir.x, 1.0f, 1e-5f);
  Vec2 start = b.position;
  // The creature sidesteps during the warning.
  a.f.m->player->position = b.position + Vec2{0, 300};
  // Just short of the 0.9 s windup; the next 0.06 s carries the boss into the charge.
  a.f.run(0.85f, STEP);
  EXPECT_EQ(b.phase, Phase::Windup);
  EXPECT_LT(b.position.distance_to(start), 1.0f);
  EXPECT_EQ(b.facing, b.charge_dir);
  a.f.run(0.06f, STEP);
  EXPECT_EQ(b.phase, Phase::Charge);
  EXPECT_GE(a.f.m->shake, 5.0f);
  // Forget does not stop a charge in progress.
  b.forget(3.0f);
  // The boss keeps only 0.9 s of the 3 s asked for.
  EXPECT_NEAR(b.forget_time, 0.9f, 1e-5f);
  // 0.91 + 0.75 = 1.66 s, just past the 1.6 s that windup and charge take together.
  a.f.run(0.75f, STEP);
  EXPECT_EQ(b.phase, Phase::Chase);
  Vec2 moved = b.position - start;
  // 532 units in 0.7 s is 760 a second, or 7.6 a step, so the tolerance of 12 allows for one step
  // more or less.
  EXPECT_NEAR(moved.x, 532.0f, 12.0f);
  EXPECT_NEAR(moved.y, 0.0f, 2.0f);
}

TEST(Boss, ForgetHoldsAChasingBossStillForAShortWhile) {
  BossArena a("the_blackout");
  Boss& b = *a.b;
  a.f.m->player->position = b.position + Vec2{400, 0};
  b.forget(3.0f);
  Vec2 at = b.position;
  // Ends before the 0.9 s hold does. The following 0.3 s leaves about 0.25 s of chasing, enough to
  // cover the 0.15 s worth of full speed required below.
  a.f.run(0.85f, STEP);
  EXPECT_LT(b.position.distance_to(at), 1.0f);  // no drift either
  a.f.run(0.3f, STEP);
  EXPECT_GT(b.position.x - at.x, 0.15f * b.speed);
}

TEST(Boss, DueAttackWaitsForAnActiveCreature) {
  BossArena a("the_blackout");
  Boss& b = *a.b;
  a.f.m->player->active = false;
  Vec2 at = b.position;
  a.f.run(4.0f, STEP);
  EXPECT_EQ(b.attack_index, 0);
  // The timer ran out at 2.5 s, but the attack stays due and attack_index does not move.
  EXPECT_LE(b.attack_timer, 0.0f);
  EXPECT_LT(b.position.distance_to(at), 1.0f);
  a.f.m->player->active = true;
  a.f.tree.process(STEP);
  EXPECT_EQ(b.attack_index, 1);
  EXPECT_EQ(a.shots("the_blackout (moth)").size(), 6u);
  // The wait restarts at the full 3 s; the time spent overdue is not taken off.
  EXPECT_FLOAT_EQ(b.attack_timer, 3.0f);
}

TEST(Boss, SummonCallsStrayThoughtsAroundIt) {
  for (bool enraged : {false, true}) {
    SCOPED_TRACE(enraged);
    BossArena a("the_unforgettable");
    Boss& b = *a.b;
    b.position = {900, 600};
    if (enraged) b.hp = 0.4f * b.max_hp;
    b.start_attack("summon");
    // A zero-length step processes the tree without passing game time, so the thoughts are
    // measured where they were called.
    a.f.tree.process(0.0f);
    int n = enraged ? 6 : 4;
    EXPECT_EQ(a.strays(), n);
    int k = 0;
    for (const auto& c : a.f.m->enemies_layer->children()) {
      auto* e = static_cast<Enemy*>(c.get());
      // The boss shares this layer. Skipping it without raising k keeps k the index among the
      // stray thoughts.
      if (e->kind != "stray_thought") continue;
      EXPECT_NEAR(e->position.distance_to(b.position), b.radius + 50.0f, 1e-2f);
      // Directions repeat after four: an enraged boss's sixth call has k = 5, and 5 % 4 = 1 puts
      // it at a quarter turn, plus up to 1 radian.
      float d = angle_difference(TAU * float(k % 4) / 4.0f, (e->position - b.position).angle());
      EXPECT_GE(d, -1e-3f);
      EXPECT_LE(d, 1.0f + 1e-3f);
      ++k;
    }
    // Five semitones down, a pitch of about 0.749.
    EXPECT_TRUE(a.heard_sound("forget", std::pow(2.0f, -5.0f / 12.0f)));
    EXPECT_EQ(b.phase, Phase::None);  // the boss keeps moving
  }
  // In a corner the calls are clamped into the arena.
  BossArena c("the_unforgettable");
  c.b->position = {5, 5};
  c.b->start_attack("summon");
  // A call from {5, 5} can point out of the arena, so a thought clamped to exactly x = 0 or y = 0
  // is accepted as well.
  for (const auto& n : c.f.m->enemies_layer->children())
    EXPECT_TRUE(GameScreen::ARENA.has_point(n->position) || n->position.x == 0.0f || n->position.y == 0.0f);
}

TEST(Boss, DrawsLaneAuraAndItsOwnLook) {
  BossArena a("the_unforgettable");
  Boss& b = *a.b;
  b.age = 2.0f;
  b.radius = 50.0f;
  b.color = Color{0.4f, 0.2f, 0.6f};
  b.charge_dir = {0, 1};
  b.phase = Phase::Windup;
  b.phase_time = 0.45f;  // half the warning gone
  RecordingCanvas canvas;
  draw_boss(canvas, b, {});
  const DrawCall* lane = canvas.first(DrawKind::Polygon);
  ASSERT_NE(lane, nullptr);
  EXPECT_NEAR(lane->color.a, 0.12f + 0.2f * 0.5f, 1e-4f);
  float far = 0.0f;
  // With charge_dir pointing along +y, the largest y offset from the first corner is the lane's
  // length. It matches the 532 units a charge covers.
  for (Vec2 p : lane->points) far = std::max(far, p.y - lane->points[0].y);
  EXPECT_NEAR(far, 532.0f, 0.5f);
  const DrawCall* aura = canvas.first(DrawKind::Circle);
  ASSERT_NE(aura, nullptr);
  // 1.35 times the radius of 50; at age 2 the boss has finished growing in.
  EXPECT_NEAR(aura->radius, 67.5f, 1e-3f);
  // Without a sprite: the hexagon in the boss colour, after the lane.
  size_t hexagons = 0;
  for (const DrawCall& c : canvas.calls())
    if (c.kind == DrawKind::Polygon && c.points.size() == 6 && c.color == b.color) ++hexagons;
  EXPECT_EQ(hexagons, 1u);

  // A fallback sprite is tinted; a fresh boss grows in.
  TextureRef tex = Texture::from_image(Image(16, 16, Color::white()));
  // The boss gets a plain pointer, so tex must stay alive until the drawing below is done.
  b.sprite = tex.get();
  b.fallback_art = true;
  b.phase = Phase::Chase;
  b.age = 0.3f;
  canvas.clear();
  draw_boss(canvas, b, {});
  const DrawCall* sprite = canvas.first(DrawKind::TextureRect);
  ASSERT_NE(sprite, nullptr);
  EXPECT_NEAR(sprite->texture_draw.tint.g, 0.55f, 1e-4f);
  // At age 0.3 the boss is drawn at half its radius, 25, and the aura shrinks with it.
  EXPECT_NEAR(canvas.first(DrawKind::Circle)->radius, 1.35f * 25.0f, 1e-3f);
  // Chasing shows no lane and the sprite replaces the hexagon, so no polygon is left.
  EXPECT_EQ(canvas.count(DrawKind::Polygon), 0u);
}
