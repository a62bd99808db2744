// What the autopilot is shown of a run: what a player sees on the screen and
// the HUD, and nothing else. Thoughts, shots, memories and fog only while they
// are in the camera's view (and not hidden by the darkness or a lurker's
// near-invisibility), with the tells their drawing shows (an aim line, a
// charge lane, a swelling fuse, a warning ring); the creature's own health,
// cooldowns and top speed; the wave clock; the shop's cards and purse.
//
// Plain values, no references into the game: the autopilot cannot reach the
// run through them. The containers keep their capacity from look to look.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace umbra {

// The warning a thought's drawing shows, with its direction where it has one.
enum class Tell : uint8_t {
  None,
  Aiming,       // a sniper's thin line, still following the creature
  AimLocked,    // the bold line: the beam goes exactly there
  Fuse,         // a panic attack swelling up, about to burst where it stands
  Latched,      // a leech riding on the creature
  Windup,       // a boss's charge lane, or a spiral's dash line, about to be crossed
  Charging,     // a boss racing down the lane it showed
  Dashing,      // a spiral's or a mimic's straight dash
  Lunging,      // a revealed mimic's warning ring: it lunges next
  Volley,       // a boss standing still, firing rings
};

struct SeenThought {
  Vec2 pos;
  Vec2 vel;            // its motion as seen this moment
  float radius = 0.0f;
  float speed = 0.0f;  // how fast it goes when it chases
  std::string_view kind;
  bool boss = false;
  bool elite = false;
  bool dazed = false;  // forgotten: drifting slowly, harmless to touch
  Tell tell = Tell::None;
  Vec2 tell_dir;             // aim, charge or dash direction (unit)
  float tell_reach = 0.0f;   // how far the line or lane reaches
  float tell_width = 0.0f;   // half width of a charge lane
};

struct SeenShot {
  Vec2 pos;
  Vec2 vel;
  float radius = 0.0f;
  bool homing = false;  // a moth still turning toward the creature
};

struct SeenMemory {
  Vec2 pos;
  int value = 0;
  bool glint = false;   // the red glint of a disguised false memory
  bool flying = false;  // already on its way home
};

struct SeenPatch {
  Vec2 pos;
  float radius = 0.0f;
};

struct Sight {
  // The creature and the HUD.
  Vec2 pos;
  Vec2 vel;
  float hit_radius = 22.0f;
  float top_speed = 280.0f;  // what a full stick gives right now (slower in fog)
  float hp = 0.0f;
  float max_hp = 1.0f;
  float recall_cd = 0.0f;
  float forget_cd = 0.0f;
  float reach = 420.0f;      // the weapons' mean reach (the cards' "Range", with the range bonus)
  int wave = 0;
  float wave_time_left = 0.0f;
  bool boss_wave = false;
  bool dark = false;         // the darkness is closing in: little is seen
  Rect2 arena;
  Rect2 view;                // the part of the world on screen
  // The world as seen.
  std::vector<SeenThought> thoughts;
  std::vector<SeenShot> shots;
  std::vector<SeenMemory> memories;
  std::vector<SeenPatch> fog;
  std::vector<Vec2> warnings;  // spawn markers: thoughts arrive there shortly

  void clear_world() {
    thoughts.clear();
    shots.clear();
    memories.clear();
    fog.clear();
    warnings.clear();
  }
};

// One shop card as the shop screen shows it.
struct SeenCard {
  std::string kind;  // "weapon" or "item"
  std::string id;    // weapon id or item key
  int cost = 0;
  bool sold = false;
  bool locked = false;
};

struct ShopSight {
  int wave = 0;  // the wave just survived
  int level = 0;  // the difficulty chosen for the run (its rules are on the run-setup screen)
  int purse = 0;
  int reroll_cost = 0;
  int locks = 0;
  bool lock_picking = false;
  int weapon_slots = 6;
  std::vector<std::string> weapons;  // on the tentacles, in order
  std::vector<std::string> items;    // item keys held
  std::vector<SeenCard> cards;
};

}  // namespace umbra
