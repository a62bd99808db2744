/*
 * Ties the node tree, the player's input and the run director into one run. The constructor builds
 * the world's nodes and then the director; ready() saves the tree's speed and pause, wires the
 * settings and begins the run, and exit_tree() puts both back. Each update() passes the controls
 * to the creature, fades shake and hurt tint and places the camera before the director takes its
 * step. Wherever the tree is used it may be null, and time, pause and view size then fall back to
 * fixed answers.
 */
#include "game/run/game_screen.h"

#include <cmath>

#include "game/art/art.h"
#include "game/audio/sfx.h"
#include "game/entities/darkness.h"
#include "game/entities/floating_text.h"
#include "game/input/virtual_joystick.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "game/ui/hud.h"
#include "platform/input.h"
#include "platform/input_map.h"

namespace umbra {

namespace {

constexpr Color FLOOR_SURROUND{0.03f, 0.02f, 0.05f};
constexpr Color FLOOR_FILL{0.08f, 0.06f, 0.12f};
constexpr Color GRID_LINE{1.0f, 1.0f, 1.0f, 0.035f};
constexpr Color ARENA_BORDER{0.55f, 0.3f, 0.8f, 0.6f};
constexpr float FLOOR_SURROUND_REACH = 800.0f;
constexpr float GRID_STEP = 100.0f;
constexpr float SHAKE_DECAY = 30.0f;
constexpr float VIGNETTE_FADE = 1.8f;  // opacity per second
constexpr float SHAKE_MIN = 0.05f;
constexpr float CAMERA_SMOOTHING = 8.0f;

}  // namespace

GameScreen::GameScreen(GameContext& context, GameScreenOptions options) : Node("Main"), context_(context) {
  // A seeded context gives a repeatable generator whose seed still differs from the context's own,
  // since XOR with a nonzero constant changes it.
  if (context_.has_seed) own_general_.set_seed(context_.seed ^ 0x9e3779b97f4a7c15ULL);
  else own_general_.randomize();
  if (Sfx* sfx = context_.sfx)
    sfx_played.connect(*this, [sfx](std::string_view id, float pitch) { sfx->play(id, pitch); });

  // Built in drawing order, back to front; the floor is this node's own draw.
  hazards_layer = add<Node>("Hazards");
  pickups_layer = add<Node>("Pickups");
  enemies_layer = add<Node>("Enemies");
  projectiles_layer = add<Node>("Projectiles");

  player = add<Player>();
  player->host = this;
  player->arena = ARENA;
  player->position = ARENA.center();
  player->headless = context_.headless;
  player->input = context_.input;
  player->settings = context_.settings;
  player->art = context_.art;
  player->actions = context_.settings ? &context_.settings->actions() : nullptr;
  // The handler reads run_ when it fires, not when it is connected, so it may be wired before the
  // director exists. The creature must not die before run_ is set below.
  player->died.connect(*this, [this] { run_->creature_died(); });
  player->pickups_layer = pickups_layer;
  player->thoughts_layer = enemies_layer;
  player->shots_layer = projectiles_layer;
  // The director takes a reference to the creature, so this has to follow the creature's creation,
  // and the HUD further down needs the director in turn.
  run_ = std::make_unique<RunDirector>(context_, static_cast<RunHost&>(*this), *player, ARENA, options.autostart);

  fx_layer = add<Node>("FX");
  darkness = add<Darkness>();
  darkness->player = player;

  camera = add<Camera2D>();
  camera->limit_left = ARENA.position.x - CAMERA_LIMIT_MARGIN;
  camera->limit_top = ARENA.position.y - CAMERA_LIMIT_MARGIN;
  camera->limit_right = ARENA.end().x + CAMERA_LIMIT_MARGIN;
  camera->limit_bottom = ARENA.end().y + CAMERA_LIMIT_MARGIN;
  camera->smoothing_enabled = true;
  camera->smoothing_speed = CAMERA_SMOOTHING;
  camera->zoom = {CAMERA_ZOOM, CAMERA_ZOOM};
  camera->position = player->position;

  joystick_layer = add<CanvasLayer>(1, "JoystickLayer");
  joystick = joystick_layer->add<VirtualJoystick>();

  // Without a HUD hud_ui stays null, which is also how has_screens() answers the director.
  if (!context_.headless) {
    hud_ui = add<Hud>(*run_, *this);
  }
}

GameScreen::~GameScreen() = default;

Rng& GameScreen::general_rng() const {
  return context_.rng ? *context_.rng : const_cast<Rng&>(own_general_);
}

void GameScreen::ready() {
  if (tree()) {
    // The clock's start, speed and pause are taken before begin() sets the run going, so
    // exit_tree() restores what the previous screen left and not a state of the run's own.
    start_ms_ = tree()->time_since_start() * 1000.0;
    entry_time_scale_ = tree()->time_scale;
    entry_paused_ = tree()->paused();
  }
  if (context_.set_clear_color) context_.set_clear_color(CLEAR_COLOR);
  if (Settings* st = context_.settings) {
    st->changed.connect(*this, [this](SettingId key) { on_setting_changed(key); });
    st->orientation_changed.connect(*this, [this](bool portrait) { on_orientation_changed(portrait); });
    st->focus_changed.connect(*this, [this](bool focused) {
      if (!focused) on_focus_lost();
    });
  }
  if (context_.close_requested) context_.close_requested->connect(*this, [this] { run_->closing(); });
  apply_control_layout();
  read_looks();
  apply_orientation(portrait());
  run_->begin();
}

void GameScreen::exit_tree() {
  if (context_.settings) context_.settings->in_wave = false;
  // However the run is left (mid slow motion, with the debug speed changed,
  // from a pause over the how-to popup), the next screen finds the tree as
  // this one found it.
  if (tree()) {
    tree()->time_scale = entry_time_scale_;
    tree()->set_paused(entry_paused_);
  }
}

bool GameScreen::portrait() const { return force_portrait || (context_.settings && context_.settings->portrait()); }

void GameScreen::apply_control_layout() {
  if (Settings* st = context_.settings) {
    joystick->side = st->v(settings::JOYSTICK_SIDE) == StickSide::Right ? "right" : "left";
    // The setting is a percentage: 150 gives a scale of 1.5.
    joystick->radius_scale = float(st->v(settings::JOYSTICK_SIZE)) / 100.0f;
  }
}

void GameScreen::on_setting_changed(SettingId key) {
  using namespace settings;
  // Only values copied into the joystick or this screen need a refresh here. Others, such as the
  // aim mode and pausing on lost focus, are read from the settings at each use.
  if (key == JOYSTICK_SIDE || key == JOYSTICK_SIZE) apply_control_layout();
  if (key == COLORBLIND || key == REDUCE_FLASHING || key == SCREEN_SHAKE || key == DAMAGE_NUMBERS) read_looks();
}

void GameScreen::read_looks() {
  Settings* st = context_.settings;
  // Starts from the defaults so a screen without settings still has looks: plain draw options,
  // shake at 70 percent and damage numbers on.
  draw_options_ = {};
  if (st)
    draw_options_ = {.reduce_flashing = st->v(settings::REDUCE_FLASHING), .colorblind = st->v(settings::COLORBLIND)};
  screen_shake_ = st ? float(st->v(settings::SCREEN_SHAKE)) : 70.0f;
  damage_numbers_ = !st || st->v(settings::DAMAGE_NUMBERS);
}

// --- camera and orientation ------------------------------------------------------

float GameScreen::portrait_zoom(Vec2 view_size) {
  // The larger zoom wins, so the view shows no more than 75% of the landscape width and no more
  // than the arena's height with both margins. For 720 x 1280: the landscape view is 1280 / 1.35 =
  // 948 units wide, so the width asks for 720 / 711 = 1.01; the height asks for 1280 / 1360 =
  // 0.94; the result is 1.01.
  float landscape_width = LANDSCAPE_BASE.x / CAMERA_ZOOM;
  float h_needed = ARENA.size.y + 2.0f * CAMERA_LIMIT_MARGIN;
  return std::max(view_size.x / (landscape_width * PORTRAIT_VIEW_WIDTH), view_size.y / h_needed);
}

float GameScreen::camera_zoom() const {
  if (!portrait()) return CAMERA_ZOOM;
  Vec2 view = tree() ? tree()->view_size() : Vec2{720, 1280};
  return portrait_zoom(view);
}

void GameScreen::apply_orientation(bool portrait) {
  float z = portrait ? portrait_zoom(tree() ? tree()->view_size() : Vec2{720, 1280}) : CAMERA_ZOOM;
  camera->zoom = {z, z};
}

void GameScreen::on_orientation_changed(bool portrait) {
  apply_orientation(portrait);
  // Turning the device in mid wave opens the pause menu, but not over a tree that is already
  // paused, nor in a run driven by its caller.
  if (run_->state() == RunState::WAVE && run_->autostart() && !(tree() && tree()->paused())) run_->open_pause();
}

void GameScreen::on_focus_lost() {
  // With no settings at all, pausing on lost focus counts as wanted.
  bool wanted = !context_.settings || context_.settings->v(settings::PAUSE_UNFOCUSED);
  if (run_->state() == RunState::WAVE && run_->autostart() && !run_->pause_open() && wanted) run_->open_pause();
}

// --- the frame ------------------------------------------------------------------------

void GameScreen::update_aim() {
  Settings* st = context_.settings;
  if (!st || st->v(settings::AIM_MODE) != AimMode::Manual || st->is_mobile()) {
    player->aim_dir = {};
    return;
  }
  Input* in = context_.input;
  Vec2 stick = (in && in->pad_count() > 0) ? Vec2{in->pad_axis(0, 2), in->pad_axis(0, 3)} : Vec2{};
  // Past the dead zone the stick takes over as the aim source. When it is let go, aim_dir keeps
  // its last direction, and the mouse counts again only after input() sees it move.
  if (stick.length() > AIM_STICK_MIN) {
    aim_source = "stick";
    player->aim_dir = stick.normalized();
    return;
  }
  if (aim_source == "mouse" && in && tree()) {
    Vec2 to_mouse = tree()->screen_to_world(in->mouse_position()) - player->position;
    // With the pointer almost on the creature the direction would jump about, or have no length at
    // all, so the last one is kept.
    if (to_mouse.length() > AIM_MOUSE_MIN) player->aim_dir = to_mouse.normalized();
  }
}

void GameScreen::update(float delta) {
  if (use_joystick) {
    player->touch_vector = joystick->vector();
    update_aim();
  }
  // Shake falls by 30 a second, so the strongest hit's 14 is gone in just under half a second. The
  // setting scales only the camera's offset: a shake of 10 at 70 percent moves it by up to 7 units
  // on each axis.
  shake = std::max(shake - SHAKE_DECAY * delta, 0.0f);
  if (hurt_vignette_ > 0.0f) hurt_vignette_ = std::max(hurt_vignette_ - VIGNETTE_FADE * delta, 0.0f);
  float amount = shake * screen_shake_ / 100.0f;
  if (amount > SHAKE_MIN) {
    // Shake is a look only: it draws from its own generator so a run plays
    // the same whatever the shake setting.
    camera->offset = Vec2{shake_rng_.randf_range(-1.0f, 1.0f), shake_rng_.randf_range(-1.0f, 1.0f)} * amount;
  } else {
    camera->offset = {};
  }
  camera->position = player->position;

  if (slowmo_left_ > 0.0f && tree()) {
    float scale = std::max(tree()->time_scale, 0.01f);
    // Dividing by the time scale turns the slowed delta back into real seconds: at 0.35 a delta of
    // 0.007 counts as 0.02. The floor of 0.01 on the scale prevents a division by zero.
    slowmo_left_ -= delta / scale;
    if (slowmo_left_ <= 0.0f) {
      slowmo_left_ = -1.0f;
      tree()->time_scale = pre_slowmo_;
    }
  }
  run_->update(delta);
}

// --- what the creature tells ------------------------------------------------------------

void GameScreen::on_player_hurt(float dmg, std::string_view source, bool feedback) {
  // The director hears of every hit; `feedback` gates only the shake, tint and rumble.
  run_->creature_hurt(dmg, source);
  if (!feedback) return;
  // 10 damage shakes by 4 + 6 = 10, and the cap of 14 is reached at about 17 damage.
  add_shake(std::clamp(4.0f + 0.6f * dmg, 4.0f, 14.0f));
  if (!headless()) {
    // 5 damage gives 0.4 + 0.15 = 0.55, and the cap of 0.65 is reached just above 8; reduced
    // flashing halves the result. Taking the maximum below keeps a weak hit from dimming a
    // stronger one's tint.
    float peak = std::clamp(0.4f + 0.03f * dmg, 0.4f, 0.65f);
    if (draw_options_.reduce_flashing) peak *= 0.5f;
    hurt_vignette_ = std::max(hurt_vignette_, peak);
  }
  if (run_->autostart() && context_.settings) context_.settings->rumble(0.4f, 0.6f, 140);
}

// --- the director's host ------------------------------------------------------------------

void GameScreen::start_slow_motion() {
  if (!tree()) return;
  // The slowdown multiplies the current speed, so a game running at 2 drops to 0.7 and returns to
  // 2.
  pre_slowmo_ = tree()->time_scale;
  tree()->time_scale = pre_slowmo_ * BOSS_SLOWMO;
  slowmo_left_ = BOSS_SLOWMO_TIME;
}

void GameScreen::end_slow_motion() {
  // Only ever raises the speed: a scale already at or above the saved one is left alone.
  if (tree() && tree()->time_scale < pre_slowmo_) tree()->time_scale = pre_slowmo_;
}

float GameScreen::time_scale() const { return tree() ? tree()->time_scale : 1.0f; }

void GameScreen::set_controls(bool on) {
  joystick->enabled = on;
  if (!on) joystick->reset();
}

void GameScreen::release_controls() { joystick->reset(); }

bool GameScreen::game_paused() const { return tree() && tree()->paused(); }

void GameScreen::pause_game(bool on) {
  if (tree()) tree()->set_paused(on);
}

void GameScreen::clear_darkness() { darkness->clear(); }

// --- input ------------------------------------------------------------------------------

void GameScreen::input(const InputEvent& event) {
  if (event.type == InputType::MouseMotion) aim_source = "mouse";
}

void GameScreen::unhandled_input(const InputEvent& event) {
  Settings* st = context_.settings;
  if (!st || event.handled) return;
  if (!event.is_press()) return;
  RunDirector& run = *run_;
  if (st->debug_on() && run.autostart() && st->is_action_pressed_event(event, GameAction::DebugPanel)) {
    toggle_debug_panel();
    event.set_handled();
    return;
  }
  if (st->is_action_pressed_event(event, GameAction::Pause)) {
    // While a lock is being picked in the shop, Pause leaves that mode first; it takes another
    // press to open the menu.
    if (run.state() == RunState::SHOP && run.shop().lock_picking && !run.pause_open()) {
      run.toggle_lock_pick();  // off again, with the focus back on the lock button
      event.set_handled();
    } else if ((run.state() == RunState::WAVE || run.state() == RunState::SHOP) && !run.pause_open() &&
               run.autostart()) {
      event.set_handled();
      run.open_pause();
    }
    // A Pause press ends here even if neither case took it, and it is then left unhandled.
    return;
  }
  if (run.state() != RunState::WAVE) return;
  // Each ability keeps its own cooldown; a refused press is still taken.
  if (st->is_action_pressed_event(event, GameAction::Recall)) {
    player->use_recall();
    event.set_handled();
  } else if (st->is_action_pressed_event(event, GameAction::Forget)) {
    player->use_forget();
    event.set_handled();
  }
}

// --- drawing -----------------------------------------------------------------------------

void GameScreen::draw(Canvas& canvas) {
  if (headless()) return;
  // The surround as a frame round the arena, not under it: on a CPU
  // rasteriser every full-screen layer costs a good share of the frame.
  const Rect2 out = ARENA.grow(FLOOR_SURROUND_REACH);
  // The top and bottom bands span the full width from -800 to 2600, while the side bands are only
  // as tall as the arena, so the four meet without overlapping.
  canvas.rect(Rect2{out.position, {out.size.x, ARENA.position.y - out.position.y}}, FLOOR_SURROUND);
  canvas.rect(Rect2{{out.position.x, ARENA.end().y}, {out.size.x, out.end().y - ARENA.end().y}}, FLOOR_SURROUND);
  canvas.rect(Rect2{{out.position.x, ARENA.position.y}, {ARENA.position.x - out.position.x, ARENA.size.y}}, FLOOR_SURROUND);
  canvas.rect(Rect2{{ARENA.end().x, ARENA.position.y}, {out.end().x - ARENA.end().x, ARENA.size.y}}, FLOOR_SURROUND);
  const Texture* tile = context_.art ? context_.art->tex("arena/floor_tile") : nullptr;
  if (tile) {
    TextureDraw how;
    how.tile = true;
    canvas.texture_rect(tile, ARENA, how);
  } else {
    canvas.rect(ARENA, FLOOR_FILL);
    // The half unit of slack keeps the closing line on the arena's far edge from being lost to
    // rounding.
    for (float x = ARENA.position.x; x <= ARENA.end().x + 0.5f; x += GRID_STEP)
      canvas.line({x, ARENA.position.y}, {x, ARENA.end().y}, GRID_LINE, 2.0f);
    for (float y = ARENA.position.y; y <= ARENA.end().y + 0.5f; y += GRID_STEP)
      canvas.line({ARENA.position.x, y}, {ARENA.end().x, y}, GRID_LINE, 2.0f);
  }
  canvas.rect_outline(ARENA, ARENA_BORDER, 4.0f);

  double ms = tree() ? tree()->time_since_start() * 1000.0 - start_ms_ : 0.0;
  // The sine runs on milliseconds, so the pulse swings between 0 and 1 about every 314 ms (2π /
  // 0.02). Reduced flashing holds it steady at 0.6.
  float pulse = draw_options_.reduce_flashing ? 0.6f : 0.5f + 0.5f * float(std::sin(ms * 0.02));
  draw_spawn_markers(canvas, pulse);
  // Without the art service nothing else draws the creature and thoughts,
  // so their hitboxes stand in to keep a run visible.
  if (debug_hitboxes || !context_.art) draw_hitboxes(canvas);
  float arrival = run_->bosses().arrival_timer;
  if (arrival > 0.0f) {
    // The warning circle starts at radius 60 when the countdown begins, grows by 80 a second and
    // stops at 220 after two seconds.
    float r = std::min(60.0f + (BossSchedule::DELAY - arrival) * 80.0f, 220.0f);
    canvas.circle(player->position, r, Color{0.8f, 0.3f, 1.0f, 0.05f});
  }
}

void GameScreen::draw_spawn_markers(Canvas& canvas, float p) {
  for (const PendingSpawn& s : run_->spawner().pending) {
    if (s.t <= 0.0f) continue;
    float half = s.elite ? 18.0f : 12.0f;
    Color c = s.elite ? Color{1.0f, 0.75f, 0.3f, 0.45f + 0.45f * p} : Color{1.0f, 0.3f, 0.4f, 0.35f + 0.45f * p};
    // The elite's ring has radius 27, just outside the cross, whose arms reach 18 · √2 = 25.5 from
    // the centre.
    if (s.elite) canvas.ring(s.pos, 1.5f * half, c, 2.0f, 24);
    canvas.line(s.pos + Vec2{-half, -half}, s.pos + Vec2{half, half}, c, 4.0f);
    canvas.line(s.pos + Vec2{-half, half}, s.pos + Vec2{half, -half}, c, 4.0f);
  }
}

void GameScreen::draw_hitboxes(Canvas& canvas) {
  canvas.ring(player->position, player->hit_radius, Color{0.3f, 1.0f, 0.4f}, 2.0f, 32);
  canvas.ring(player->position, player->stats.pickup_range, Color{0.3f, 0.7f, 1.0f, 0.5f}, 1.5f, 48);
  // The cast is unchecked, so every child of the thoughts layer must be an Enemy.
  for (auto& c : enemies_layer->children())
    canvas.ring(c->position, static_cast<Enemy*>(c.get())->radius, Color{1.0f, 0.3f, 0.3f}, 2.0f, 24);
}

}  // namespace umbra
