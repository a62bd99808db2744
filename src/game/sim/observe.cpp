/*
 * Copies the live game screen into the plain values the autopilot decides from. For a wave, look()
 * empties the sight's lists, records the creature's state, works out the visible area, then walks
 * the screen's layers and the pending spawns, appending what passes a shared visibility test. For
 * a thought it leans on read_tell(), which turns the behaviour phase into a warning, and on
 * standing(), which turns that warning into a halt. look_at_shop() stands apart and copies the
 * shop without a visibility test.
 */
#include "game/sim/observe.h"

#include <algorithm>

#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/entities/darkness.h"
#include "game/entities/enemy_projectile.h"
#include "game/entities/fog_patch.h"
#include "game/entities/pickup.h"
#include "game/run/game_screen.h"
#include "game/thoughts/behaviours.h"
#include "game/thoughts/boss.h"
#include "game/thoughts/enemy.h"
#include "platform/camera.h"

namespace umbra {
namespace {

// What the drawing shows of a thought's state, as the player reads it.
constexpr float BOSS_LANE_LENGTH = Boss::CHARGE_SPEED * Boss::CHARGE_TIME;
constexpr float BOSS_LANE_WIDTH = 0.8f;  // of the boss's radius, each side
constexpr float SNIPER_LOCK = 0.35f;     // the bold part of the aim
constexpr float SPIRAL_DASH = 0.45f;     // a dash's length in time
constexpr float SPIRAL_DASH_MULT = behaviours::DASH_SPEED_MULT;
constexpr float MIMIC_LUNGE_TIME = 0.35f;
// A lurker fainter than this is lost against the floor.
constexpr float LURK_VISIBLE = 0.25f;
// Under the darkness only a little beyond the clear circle still shows.
constexpr float DARK_SEEN = 0.5f;
constexpr float DARK_EDGE = 30.0f;

// Writes the tell fields, and t.vel for a straight charge or dash. What it leaves alone keeps the
// caller's value, so look() has to set the walking velocity first or a dash's speed would be
// overwritten.
void read_tell(const Enemy& e, SeenThought& t) {
  const Phase phase = e.phase;
  // A boss is read by phase alone and returns before the switch, so its behaviour value plays no
  // part here.
  if (e.is_boss) {
    const Boss& b = static_cast<const Boss&>(e);
    if (phase == Phase::Windup) {
      t.tell = Tell::Windup;
      t.tell_dir = b.charge_dir;
      t.tell_reach = BOSS_LANE_LENGTH;
      t.tell_width = BOSS_LANE_WIDTH * b.radius;
    } else if (phase == Phase::Charge) {
      t.tell = Tell::Charging;
      t.tell_dir = b.charge_dir;
      t.tell_reach = Boss::CHARGE_SPEED * b.phase_time;
      t.tell_width = BOSS_LANE_WIDTH * b.radius;
      t.vel = b.charge_dir * Boss::CHARGE_SPEED;
    } else if (phase == Phase::Volley) {
      t.tell = Tell::Volley;
    }
    return;
  }
  switch (e.behavior) {
    case Behavior::Sniper:
      if (DangerLine line = e.danger_line(); line.active) {
        // A phase_t of 0.3 reads as locked, 0.5 as still aiming.
        t.tell = e.phase_t <= SNIPER_LOCK ? Tell::AimLocked : Tell::Aiming;
        t.tell_dir = line.dir;
        t.tell_reach = line.length;
      }
      break;
    case Behavior::Burst:
      if (phase == Phase::Fuse) t.tell = Tell::Fuse;
      break;
    case Behavior::Leech:
      if (phase == Phase::Latched) t.tell = Tell::Latched;
      break;
    case Behavior::Orbit:
      if (phase == Phase::Windup) {
        t.tell = Tell::Windup;
        // Before the dash there is no dash_dir to show, so the line points from the thought to the
        // creature and turns with it from look to look. Once the phase is Dash, the fixed dash_dir
        // takes over.
        t.tell_dir = e.player ? (e.player->position - e.position).normalized() : e.facing;
        t.tell_reach = e.speed * SPIRAL_DASH_MULT * SPIRAL_DASH;
      } else if (phase == Phase::Dash) {
        t.tell = Tell::Dashing;
        t.tell_dir = e.dash_dir;
        t.vel = e.dash_dir * e.speed * SPIRAL_DASH_MULT;
      }
      break;
    case Behavior::Mimic:
      if (phase == Phase::Tell) {
        t.tell = Tell::Lunging;
        t.tell_dir = e.player ? (e.player->position - e.position).normalized() : e.facing;
        t.tell_reach = behaviours::MIMIC_LUNGE * MIMIC_LUNGE_TIME;
      } else if (phase == Phase::Lunge) {
        t.tell = Tell::Dashing;
        t.tell_dir = e.dash_dir;
        t.vel = e.dash_dir * behaviours::MIMIC_LUNGE;
      }
      break;
    default:
      break;
  }
}

// Whether it stands still this moment, as its drawing shows.
bool standing(const SeenThought& t) {
  // A Tell added later falls into the default and counts as moving until it is listed here.
  switch (t.tell) {
    case Tell::Aiming:
    case Tell::AimLocked:
    case Tell::Fuse:
    case Tell::Windup:
    case Tell::Volley:
    case Tell::Lunging:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Zooming in shows less of the world: at a zoom of 2, half the base width and half its height.
Vec2 sim_view_size() { return GameScreen::LANDSCAPE_BASE / GameScreen::CAMERA_ZOOM; }

void look(const GameScreen& m, Sight& out) {
  const Player& p = *m.player;
  // Empties the lists alone; the remaining fields are all assigned below, so nothing carries over
  // from the previous look.
  out.clear_world();
  out.pos = p.position;
  out.vel = p.velocity;
  out.hit_radius = p.hit_radius;
  out.top_speed = Player::BASE_SPEED * p.stats.speed_mult * (p.fog_time > 0.0f ? Player::FOG_MOVE : 1.0f);
  out.hp = p.hp;
  out.max_hp = p.max_hp();
  out.recall_cd = p.recall_cd;
  out.forget_cd = p.forget_cd;
  float reach = 0.0f;
  int armed = 0;
  for (const WeaponSlot& w : p.weapons)
    if (w.def) {
      reach += float(w.def->range);
      ++armed;
    }
  // Two weapons with ranges 300 and 500 give 400 before the range bonus. Empty slots don't drag
  // the mean down, and with no weapon at all the reach is 0 instead of a division by zero.
  out.reach = armed > 0 ? reach / float(armed) * p.stats.range_mult : 0.0f;
  out.wave = m.run().wave();
  out.wave_time_left = m.run().time_left();
  out.boss_wave = !m.run().bosses().kind.empty();
  out.arena = GameScreen::ARENA;
  Vec2 view = sim_view_size();
  Vec2 center = m.camera ? m.camera->screen_center(GameScreen::LANDSCAPE_BASE) : p.position;
  out.view = Rect2{center - view * 0.5f, view};

  // Under the darkness the screen shows a circle around the creature.
  float dark_radius = 1e9f;
  // Without darkness the radius stays so large that the distance test in seen() passes for
  // whatever is in view. A clear circle of 200 becomes 230 here.
  if (m.darkness && m.darkness->opacity() > DARK_SEEN) dark_radius = m.darkness->clear_radius() + DARK_EDGE;
  out.dark = dark_radius < 1e8f;
  // The size widens both tests, so a thing counts as soon as its edge shows: with radius 20, a
  // centre 15 units outside the view is still seen.
  auto seen = [&](Vec2 at, float size) {
    if (!out.view.grow(size).has_point(at)) return false;
    return at.distance_to(p.position) < dark_radius + size;
  };

  for (const auto& child : m.enemies_layer->children()) {
    const auto* e = static_cast<const Enemy*>(child.get());
    if (e->dead) continue;
    // A disguised thought goes out as a memory worth 1 with the glint set, and the continue keeps
    // it off the thoughts list, so the glint is the one thing that tells it from a real memory.
    if (e->disguised) {
      if (seen(e->position, e->radius)) out.memories.push_back({e->position, 1, true, false});
      continue;
    }
    if (e->behavior == Behavior::Lurk && behaviours::lurk_opacity(e->position.distance_to(p.position)) < LURK_VISIBLE)
      continue;
    SeenThought t;
    t.pos = e->position;
    t.radius = e->radius;
    t.speed = e->speed;
    t.kind = e->kind;
    t.boss = e->is_boss;
    t.elite = e->elite;
    t.dazed = e->forget_time > 0.0f;
    // The default motion: speed 200 gives 200, or 70 while dazed. The lines below replace it where
    // the tell says otherwise.
    t.vel = e->facing * e->speed * (t.dazed ? 0.35f : 1.0f);
    read_tell(*e, t);
    // Has to follow read_tell(), since it judges by the tell found there.
    if (standing(t) || (t.boss && t.dazed)) t.vel = {};
    // A latched leech rides along, so it moves with the creature's velocity and not its own.
    if (t.tell == Tell::Latched) t.vel = p.velocity;
    // A line or lane crossing the screen shows even when its thought is off it.
    bool line_seen = t.tell_reach > 0.0f && seen(e->position + t.tell_dir * std::min(t.tell_reach, 400.0f), 0.0f);
    // The line is judged at one point, its far end or 400 units along if it is longer: a reach of
    // 900 is tested at 400.
    if (!seen(e->position, e->radius) && !line_seen) continue;
    out.thoughts.push_back(t);
  }

  for (const auto& child : m.projectiles_layer->children()) {
    const auto* s = dynamic_cast<const EnemyProjectile*>(child.get());
    if (!s || !seen(s->position, s->radius)) continue;
    // Homing needs both time left and a turning strength; once either is used up the shot counts
    // as flying straight.
    out.shots.push_back({s->position, s->velocity, s->radius, s->home_time > 0.0f && s->homing > 0.0f});
  }

  for (const auto& child : m.pickups_layer->children()) {
    const auto* pk = dynamic_cast<const Pickup*>(child.get());
    if (!pk || pk->collected || !seen(pk->position, 0.0f)) continue;
    out.memories.push_back({pk->position, pk->value, false, pk->recalled});
  }

  for (const auto& child : m.hazards_layer->children()) {
    const auto* fog = dynamic_cast<const FogPatch*>(child.get());
    if (fog && seen(fog->position, FogPatch::RADIUS)) out.fog.push_back({fog->position, FogPatch::RADIUS});
  }

  for (const PendingSpawn& s : m.run().spawner().pending)
    if (seen(s.pos, 0.0f)) out.warnings.push_back(s.pos);
}

void look_at_shop(const GameScreen& m, ShopSight& out) {
  out.wave = m.run().wave();
  out.level = m.run().level();
  out.purse = m.run().purse();
  out.reroll_cost = m.run().shop().reroll_cost;
  out.locks = m.run().shop().locks;
  out.lock_picking = m.run().shop().lock_picking;
  out.weapon_slots = Player::MAX_WEAPONS;
  out.weapons.clear();
  for (const WeaponSlot& w : m.player->weapons) out.weapons.push_back(w.id);
  out.items = m.player->items;
  out.cards.clear();
  // Sold cards are copied too, which keeps a card's index equal to its offer's index, the number
  // ShopAction::card hands back to press_card().
  for (const Offer& o : m.run().shop().offers) out.cards.push_back({o.kind, o.id, o.cost, o.sold, o.locked});
}

}  // namespace umbra
