/*
 * Runs the title screen: a ring of orbs around Oggle, who looks and reaches toward the one the
 * player is on. Each frame update() picks the active orb, from the hover in pointer mode or from
 * keyboard focus otherwise. choose() raises busy, plays the swallow animation and hands over to
 * activate(), which starts a run, opens a sub-screen or quits. Closing a sub-screen lowers busy
 * and builds the orbs anew. World zero is the middle of the view, while orb positions are in
 * screen units, so code mixing the two has to convert.
 */
#include "game/menu/main_menu.h"

#include "platform/font.h"

#include <algorithm>
#include <cmath>

#include "game/art/art.h"
#include "game/audio/music.h"
#include "game/menu/memory_orb.h"
#include "game/menu/title_backdrop.h"
#include "game/services/settings.h"
#include "game/ui/prompt_label.h"
#include "game/ui/run_setup.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/tween.h"
#include "platform/ui/containers.h"
#include "platform/ui/ui_layer.h"

namespace umbra {

namespace {

constexpr Color DUST_COLOR{1.0f, 0.7f, 0.95f};
constexpr Color HINT_COLOR{1, 1, 1, 0.35f};
// Room kept free of dust around the hint's words.
constexpr float HINT_CLEARANCE = 6;
// Pixels added round Oggle's bound for the canvas's antialiasing fringe.
constexpr float OGGLE_FRINGE = 2;
// "ui_click" three semitones up marks the current orb changing.
const float HOVER_PITCH = std::pow(2.0f, 3.0f / 12.0f);

// The vignette over the box round Oggle; elsewhere the floor carries it
// baked in. Drawn in a layer of its own, over Oggle and under the orbs.
class VignetteOverlay final : public Node {
 public:
  explicit VignetteOverlay(const TitleBackdrop& backdrop) : Node("Vignette"), backdrop_(backdrop) {}
  void draw(Canvas& canvas) override { backdrop_.draw_vignette(canvas); }

 private:
  const TitleBackdrop& backdrop_;
};

}  // namespace

// Gives null for an id that isn't in the table. build_orbs relies on each id in the layouts being
// there.
const OrbEntry* orb_entry(std::string_view id) {
  for (const OrbEntry& e : ORB_ENTRIES)
    if (e.id == id) return &e;
  return nullptr;
}

std::span<const OrbPlace> orb_layout(bool mobile_or_web, bool saved_run) {
  if (mobile_or_web) return saved_run ? std::span<const OrbPlace>(LAYOUT_MOBILE) : std::span<const OrbPlace>(LAYOUT_MOBILE_NO_CONTINUE);
  return saved_run ? std::span<const OrbPlace>(LAYOUT_FULL) : std::span<const OrbPlace>(LAYOUT_NO_CONTINUE);
}

MainMenu::MainMenu(GameContext& context)
    : Node("MainMenu"), context_(context), backdrop_(std::make_unique<TitleBackdrop>()) {
  // With a seed given, the dust and the orbs' tau values come out the same each time, as both are
  // drawn from rng_.
  if (context_.has_seed) rng_.set_seed(context_.seed);
  else rng_.randomize();
  if (Music* music = context_.music)
    music_requested.connect(*this, [music](std::string_view ctx) { music->playback().play_context(ctx); });
}

MainMenu::~MainMenu() = default;

Vec2 MainMenu::visible_size() const { return tree() ? tree()->view_size() : Vec2{1280, 720}; }

// Also the centre of the ellipse the orbs sit on, and the point from which reach and angles are
// measured.
Vec2 MainMenu::oggle_screen_position() const {
  Vec2 s = visible_size();
  return {s.x * 0.5f, s.y * OGGLE_Y};
}

Control* MainMenu::sub_screen() const { return sub_screen_.get(); }
Control* MainMenu::orb_layer_root() const { return orb_layer_ ? orb_layer_->root() : nullptr; }
Control* MainMenu::sub_screen_root() const { return sub_layer_ ? sub_layer_->root() : nullptr; }

MemoryOrb* MainMenu::orb(std::string_view id) const {
  for (MemoryOrb* o : orbs)
    if (o->id == id) return o;
  return nullptr;
}

void MainMenu::ready() {
  // The tree's pause belongs to the whole game, so one still in force from before would carry over
  // into the menu.
  tree()->set_paused(false);
  if (context_.settings)
    pointer_conn_ = context_.settings->pointer_changed.connect(*this, [this](bool p) { on_pointer_changed(p); });
  if (context_.set_clear_color) context_.set_clear_color(CLEAR_COLOR);

  camera_ = add<Camera2D>();
  // At the origin the camera puts world zero in the middle of the view. layout() and the dust test
  // in draw() both count on that.
  camera_->position = {};
  camera_->make_current();

  oggle = add<Player>();
  oggle->host = this;
  oggle->art = context_.art;
  oggle->settings = context_.settings;
  oggle->headless = context_.headless;
  oggle->arena = Rect2{-5000, -5000, 10000, 10000};
  oggle->active = false;
  oggle->set_size_scale(OGGLE_SCALE);
  oggle->size_scale = OGGLE_SCALE;

  // The layer numbers set the stacking: the vignette at 1 covers Oggle, the orbs at 2 stay clear
  // of it, and sub-screens at 10 lie over both.
  vignette_layer_ = add<CanvasLayer>(1, "VignetteLayer");
  vignette_layer_->add<VignetteOverlay>(*backdrop_);

  orb_layer_ = add<UiLayer>(2, "OrbLayer");
  Control* root = orb_layer_->root();
  root->set_theme(&ui::theme());
  auto* stack = root->add<VBoxContainer>("Title");
  stack->set_separation(-6);
  stack->mouse_filter = MouseFilter::Ignore;
  stack->set_anchors_preset(LayoutPreset::TopWide);
  stack->offsets = {0, 18, 0, 18};
  auto name = ui::title("UMBRAKIN", 64);
  name->add_constant_override("outline_size", 10);
  name->mouse_filter = MouseFilter::Ignore;
  stack->add_child(std::move(name));
  auto starring = ui::label("Starring Oggle", 22, ui::MUTED, HAlign::Center);
  // The title, this line and the hint ignore the mouse so that they can't take the hover from an
  // orb beneath them.
  starring->mouse_filter = MouseFilter::Ignore;
  stack->add_child(std::move(starring));
  title_box_ = stack;
  if (context_.settings && !context_.settings->is_mobile()) {
    Settings* s = context_.settings;
    // The text is given as a function and not as a string, so it can be asked for again when the
    // device or the bindings change.
    auto hint = ui::prompt_label(s, [s] { return s->nav_prompt(false); }, 16, HINT_COLOR, HAlign::Right);
    hint->set_name("Hint");
    hint->mouse_filter = MouseFilter::Ignore;
    hint->set_anchors_preset(LayoutPreset::BottomWide);
    hint->offsets = {20, -40, -20, -14};
    hint->vertical_alignment = VAlign::Bottom;
    hint_ = root->add_child(std::move(hint));
  }

  sub_layer_ = add<ScaledLayer>(context_.settings, 10, "SubScreens");

  dust.resize(DUST);
  // draw() refills this list each frame with at most one entry per mote, so reserving DUST here
  // means it doesn't allocate while drawing.
  dust_drawn_.reserve(DUST);
  oggle_shapes_.reserve(64);
  for (Mote& m : dust) {
    m.pos = {rng_.randf_range(-900.0f, 900.0f), rng_.randf_range(-600.0f, 600.0f)};
    m.speed = rng_.randf_range(6.0f, 22.0f);
    m.radius = rng_.randf_range(1.0f, 3.0f);
    m.phase = rng_.randf_range(0.0f, TAU);
  }

  // Order matters from here on: the orbs need the orb layer made above, layout() needs both the
  // orbs and Oggle, and the focus request looks up an orb that has to exist.
  build_orbs();
  layout();
  music_requested.emit("menu");
  // A saved run puts the focus on Continue, so the first confirm press resumes it.
  focus_at_frame_end(orb("continue") ? "continue" : "play");
}

void MainMenu::exit_tree() {
  if (context_.settings && pointer_conn_) context_.settings->pointer_changed.disconnect(pointer_conn_);
  // 0 stands for no connection, so a second call doesn't disconnect again.
  pointer_conn_ = 0;
  Node::exit_tree();
}

// --- orbs and layout -------------------------------------------------------------

void MainMenu::build_orbs() {
  bool mobile = context_.settings && (context_.settings->is_mobile() || context_.settings->is_web());
  bool saved = context_.profile && context_.profile->has_saved_run();
  Control* root = orb_layer_->root();
  // orbs and orb_angles_ run in parallel: layout() reads both by the same index, so they are
  // cleared and filled together.
  orbs.clear();
  orb_angles_.clear();
  for (const OrbPlace& place : orb_layout(mobile, saved)) {
    const OrbEntry* e = orb_entry(place.id);
    MemoryOrbDesc d;
    d.id = std::string(e->id);
    d.label_text = std::string(e->label);
    d.tint = e->tint;
    d.radius = e->radius;
    d.tau = rng_.randf_range(0.0f, 10.0f);
    d.art = context_.art;
    d.settings = context_.settings;
    auto* o = root->add<MemoryOrb>(d);
    o->set_name("Orb_" + d.id);
    o->mouse_entered.connect(*this, [this, o] {
      // While a choice is being played out or a sub-screen is open, the hover stays as it was.
      if (busy) return;
      hovered_orb = o;
      // Focus follows the mouse, so a switch to keys or a pad starts from the orb last pointed at.
      if (context_.settings && context_.settings->pointer()) o->grab_focus();
    });
    o->mouse_exited.connect(*this, [this, o] {
      if (busy) return;
      // The next orb's enter may arrive before this orb's leave. Without the comparison the late
      // leave would wipe out the new hover.
      if (hovered_orb == o) hovered_orb = nullptr;
    });
    o->pressed.connect(*this, [this, o] { choose(o); });
    orbs.push_back(o);
    orb_angles_.push_back(place.angle_deg * PI / 180.0f);
  }
}

void MainMenu::layout() {
  Vec2 size = visible_size();
  // update() compares the view with this size and calls layout() again when they differ.
  laid_out_for_ = size;
  Vec2 c = oggle_screen_position();
  for (size_t i = 0; i < orbs.size(); ++i) {
    float a = orb_angles_[i];
    MemoryOrb* o = orbs[i];
    o->outward = {std::cos(a), std::sin(a)};
    // The orbit is scaled by the view's width and height separately, so it is an ellipse that
    // follows the window's shape. Y grows downward, so an angle of 90 degrees puts an orb below
    // Oggle.
    o->home = c + Vec2{std::cos(a) * size.x * ORBIT.x, std::sin(a) * size.y * ORBIT.y};
    o->absorb_to = o->home;
    // A step of zero time lets the orb take up its new home now, without moving its animation on.
    o->update(0.0f);
  }
  // Converts screen to world: in a 1280x720 view the centre's x of 640 becomes 0.
  if (oggle) oggle->position = c - size * 0.5f;
}

// Builds the ring again from the present state of the profile. The pointers to the old orbs are
// dropped first, so nothing in the menu still refers to them once they are freed.
void MainMenu::rebuild_orbs(std::string_view focus_id) {
  if (oggle && reach_tentacle >= 0) oggle->release_reach(reach_tentacle);
  reach_tentacle = -1;
  active_orb = nullptr;
  hovered_orb = nullptr;
  for (MemoryOrb* o : orbs) {
    if (o->has_focus()) o->release_focus();
    o->hide();
    // Queued and not deleted on the spot, because this can run inside a callback that belongs to
    // the chosen orb, such as the end of its tween. Until then the old orbs are hidden and hold no
    // focus.
    o->queue_free();
  }
  build_orbs();
  layout();
  focus_at_frame_end(std::string(focus_id));
}

void MainMenu::focus_at_frame_end(std::string id) {
  // The id is captured by value, as the call may run after this function has returned. The orb is
  // looked up only then, so a rebuild in between can't leave a stale pointer. An unknown id falls
  // back to the first orb.
  auto give = [this, id] {
    MemoryOrb* o = orb(id);
    if (!o && !orbs.empty()) o = orbs.front();
    if (o) o->grab_focus();
  };
  if (tree()) tree()->call_deferred(*this, give);
  else give();
}

float MainMenu::full_reach(const MemoryOrb& o) const {
  float d = o.home.distance_to(oggle_screen_position());
  // The tip is to end 0.6 of a radius short of the orb's centre, which is inside its rim. Dividing
  // by OGGLE_SCALE turns screen distance into Oggle's own units, and the part before the
  // tentacle's root is taken off.
  float length = (d - 0.6f * o.radius) / OGGLE_SCALE - Player::tentacle_root_offset();
  // The result is a factor on the normal tentacle length. It never falls below 1, so a close orb
  // doesn't shorten the tentacle.
  return std::max(1.0f, length / Player::TENTACLE_LENGTH);
}

int MainMenu::nearest_tentacle(const MemoryOrb& o) const {
  float a = (o.home - oggle_screen_position()).angle();
  int best = -1;
  float best_diff = 0.0f;
  for (int i : Player::WEAPON_TENTACLES) {
    // Wrapping keeps the difference on the short way round: 3.1 and -3.1 are about 0.08 apart, not
    // 6.2. On a tie the earlier tentacle stays.
    float diff = std::fabs(wrap_angle(Player::tentacle_base_angle(i) - a));
    if (best < 0 || diff < best_diff) {
      best = i;
      best_diff = diff;
    }
  }
  return best;
}

// Null clears the choice and leaves no orb dimmed. update() calls this only when the orb changes,
// so the sound plays once per change and not each frame.
void MainMenu::set_active(MemoryOrb* o) {
  active_orb = o;
  for (MemoryOrb* each : orbs) {
    each->active = each == o;
    each->dim = o != nullptr && each != o;
  }
  // The old tentacle is let go before a new one is picked; otherwise it would stay stretched
  // toward the former orb.
  if (oggle && reach_tentacle >= 0) oggle->release_reach(reach_tentacle);
  reach_tentacle = -1;
  if (o) {
    reach_tentacle = nearest_tentacle(*o);
    sfx_played.emit("ui_click", HOVER_PITCH);
  }
}

// --- each frame ------------------------------------------------------------------

void MainMenu::update(float delta) {
  t += delta;
  for (Mote& m : dust) {
    m.pos.y -= m.speed * delta;
    // Motes start between -600 and 600 and wrap at 620, so one that leaves at the top comes back
    // in from the bottom.
    if (m.pos.y < -620.0f) m.pos.y = 620.0f;
  }
  // Checked before the early return, so a resized window is laid out again even while a sub-screen
  // is open.
  if (visible_size() != laid_out_for_) layout();
  // During a choice the pose set by choose() has to hold, so neither the active orb nor the pose
  // is recomputed.
  if (busy || sub_screen_open()) return;

  bool pointer = !context_.settings || context_.settings->pointer();
  input_mode = pointer ? "mouse" : "nav";
  MemoryOrb* wanted = nullptr;
  if (pointer) {
    wanted = hovered_orb;
  } else if (tree()) {
    // When the focus is on something that isn't an orb, or on nothing, wanted stays null and the
    // active orb is cleared.
    Control* f = ui_focus_owner(*tree());
    for (MemoryOrb* o : orbs)
      if (o == f) wanted = o;
  }
  if (wanted != active_orb) set_active(wanted);
  pose_oggle();
}

void MainMenu::pose_oggle() {
  if (!oggle) return;
  if (MemoryOrb* o = active_orb) {
    Vec2 v = screen_to_world(o->home) - oggle->position;
    oggle->look_override = v.normalized();
    // Hovering stretches only part of the way from the normal length to the orb. If HOVER_REACH
    // were 0.5, a full reach of 3 would give 2; choose() goes the whole way.
    oggle->reach_toward(reach_tentacle, v.angle(), 1.0f + HOVER_REACH * (full_reach(*o) - 1.0f));
    // Swings between 0.3 and 0.9, about once every 1.6 seconds.
    float pulse = 0.6f + 0.3f * std::sin(4.0f * t);
    if (o->id == "play" || o->id == "continue") oggle->recall_glow = GLOW_DURATION * pulse;
    else if (o->id == "quit") oggle->forget_glow = GLOW_DURATION * pulse;
    return;
  }
  if (input_mode == "mouse" && context_.input) {
    Vec2 m = screen_to_world(context_.input->mouse_position()) - oggle->position;
    // The look gets stronger with distance: 50 units or less gives 0.2, 125 gives 0.5, and 250 or
    // more gives 1.
    oggle->look_override = m.normalized() * std::clamp(m.length() / 250.0f, 0.2f, 1.0f);
    return;
  }
  oggle->look_override = {};
}

// --- choosing ------------------------------------------------------------------------

void MainMenu::choose(MemoryOrb* o) {
  if (!o || busy || sub_screen_open()) return;
  // Raised before anything else, so a second press, a hover or update() can't interfere. It is
  // lowered in on_sub_screen_closed(); starting a run or quitting leaves it up.
  busy = true;
  // A press can arrive before update() has made this orb active, and the reach below needs the
  // tentacle that set_active() picks.
  if (!o->active || active_orb != o) set_active(o);
  Vec2 v = screen_to_world(o->home) - oggle->position;
  oggle->look_override = v.normalized();
  // Goes 5% past the full reach, so the tentacle ends deeper in the orb than the measured point.
  oggle->reach_toward(reach_tentacle, v.angle(), full_reach(*o) * 1.05f);
  if (o->id == "play" || o->id == "continue") {
    oggle->recall_glow = GLOW_DURATION * 1.2f;
    sfx_played.emit("recall", 1.0f);
  } else if (o->id == "quit") {
    oggle->forget_glow = GLOW_DURATION * 1.2f;
    sfx_played.emit("forget", 1.0f);
  } else {
    sfx_played.emit("pickup", 1.0f);
  }
  // The orb is pulled 35% of the way toward Oggle: from 400 units away it moves 140.
  o->absorb_to = o->home + (oggle_screen_position() - o->home) * 0.35f;
  // Copied because activate() can end in rebuild_orbs(), which gives up the orb and its id with
  // it.
  std::string id = o->id;
  // Outside a tree there are no tweens to wait for, so the animation is set to its end and the
  // choice takes effect at once.
  if (!tree()) {
    o->absorb = 1.0f;
    activate(id);
    return;
  }
  tree()->tweens().create(*o)
      .delay(CHOOSE_PAUSE)
      .set_ease(Ease::Quad, EaseMode::In)
      .property(&o->absorb, 0.0f, 1.0f, SWALLOW_TIME)
      .callback([this, id] { activate(id); });
}

void MainMenu::start_run(Json record) {
  // The record has to be in the profile before show_game is called, so the game finds it there
  // when it starts.
  if (context_.profile) context_.profile->pending_run = std::move(record);
  if (context_.show_game) context_.show_game();
}

void MainMenu::activate(const std::string& id) {
  if (id == "play") {
    auto setup = std::make_unique<RunSetup>(context_);
    // Ownership of the chooser passes to the sub-screen layer below, so the start handler holds a
    // reference that turns null if the chooser is gone.
    NodeRef<RunSetup> chooser(setup.get());
    setup->start.connect(*this, [this, chooser](const std::string& weapon, int level) {
      Json record{{"weapon", weapon}, {"level", level}};
      // The key is written only for an endless run; a record without it means a normal one.
      if (RunSetup* s = chooser.get(); s && s->endless_chosen()) record["endless"] = true;
      start_run(std::move(record));
    });
    setup->continue_run.connect(*this, [this] { start_run(Json{{"continue", true}}); });
    setup->closed.connect(*this, [this] { on_sub_screen_closed(); });
    open_sub_screen(std::move(setup), id);
  } else if (id == "continue") {
    start_run(Json{{"continue", true}});
  } else if (id == "codex" || id == "options") {
    const SubScreenFactory& make = id == "codex" ? make_codex : make_options;
    // The close callback is handed to the screen, which may call it after the menu has gone. The
    // reference turns that case into nothing.
    NodeRef<MainMenu> self(this);
    std::unique_ptr<Control> screen;
    if (make) screen = make(context_, [self] {
      if (MainMenu* m = self.get()) m->on_sub_screen_closed();
    });
    if (screen) {
      open_sub_screen(std::move(screen), id);
    } else {
      // Nothing to open: come straight back, as if it had closed at once.
      sub_screen_from = id;
      on_sub_screen_closed();
    }
  } else if (id == "quit") {
    if (context_.quit) context_.quit();
  }
}

void MainMenu::open_sub_screen(std::unique_ptr<Control> screen, std::string_view from) {
  sub_screen_from = std::string(from);
  orb_layer_->root()->hide();
  // The layer owns the screen. sub_screen_ only refers to it, and is what sub_screen(), and
  // through it the guards in the menu, look at.
  sub_screen_ = NodeRef<Control>(sub_layer_->root()->add_child(std::move(screen)));
}

void MainMenu::on_sub_screen_closed() {
  sub_screen_.reset();
  orb_layer_->root()->show();
  busy = false;
  // Copied before the member is cleared, since rebuild_orbs() needs the id afterwards. With no
  // origin recorded the focus goes to Play.
  std::string back = sub_screen_from.empty() ? std::string("play") : sub_screen_from;
  sub_screen_from.clear();
  // Built anew and not just shown again: the chosen orb has been swallowed, and the saved run is
  // asked about afresh, so Continue can appear or vanish.
  rebuild_orbs(back);
}

void MainMenu::on_pointer_changed(bool pointer) {
  // When the mouse comes back into use over an orb that kept its hover, focus is moved there to
  // agree with it.
  if (pointer && hovered_orb && !busy) hovered_orb->grab_focus();
}

// --- background ------------------------------------------------------------------------

void MainMenu::oggle_shapes(const Transform2D& world) {
  // Clearing keeps the vector's memory for the next frame. If Oggle is missing or hidden the list
  // stays empty.
  oggle_shapes_.clear();
  if (!oggle || !oggle->is_visible_in_tree()) return;
  oggle->drawn_shapes(oggle_shapes_);
  // Into target pixels: the world transform turns, scales evenly and moves.
  const float scale = world.uniform_scale();
  // The fringe is added after scaling because it is in target pixels, whatever the size of the
  // world on screen.
  for (Capsule& c : oggle_shapes_) c = Capsule{world.xform(c.a), world.xform(c.b), c.radius * scale + OGGLE_FRINGE};
}

void MainMenu::draw(Canvas& canvas) {
  if (context_.headless) return;
  const Vec2 size = visible_size();
  const Transform2D world = canvas.transform();
  // The hint's text is faint: a mote behind it would show through, on top of
  // the words. Its lines are right-aligned in the label's rectangle.
  Rect2 keep_clear;
  if (Label* h = hint_.get(); h && h->is_visible_in_tree()) {
    Rect2 r = h->screen_rect();
    float w = 0;
    for (const std::string& line : h->lines()) w = std::max(w, h->get_font().line_width(line, h->font_size()));
    // With the label's right edge at 1260 and a longest line of 300, the words start at 960 and
    // the kept area runs from 954 to 1266. Without a visible hint the width stays 0 and no mote is
    // skipped.
    keep_clear = Rect2{{r.end().x - w, r.position.y}, {w, r.size.y}}.grow(HINT_CLEARANCE);
  }
  dust_drawn_.clear();
  for (const Mote& m : dust) {
    Vec2 p = m.pos + Vec2{14.0f * std::sin(0.7f * t + m.phase), 0.0f};
    // Half the view takes the mote from world to screen units, where the hint's rectangle is.
    // Growing by the radius keeps the mote's edge out too, not just its centre.
    if (keep_clear.size.x > 0 && keep_clear.grow(m.radius).has_point(p + size * 0.5f)) continue;
    // The opacity twinkles between 0.05 and 0.45, and each mote's phase keeps them out of step.
    dust_drawn_.push_back({p, m.radius, DUST_COLOR.with_alpha(0.25f + 0.2f * std::sin(1.5f * t + m.phase))});
  }
  TitleBackdrop::View view{
      .size = size,
      .world = world,
      .halo_centre = oggle ? oggle->position : Vec2{},
      .floor = context_.art && !context_.art->headless() ? context_.art->tex("arena/floor_tile") : nullptr};
  // Has to run before draw_floor(), which gets this frame's shapes and the same world transform.
  oggle_shapes(world);
  backdrop_->draw_floor(canvas, view, oggle_shapes_, dust_drawn_);
}

}  // namespace umbra
