// The balance driver's player: plays a run the way a competent person does,
// from what the screen shows (a Sight) to what the controls allow (Controls,
// ShopAction), and nothing in between.
//
// In a wave it looks again every DECISION_GAP seconds (about a player's
// reaction time) and picks the stick direction whose next second looks safest:
// clear of thoughts' bodies, of shots' paths, of aim lines, charge lanes and
// fuses, off the walls and out of the crowd, near enough to keep its weapons
// busy (and a boss in reach), collecting memories when nothing threatens.
// Recall brings memories home and unmasks mimics; Forget gets it out of tight
// spots and off a leech. In the shop it buys weapons up to a few, then the
// card with the most worth per memory for its build; it rerolls when nothing
// fits and locks a good card it can't pay yet.
//
// Deterministic: the same sights give the same decisions. Main thread only.
#pragma once

#include <vector>

#include "game/sim/controls.h"
#include "game/sim/sight.h"

namespace umbra {

class Autopilot final : public SimPlayer {
 public:
  static constexpr float DECISION_GAP = 0.2f;
  static constexpr int DIRECTIONS = 12;
  static constexpr int WEAPONS_WANTED = 4;  // weapons bought before items win over them
  static constexpr int MAX_REROLLS = 3;     // per shop

  // Runs the clock; true when the autopilot wants a fresh look and a decision.
  bool wants_look(float delta) override;
  // The wave's decision from what is seen.
  Controls fight(const Sight& sight) override;
  // The next press in the shop; StartWave once it is done shopping.
  ShopAction shop(const ShopSight& shop) override;

  // What the shop plan thinks a card is worth to this build, per memory.
  static float card_worth(const SeenCard& card, const ShopSight& shop);

 private:
  enum class Hazard : uint8_t { None, Blast, Beam, Aim, Lane };
  enum class Motion : uint8_t { None, Chase, Straight };
  struct Body {
    Vec2 pos, vel;
    float speed = 0.0f;
    float reach = 0.0f;   // centre gap at which its body touches
    float gap0 = 0.0f;    // that gap now
    float weight = 0.0f;
    Motion motion = Motion::Chase;
    Hazard hazard = Hazard::None;
    Vec2 dir;             // of the line or lane
    float length = 0.0f;
    float half = 0.0f;    // half width of the line or lane, or the blast's radius
  };
  struct Path {
    Vec2 pos, vel;
    float speed = 0.0f;
    float reach = 0.0f;
    bool homing = false;
  };
  struct Plan;
  static Body body_of(const SeenThought& t, const Sight& s);
  // Sorts what is seen into what the look-ahead weighs; updates what it remembers.
  Plan plan_for(const Sight& s);
  float cost_of(const Plan& plan, Vec2 dir) const;

  float clock_ = 0.0f;
  Vec2 held_;               // the direction held since the last decision
  float orbit_ = 1.0f;      // which way round the arena it kites
  int blocked_ = 0;         // decisions in a row that went against that way
  float boss_seen_ = 0.0f;  // seconds the boss's last sighting is still trusted
  Vec2 boss_at_;
  float boss_radius_ = 0.0f;
  int shop_wave_ = -1;      // the shop the counters below belong to
  int rerolls_ = 0;
  std::vector<int> near_;   // indices of the thoughts weighed closely, reused
  std::vector<Vec2> crowd_;
  std::vector<Body> bodies_;
  std::vector<Path> paths_;
};

}  // namespace umbra
