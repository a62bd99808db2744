// The title screen: the screen the game opens on and returns to after a run.
// A large idle Oggle floats in the middle of a dusty purple floor; the menu
// entries are memory orbs on an ellipse around it. The current orb (under
// the mouse, or focused by keys or pad) brightens while the others dim, and
// Oggle looks at it and half-reaches for it with its nearest weapon
// tentacle; choosing an orb makes it reach all the way and swallow the orb,
// and then the orb's action runs. The screen hosts the run-setup, codex and
// options sub-screens over itself and hands a run to the game screen only
// through the profile's pending-run record and a screen switch.
//
// Lifetime: built fresh by the game's owner each time the title shows; its
// creature, orbs, dust and sub-screens live and end with it. The services in
// the context outlive it. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/menu/title_backdrop.h"
#include "game/services/profile.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "platform/signal.h"
#include "platform/ui/label.h"

namespace umbra {

class Camera2D;
class Control;
class MemoryOrb;
class ScaledLayer;
class UiLayer;

struct OrbPlace {
  std::string_view id;
  float angle_deg;  // 0° points right; angles grow clockwise on screen
};

struct OrbEntry {
  std::string_view id;
  std::string_view label;
  Color tint;
  float radius;
};

// The four layouts; each also fixes which orbs exist and their order.
inline constexpr std::array<OrbPlace, 5> LAYOUT_FULL{{{"continue", 320}, {"play", 220}, {"codex", 150}, {"options", 30}, {"quit", 90}}};
inline constexpr std::array<OrbPlace, 4> LAYOUT_NO_CONTINUE{{{"play", 215}, {"options", 325}, {"codex", 150}, {"quit", 30}}};
inline constexpr std::array<OrbPlace, 4> LAYOUT_MOBILE{{{"continue", 320}, {"play", 220}, {"codex", 140}, {"options", 40}}};
inline constexpr std::array<OrbPlace, 3> LAYOUT_MOBILE_NO_CONTINUE{{{"play", 215}, {"options", 325}, {"codex", 150}}};

inline constexpr std::array<OrbEntry, 5> ORB_ENTRIES{{
    {"continue", "Continue", {1.0f, 0.45f, 0.75f}, 80},
    {"play", "Play", {1.0f, 0.505f, 0.775f}, 80},
    {"codex", "Collection", {0.55f, 0.8f, 1.0f}, 66},
    {"options", "Options", {0.8f, 0.72f, 1.0f}, 66},
    {"quit", "Quit", {0.5f, 0.45f, 1.0f}, 66},
}};

const OrbEntry* orb_entry(std::string_view id);
// The layout that applies for a platform and saved-run state.
std::span<const OrbPlace> orb_layout(bool mobile_or_web, bool saved_run);

// A sub-screen the title screen can open (codex, options): built into the
// scaled layer; it must call `closed` once when it closes, and remove itself.
using SubScreenFactory = std::function<std::unique_ptr<Control>(GameContext&, std::function<void()> closed)>;

class MainMenu : public Node, public PlayerHost {
 public:
  static constexpr float OGGLE_SCALE = 3.0f;
  static constexpr float OGGLE_Y = 0.56f;
  static constexpr Vec2 ORBIT{0.34f, 0.29f};
  static constexpr float HOVER_REACH = 0.7f;
  static constexpr int DUST = 60;
  // The special tentacles' glow length after use (full brightness).
  static constexpr float GLOW_DURATION = 0.9f;
  static constexpr Color CLEAR_COLOR{0.02f, 0.01f, 0.04f};
  static constexpr float CHOOSE_PAUSE = 0.18f;
  static constexpr float SWALLOW_TIME = 0.35f;

  explicit MainMenu(GameContext& context);
  ~MainMenu() override;
  // Fixes the dust and the orbs' clocks (prepared scenes); call before it enters the tree.
  void set_seed(uint64_t seed) { rng_.set_seed(seed); }

  // The codex and the options screen are opened through these; unset, their
  // orbs come straight back to the menu.
  SubScreenFactory make_codex;
  SubScreenFactory make_options;

  // The screen's sounds and music go out here (sound id and pitch factor;
  // music context); the audio services listen.
  Signal<std::string_view, float> sfx_played;
  Signal<std::string_view> music_requested;

  // --- state ---------------------------------------------------------------
  Player* oggle = nullptr;
  std::vector<MemoryOrb*> orbs;  // rebuilt whole; valid until the next rebuild
  MemoryOrb* active_orb = nullptr;
  MemoryOrb* hovered_orb = nullptr;
  int reach_tentacle = -1;
  std::string input_mode = "mouse";
  bool busy = false;
  std::string sub_screen_from;  // the orb the open sub-screen came from
  float t = 0.0f;
  struct Mote {
    Vec2 pos;
    float speed = 0.0f;
    float radius = 0.0f;
    float phase = 0.0f;
  };
  std::vector<Mote> dust;

  Control* sub_screen() const;
  bool sub_screen_open() const { return sub_screen() != nullptr; }
  MemoryOrb* orb(std::string_view id) const;
  Control* orb_layer_root() const;
  Control* sub_screen_root() const;
  Control* title_box() const { return title_box_; }
  const TitleBackdrop& backdrop() const { return *backdrop_; }
  Vec2 visible_size() const;
  Vec2 oggle_screen_position() const;
  Vec2 screen_to_world(Vec2 p) const { return p - visible_size() * 0.5f; }

  // --- the rules, for the screen and its tests -------------------------------
  // The tentacle extension that stops the tip 0.6 radius short of the orb.
  float full_reach(const MemoryOrb& orb) const;
  int nearest_tentacle(const MemoryOrb& orb) const;
  void layout();
  void set_active(MemoryOrb* orb);
  void choose(MemoryOrb* orb);
  void activate(const std::string& id);
  void rebuild_orbs(std::string_view focus_id);

  // PlayerHost: the title creature never gets hurt and shows no texts.
  void on_player_hurt(float, std::string_view, bool) override {}
  void spawn_text(Vec2, std::string_view, Color, int) override {}

  void ready() override;
  void exit_tree() override;
  void update(float delta) override;
  void draw(Canvas& canvas) override;

 private:
  void build_orbs();
  // Fills oggle_shapes_ with what holds all of Oggle's drawing, in target pixels.
  void oggle_shapes(const Transform2D& world);
  void pose_oggle();
  void open_sub_screen(std::unique_ptr<Control> screen, std::string_view from);
  void on_sub_screen_closed();
  void on_pointer_changed(bool pointer);
  void focus_at_frame_end(std::string id);
  void start_run(Json record);

  GameContext& context_;
  Rng rng_;
  Camera2D* camera_ = nullptr;
  CanvasLayer* vignette_layer_ = nullptr;
  UiLayer* orb_layer_ = nullptr;
  ScaledLayer* sub_layer_ = nullptr;
  Control* title_box_ = nullptr;
  NodeRef<Control> sub_screen_;
  NodeRef<Label> hint_;
  std::vector<float> orb_angles_;  // radians, beside `orbs`
  Vec2 laid_out_for_{-1, -1};
  ConnectionId pointer_conn_ = 0;
  std::unique_ptr<TitleBackdrop> backdrop_;
  // This frame's motes and Oggle's shapes, kept for their capacity.
  std::vector<TitleBackdrop::Mote> dust_drawn_;
  std::vector<Capsule> oggle_shapes_;
};

}  // namespace umbra
