/*
 * Runs one play of the game as a scene node, from the stored start record to victory, death or
 * leaving. The constructor builds the layers, player, camera and joystick; ready() hooks up the
 * settings signals and either begins a run from the profile or waits for a caller to start waves.
 * Each start_wave() resets the wave's tallies and starts the spawner and boss schedule, update()
 * ticks them while the state is WAVE, and end_wave() clears the arena and leads to the shop or to
 * WON. Entities report kills, injuries and pickups back here, where they feed the tallies, camera
 * shake and rumble. Pause, slow motion and the how-to popup share the tree's pause flag and time
 * scale, which exit_tree() puts back.
 */
#include "game/run/main.h"

#include <cmath>
#include <cstdio>

#include "game/art/art.h"
#include "game/audio/music.h"
#include "game/audio/sfx.h"
#include "game/entities/darkness.h"
#include "game/entities/floating_text.h"
#include "game/input/virtual_joystick.h"
#include "game/run/playtest.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "game/ui/hud.h"
#include "platform/input.h"
#include "platform/input_map.h"
#include "platform/log.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

constexpr Color FLOOR_SURROUND{0.03f, 0.02f, 0.05f};
constexpr Color FLOOR_FILL{0.08f, 0.06f, 0.12f};
constexpr Color GRID_LINE{1.0f, 1.0f, 1.0f, 0.035f};
constexpr Color ARENA_BORDER{0.55f, 0.3f, 0.8f, 0.6f};
constexpr float FLOOR_SURROUND_REACH = 800.0f;
constexpr float GRID_STEP = 100.0f;
// Shake units lost per second: a death shake of 14 is gone after about 0.47 seconds.
constexpr float SHAKE_DECAY = 30.0f;
constexpr float VIGNETTE_FADE = 1.8f;  // opacity per second
// Compared with the shake after the player's percentage is applied; at or below it the camera
// offset is set to exactly zero.
constexpr float SHAKE_MIN = 0.05f;
constexpr float CAMERA_SMOOTHING = 8.0f;
constexpr float DEATH_SHAKE = 14.0f;
constexpr float ELITE_KILL_SHAKE = 5.0f;
constexpr float BOSS_KILL_SHAKE = 16.0f;
constexpr float FRAGMENT_SPREAD = 0.6f;  // share of the parent's radius
constexpr float FRAGMENT_PUSH = 320.0f;
// Shown when Continue found a saved run it could not read.
constexpr std::string_view UNREADABLE_SAVE_TEXT = "Your saved run could not be read. A new run begins.";
constexpr Color UNREADABLE_SAVE_COLOR{1.0f, 0.55f, 0.45f};

}  // namespace

const char* state_name(Main::State s) {
  switch (s) {
    case Main::State::NOT_STARTED: return "NOT_STARTED";
    case Main::State::WAVE: return "WAVE";
    case Main::State::SHOP: return "SHOP";
    case Main::State::DEAD: return "DEAD";
    case Main::State::WON: return "WON";
  }
  // Reached only by a value outside the enumerators, such as a bad cast.
  return "?";
}

// Builds one line for logs. snprintf cuts at the buffer's end instead of overrunning it, and
// without a player the health reads 0.0/0.0.
std::string run_summary(const Main& m) {
  char line[160];
  std::snprintf(line, sizeof line, "wave %d, state %s, kills %d, health %.1f/%.1f", m.wave, state_name(m.state),
                m.run_kills, m.player ? double(m.player->hp) : 0.0, m.player ? double(m.player->max_hp()) : 0.0);
  return line;
}

Main::Main(GameContext& context, MainOptions options)
    : Node("Main"), autostart(options.autostart), context_(context) {
  if (context_.has_seed) {
    rng.set_seed(context_.seed);
    // The changed seed keeps the two generators from drawing the same sequence, while a given seed
    // still repeats both.
    own_general_.set_seed(context_.seed ^ 0x9e3779b97f4a7c15ULL);
  } else {
    rng.randomize();
    own_general_.randomize();
  }
  // Gives mods valid values from the start; set_level() replaces them once the level is known.
  mods = data::level(0);
  // Room for a full endless crowd and a few more, so the list need not reallocate while it stays
  // within that size.
  spawner.pending.reserve(size_t(data::ENDLESS.crowd_max) + 8);
  // The handler holds the bare service pointer, so the sound service must outlive this connection.
  if (Sfx* sfx = context_.sfx)
    sfx_played.connect(*this, [sfx](std::string_view id, float pitch) { sfx->play(id, pitch); });

  // Built in drawing order, back to front; the floor is this node's own draw.
  hazards_layer = add<Node>("Hazards");
  pickups_layer = add<Node>("Pickups");
  enemies_layer = add<Node>("Enemies");
  projectiles_layer = add<Node>("Projectiles");

  // Added after the thoughts and shots, so it is drawn over them, and so the layer pointers handed
  // to it below are already set.
  player = add<Player>();
  player->host = this;
  player->arena = ARENA;
  player->position = ARENA.center();
  player->headless = context_.headless;
  player->input = context_.input;
  player->settings = context_.settings;
  player->art = context_.art;
  player->actions = context_.settings ? &context_.settings->actions() : nullptr;
  player->died.connect(*this, [this] { on_player_died(); });
  player->pickups_layer = pickups_layer;
  player->thoughts_layer = enemies_layer;
  player->shots_layer = projectiles_layer;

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

  // A headless run has no HUD, and show_how_to() checks for that before it pauses anything.
  if (!context_.headless) {
    hud_ui = add<Hud>(*this);
  }
}

// Defaulted here, where Playtest is a complete type, which destroying a unique_ptr to it requires.
Main::~Main() = default;

// The context's generator wins when there is one; the seeded own generator is only a fallback. The
// cast is needed because drawing a number changes the generator while this method is const.
Rng& Main::general_rng() const {
  return context_.rng ? *context_.rng : const_cast<Rng&>(own_general_);
}

void Main::ready() {
  if (tree()) {
    // draw() measures the marker pulse from this moment. The scale and pause flag saved next to it
    // are what exit_tree() restores.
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
  if (context_.close_requested)
    context_.close_requested->connect(*this, [this] {
      // A run that died or was won has already finished its playtest record, so only a live one is
      // closed here.
      if (playtest && (state == State::WAVE || state == State::SHOP)) playtest->finish("closed the game");
    });
  // The signals above report later changes only, so the present settings are read once here,
  // before the run starts.
  apply_control_layout();
  read_looks();
  apply_orientation(portrait());
  if (autostart) {
    begin_from_profile();
  } else {
    // Driven: the caller starts waves itself.
    player->add_weapon("gaze_bolt");
    set_level(0);
  }
}

void Main::exit_tree() {
  if (context_.settings) context_.settings->in_wave = false;
  // However the run is left (mid slow motion, with the debug speed changed,
  // from a pause over the how-to popup), the next screen finds the tree as
  // this one found it.
  if (tree()) {
    tree()->time_scale = entry_time_scale_;
    tree()->set_paused(entry_paused_);
  }
}

void Main::begin_from_profile() {
  // The record is read once and emptied; any key may be missing or of the
  // wrong type, which reads as missing.
  Json record = Json::object();
  if (Profile* pr = context_.profile) {
    if (pr->pending_run.is_object()) record = pr->pending_run;
    // Emptied before any return below, so a later screen does not start from the same record
    // again.
    pr->pending_run = Json::object();
  }
  if (Playtest::enabled(*this)) playtest = std::make_unique<Playtest>(*this);
  int record_level = 0;
  std::string record_weapon;
  auto lvl = record.find("level");
  // Clamped while still a real: a huge number would not survive the cast to int.
  if (lvl != record.end() && lvl->is_number())
    record_level = int(std::clamp(lvl->get<double>(), 0.0, double(data::MAX_LEVEL)));
  auto wpn = record.find("weapon");
  if (wpn != record.end() && wpn->is_string()) record_weapon = wpn->get<std::string>();
  auto endless_key = record.find("endless");
  bool record_endless = endless_key != record.end() && endless_key->is_boolean() && endless_key->get<bool>();
  auto cont = record.find("continue");
  bool wants_continue = cont != record.end() && cont->is_boolean() && cont->get<bool>();
  bool unreadable_save = false;
  if (wants_continue && context_.profile && context_.profile->has_saved_run()) {
    Json saved = context_.profile->load_run();
    // The run resumes in its shop; nothing else happens here.
    if (!saved.empty() && load_run(saved)) {
      if (playtest) playtest->start(true);
      return;
    }
    // The player's file is kept aside, so clearing the saved run below loses nothing.
    context_.profile->keep_saved_run_aside();
    unreadable_save = true;
  }
  // Without a readable saved run a continue starts fresh from this same
  // record, which holds no weapon or level.
  set_level(record_level);
  endless = record_endless;
  // An id that data::weapon() does not know falls back to the first starting weapon. start_weapon
  // keeps the choice, so a restart gives the same one.
  start_weapon = data::weapon(record_weapon) ? record_weapon : std::string(data::STARTING_WEAPONS[0]);
  give_weapon(start_weapon);
  // A debug start leaves the saved run alone, since it belongs to a normal run; a normal start
  // replaces that run and clears it.
  if (context_.settings && context_.settings->debug_on()) apply_debug_start();
  else if (context_.profile) context_.profile->clear_saved_run();
  if (playtest) playtest->start(false);
  start_wave();
  // Comes after start_wave(), which may show a banner of its own and would otherwise replace this
  // one.
  if (unreadable_save) show_banner(std::string(UNREADABLE_SAVE_TEXT), UNREADABLE_SAVE_COLOR, 5.0f);
  // Last, because it pauses the tree: the wave is fully set up behind the popup.
  if (context_.settings && context_.settings->v(settings::SHOW_TIPS)) show_how_to();
}

void Main::show_how_to() {
  // Without a HUD nothing would show it, and the game must not wait for it.
  if (!hud_ui || how_to_open_) return;
  how_to_open_ = true;
  if (context_.settings) context_.settings->block_held_nav();
  if (tree()) tree()->set_paused(true);
  how_to_shown.emit();
}

void Main::how_to_closed() {
  if (!how_to_open_) return;
  how_to_open_ = false;
  if (!paused_by_menu && tree()) tree()->set_paused(false);
}

// The forced flag wins over the settings; with neither, the view is landscape.
bool Main::portrait() const { return force_portrait || (context_.settings && context_.settings->portrait()); }

void Main::apply_control_layout() {
  if (Settings* st = context_.settings) {
    joystick->side = st->v(settings::JOYSTICK_SIDE) == StickSide::Right ? "right" : "left";
    // The setting is a percentage: 100 gives a scale of 1.0 and 150 gives 1.5.
    joystick->radius_scale = float(st->v(settings::JOYSTICK_SIZE)) / 100.0f;
  }
}

void Main::on_setting_changed(SettingId key) {
  using namespace settings;
  // Only settings copied into this node or the joystick need handling here. Others, such as the
  // aim mode, are read afresh where they are used.
  if (key == JOYSTICK_SIDE || key == JOYSTICK_SIZE) apply_control_layout();
  if (key == COLORBLIND || key == REDUCE_FLASHING || key == SCREEN_SHAKE || key == DAMAGE_NUMBERS) read_looks();
}

// Copies the look settings so that frame code need not query them. Without a settings service the
// shake strength is 70 and damage numbers are shown.
void Main::read_looks() {
  Settings* st = context_.settings;
  draw_options_ = {};
  if (st)
    draw_options_ = {.reduce_flashing = st->v(settings::REDUCE_FLASHING), .colorblind = st->v(settings::COLORBLIND)};
  screen_shake_ = st ? float(st->v(settings::SCREEN_SHAKE)) : 70.0f;
  damage_numbers_ = !st || st->v(settings::DAMAGE_NUMBERS);
}

// Keeps level, mods and the player's regeneration in step, so change the level through here.
// Out-of-range levels are clamped, and the player must already exist.
void Main::set_level(int n) {
  level = std::clamp(n, 0, data::MAX_LEVEL);
  mods = data::level(level);
  player->regen_mult = float(mods.regen_mult);
}

// --- camera and orientation ------------------------------------------------------

float Main::portrait_zoom(Vec2 view_size) {
  float landscape_width = LANDSCAPE_BASE.x / CAMERA_ZOOM;
  float h_needed = ARENA.size.y + 2.0f * CAMERA_LIMIT_MARGIN;
  // The larger zoom meets both limits: the view shows at most PORTRAIT_VIEW_WIDTH of the landscape
  // world width, and no more height than the arena with both margins. A smaller zoom would break
  // one of them.
  return std::max(view_size.x / (landscape_width * PORTRAIT_VIEW_WIDTH), view_size.y / h_needed);
}

float Main::camera_zoom() const {
  if (!portrait()) return CAMERA_ZOOM;
  // Without a tree there is no view to measure, so a 720 by 1280 portrait view stands in.
  Vec2 view = tree() ? tree()->view_size() : Vec2{720, 1280};
  return portrait_zoom(view);
}

void Main::apply_orientation(bool portrait) {
  float z = portrait ? portrait_zoom(tree() ? tree()->view_size() : Vec2{720, 1280}) : CAMERA_ZOOM;
  camera->zoom = {z, z};
}

void Main::on_orientation_changed(bool portrait) {
  apply_orientation(portrait);
  // Turning the device in mid-wave opens the pause menu, unless the tree is already paused by that
  // menu or by the how-to popup.
  if (state == State::WAVE && autostart && !(tree() && tree()->paused())) open_pause();
}

void Main::on_focus_lost() {
  // Without settings, losing focus pauses the game. Unlike a turn of the screen, this can open the
  // menu over the how-to popup, whose pause open_pause() remembers.
  bool wanted = !context_.settings || context_.settings->v(settings::PAUSE_UNFOCUSED);
  if (state == State::WAVE && autostart && !pause_open() && wanted) open_pause();
}

// --- pause and leaving ---------------------------------------------------------------

void Main::open_pause() {
  // A second call would store the menu's own pause in paused_before_menu_, and closing the menu
  // would then leave the game stuck.
  if (paused_by_menu) return;
  if (state != State::WAVE && state != State::SHOP) return;
  paused_by_menu = true;
  // The how-to popup may already hold the game paused; Resume gives that back.
  paused_before_menu_ = tree() && tree()->paused();
  if (tree()) tree()->set_paused(true);
  joystick->reset();
  duck_music(true);
  if (context_.settings) context_.settings->block_held_nav();
  pause_changed.emit(true);
}

void Main::close_pause() {
  // Does nothing when the menu is closed, so restart_run() and quit_to_menu() can call it whatever
  // the pause state.
  if (!paused_by_menu) return;
  paused_by_menu = false;
  if (tree()) tree()->set_paused(paused_before_menu_);
  paused_before_menu_ = false;
  duck_music(false);
  pause_changed.emit(false);
}

void Main::restart_run() {
  // A dead or won run was filed when it ended; only a run still being played counts as abandoned.
  if (state == State::WAVE || state == State::SHOP) {
    record_run("abandoned");
    if (playtest) playtest->finish("restarted");
  }
  if (autostart && context_.profile) {
    // A developer run never saved, so the save there belongs to a normal run.
    if (!debug_run) context_.profile->clear_saved_run();
    // Must be set before show_game() below, because the next screen reads it in
    // begin_from_profile().
    context_.profile->pending_run = next_run_record();
  }
  close_pause();
  if (context_.show_game) context_.show_game();
}

void Main::quit_to_menu() {
  // A run that can be continued from its last shop is not filed; one that
  // never reached a shop is abandoned.
  bool saved = context_.profile && context_.profile->has_saved_run();
  if (!saved && (state == State::WAVE || state == State::SHOP)) record_run("abandoned");
  if (playtest && (state == State::WAVE || state == State::SHOP)) playtest->finish("quit to menu");
  close_pause();
  if (context_.show_title) context_.show_title();
}

RunJson Main::next_run_record() const {
  // Holds no "continue" key, so the next run starts fresh with the same weapon and level.
  // "endless" is written only when true, as a missing key reads as false.
  RunJson record{{"weapon", start_weapon}, {"level", level}};
  if (endless) record["endless"] = true;
  return record;
}

// Unlike restart_run(), this files nothing and leaves the saved run as it is.
void Main::try_again() {
  if (autostart && context_.profile) context_.profile->pending_run = next_run_record();
  if (context_.show_game) context_.show_game();
}

// --- the frame ------------------------------------------------------------------------

void Main::update_aim() {
  Settings* st = context_.settings;
  if (!st || st->v(settings::AIM_MODE) != AimMode::Manual || st->is_mobile()) {
    // A zero direction means no manual aim; it is reset each frame so that switching modes leaves
    // no old direction behind.
    player->aim_dir = {};
    return;
  }
  Input* in = context_.input;
  Vec2 stick = (in && in->pad_count() > 0) ? Vec2{in->pad_axis(0, 2), in->pad_axis(0, 3)} : Vec2{};
  // Past the dead zone the stick becomes the aim source and stays so until the mouse moves. When
  // it springs back, aim_dir is not written, so the last direction holds.
  if (stick.length() > AIM_STICK_MIN) {
    aim_source = "stick";
    player->aim_dir = stick.normalized();
    return;
  }
  if (aim_source == "mouse" && in && tree()) {
    Vec2 to_mouse = tree()->screen_to_world(in->mouse_position()) - player->position;
    // With the pointer almost on the player the direction would jump about, or have no length to
    // normalise, so the last one is kept.
    if (to_mouse.length() > AIM_MOUSE_MIN) player->aim_dir = to_mouse.normalized();
  }
}

void Main::update(float delta) {
  // With use_joystick off, the touch vector and aim are not overwritten, so a driving caller can
  // set them itself.
  if (use_joystick) {
    player->touch_vector = joystick->vector();
    update_aim();
  }
  shake = std::max(shake - SHAKE_DECAY * delta, 0.0f);
  if (hurt_vignette > 0.0f) hurt_vignette = std::max(hurt_vignette - VIGNETTE_FADE * delta, 0.0f);
  // The setting is a percentage: a shake of 10 at 70 moves the camera by up to 7 units on each
  // axis.
  float amount = shake * setting_screen_shake() / 100.0f;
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
    // delta is already slowed by the time scale, so dividing gives real seconds: 0.004 at scale
    // 0.25 counts as 0.016. The floor of 0.01 keeps a stopped tree from dividing by zero.
    slowmo_left_ -= delta / scale;
    if (slowmo_left_ <= 0.0f) {
      slowmo_left_ = -1.0f;
      tree()->time_scale = pre_slowmo_;
    }
  }

  // Shake, camera and slow motion above run in every state; the run's clock, spawns and wave
  // endings below run only in a wave.
  if (state != State::WAVE) return;
  run_time += delta;
  // Sums thoughts times seconds, so 10 thoughts over 3 seconds add 30; divided by the wave's
  // length it gives the average crowd.
  wave_crowd += double(thought_count()) * delta;
  wave_time_left = std::max(wave_time_left - delta, 0.0f);
  if (playtest) playtest->frame(delta);
  spawner.update(delta);
  bosses.update(delta);

  // Tested first, because the boss is already down and the clock may be at zero during the outro;
  // either would end the wave too early.
  if (bosses.outro_running()) {
    // The outro runs in real seconds, through its own slow motion.
    float scale = tree() ? tree()->time_scale : 1.0f;
    if (bosses.outro_done(delta / std::max(scale, 0.01f))) end_wave();
  } else if (bosses.down && !bosses.kind.empty() && !bosses.alive()) {
    // The scheduled boss has fallen and no outro is running, so the wave does not wait for its
    // clock.
    end_wave();
  } else if (wave_time_left <= 0.0f) {
    // At time up a living scheduled boss is handled on its own. A boss still on its way, with
    // arrival_timer above zero, holds the wave open until it arrives.
    if (bosses.alive() && !bosses.kind.empty())
      boss_time_up();
    else if (bosses.arrival_timer <= 0.0f)
      end_wave();
  }
}

// --- wave start and end ------------------------------------------------------------------

void Main::reset_wave_stats() {
  // Runs at a wave's start rather than its end, so the finished wave's numbers can still be read
  // in the shop.
  wave_income = 0;
  wave_kills = 0;
  wave_damage = 0.0;
  wave_hurt_by.clear();
  wave_dealt.clear();
  wave_spawned.clear();
  wave_killed.clear();
  wave_crowd = 0.0;
  boss_left = 0.0;
}

void Main::start_wave() {
  // Raised first, since the time limit, memory rate, boss schedule and growth below all depend on
  // the new number.
  ++wave;
  wave_time_left = float(data::wave_time_limit(wave));
  // Fixed for the whole wave from the weapons held now.
  wave_memory_rate = data::memory_rate(wave, int(player->weapons.size()), mods);
  if (wave >= 2) {
    // Maximum and current health rise by the same amount, so the health missing stays the same.
    player->stats.max_hp += float(data::HP_PER_WAVE);
    player->hp += float(data::HP_PER_WAVE);
  }
  // Must precede the music and banner below, which read the boss kind it chooses.
  bosses.start_wave(wave);
  darkness->clear();
  reset_wave_stats();
  // Growth counts from wave 1, which has scale 1.0; wave 3 adds two steps.
  player->set_size_scale(1.0f + float(data::OGGLE_GROWTH_PER_WAVE) * float(wave - 1));
  spawner.start_wave();
  state = State::WAVE;
  state_changed.emit(state);
  if (context_.settings) context_.settings->in_wave = autostart;
  player->active = true;
  joystick->enabled = true;
  if (playtest) playtest->wave_started();

  play_sfx("wave_start");
  play_music(bosses.kind.empty() ? "wave" : "boss", bosses.kind);
  if (!bosses.kind.empty()) {
    const data::EnemyDef* def = data::enemy(bosses.kind);
    std::string name = def ? std::string(def->name) : bosses.kind;
    show_banner(name + " approaches...", Color{0.85f, 0.5f, 1.0f}, 3.5f);
  } else if (wave >= 2) {
    // Wave 1 stays quiet although Stray Thought is new in it.
    std::string names = new_thought_names(wave);
    if (!names.empty()) {
      std::vector<std::string_view> kinds = data::new_enemies_at(wave);
      show_banner("New: " + names, Color{1.0f, 0.75f, 0.5f}, 2.5f, std::move(kinds));
    }
  }
}

void Main::play_music(std::string_view music_context, std::string_view boss_id) {
  // Only a run started by itself plays music; a driven one leaves the music service untouched.
  if (autostart && context_.music) context_.music->play_context(music_context, boss_id);
}

void Main::duck_music(bool on) {
  if (autostart && context_.music) context_.music->set_paused_duck(on);
}

void Main::show_banner(std::string text, Color color, float hold, std::vector<std::string_view> kinds) {
  // Stored before the signal goes out, so the last banner can also be read by code that was not
  // listening.
  last_banner = Banner{std::move(text), color, hold, std::move(kinds)};
  banner_shown.emit(last_banner);
}

// Pickups are left out on purpose, since end_wave() pays them in right after this.
void Main::clear_arena_for_wave_end() {
  // Every child of the thoughts layer is a thought; removal waits for the
  // frame's end, so walking the layer here is safe.
  for (auto& c : enemies_layer->children()) {
    static_cast<Enemy*>(c.get())->vanish();
    c->queue_free();
  }
  for (auto& c : projectiles_layer->children()) c->queue_free();
  for (auto& c : hazards_layer->children()) c->queue_free();
}

void Main::end_wave() {
  if (context_.settings) context_.settings->in_wave = false;
  spawner.clear();
  bosses.outro_timer = -1.0f;
  // The wave may end in the middle of slow motion; the shop must not inherit the slowed time.
  if (tree() && tree()->time_scale < pre_slowmo_) tree()->time_scale = pre_slowmo_;
  // Taken before the clearing below and before the handle is reset, as both would lose the boss's
  // health. With no living boss the share is 0.
  boss_left = bosses.alive() ? double(bosses.boss->hp / std::max(bosses.boss->max_hp, 0.0001f)) : 0.0;
  clear_arena_for_wave_end();
  darkness->clear();
  // No memory is lost at a wave's end: what lies on the floor is paid in.
  collect_floor();
  bosses.boss.reset();
  player->active = false;
  player->heal_full();
  joystick->enabled = false;
  joystick->reset();
  if (context_.settings) context_.settings->block_held_nav();
  if (playtest) playtest->wave_ended();
  if (wave == FINAL_WAVE && endless) {
    // The victory is filed as any other; the run then plays on from its shop.
    play_sfx("victory");
    new_level_unlocked = record_run("won");
    // Snapshot of the totals as they stood at the victory, taken before the endless part of the
    // run adds to them.
    endless_base = {run_kills, run_memories, run_elites, run_bosses, double(run_time)};
    show_banner("Victory", Color{1.0f, 0.85f, 0.55f}, 3.0f);
    open_shop();
  } else if (wave >= FINAL_WAVE && !endless) {
    state = State::WON;
    play_sfx("victory");
    play_music("victory");
    new_level_unlocked = record_run("won");
    if (playtest) playtest->finish("won");
    state_changed.emit(state);
  } else {
    open_shop();
  }
  // Sent last, so listeners find the shop or the victory already set up.
  wave_ended.emit(wave);
}

void Main::on_player_died() {
  // Set first, so update() no longer advances the wave and the code called below sees a finished
  // run.
  state = State::DEAD;
  joystick->enabled = false;
  joystick->reset();
  if (Settings* st = context_.settings) {
    st->in_wave = false;
    st->block_held_nav();
    if (autostart) st->rumble(1.0f, 1.0f, 500);
  }
  add_shake(DEATH_SHAKE);
  play_music("defeat");
  record_run("died");
  if (playtest) playtest->finish("died");
  state_changed.emit(state);
}

// --- entity services ---------------------------------------------------------------------

void Main::on_enemy_killed(Vec2 pos, int value, Enemy* enemy) {
  // Tallies saturate: a hand-edited saved run may start them at the limit.
  sat_add_to(wave_kills, 1);
  sat_add_to(run_kills, 1);
  if (playtest) playtest->killed(enemy);
  // A kill without an enemy object still counts and drops its memories, but cannot be credited to
  // a kind.
  if (!enemy) {
    drop_kill_memories(pos, value, nullptr);
    return;
  }
  wave_killed.add(enemy->kind, 1);
  if (autostart && context_.profile) context_.profile->discover("enemies", enemy->kind);
  if (enemy->elite) {
    sat_add_to(run_elites, 1);
    add_shake(ELITE_KILL_SHAKE);
  }
  if (enemy->is_boss) {
    // Set for any boss, while boss_defeated() runs only for the one on the schedule. update()
    // reads this flag to end the wave.
    bosses.down = true;
    sat_add_to(run_bosses, 1);
    darkness->clear();
    add_shake(BOSS_KILL_SHAKE);
    if (!bosses.kind.empty() && bosses.boss.get() == enemy) boss_defeated(*enemy);
    if (autostart && context_.settings) context_.settings->rumble(0.8f, 1.0f, 600);
  }
  // A boss's memories fall after its defeat started, to lie there through the outro.
  drop_kill_memories(pos, value, enemy);
}

void Main::on_player_hurt(float dmg, std::string_view source, bool feedback) {
  wave_damage += dmg;
  wave_hurt_by.add(source, dmg);
  if (playtest) playtest->hurt(dmg, source);
  // Damage without feedback is still counted in the tallies above; only the shake, vignette and
  // rumble are skipped.
  if (!feedback) return;
  // A hit of 10 gives a shake of 10; the cap of 14 is reached at about 17 damage.
  add_shake(std::clamp(4.0f + 0.6f * dmg, 4.0f, 14.0f));
  if (!headless()) {
    // A hit of 5 gives 0.55 and the cap of 0.65 is reached at about 8 damage; reduced flashing
    // halves the result.
    float peak = std::clamp(0.4f + 0.03f * dmg, 0.4f, 0.65f);
    if (setting_reduce_flashing()) peak *= 0.5f;
    // Taking the larger value keeps a light hit from dimming the flash of a heavier one.
    hurt_vignette = std::max(hurt_vignette, peak);
  }
  if (autostart && context_.settings) context_.settings->rumble(0.4f, 0.6f, 140);
}

void Main::spawn_text(Vec2 pos, std::string_view text, Color color, int size) {
  if (headless() || !setting_damage_numbers()) return;
  auto* t = fx_layer->add<FloatingText>(text, color, size);
  t->position = pos;
}

void Main::collect_shards(int amount) {
  sat_add_to(shards, amount);
  sat_add_to(wave_income, amount);
  sat_add_to(run_memories, amount);
}

// Every child of the thoughts layer is an Enemy (or a boss built on it):
// only the spawner, the boss schedule and the fragment service add to it.
Enemy* Main::spawn_enemy(std::string_view kind, Vec2 pos, bool elite) {
  const data::EnemyDef* def = data::enemy(kind);
  // An unknown kind gives null, so callers must check before using the result.
  if (!def) return nullptr;
  auto e = std::make_unique<Enemy>();
  e->kind = std::string(def->id);
  e->setup(*def, wave, player, this, mods, elite, general_rng());
  if (Art* art = context().art) {
    std::string id = "enemies/" + e->kind;
    // An elite tries its own picture first; when there is none it uses the ordinary one, and
    // custom_elite_art stays unset.
    if (elite) e->sprite = art->tex(id + "_elite");
    if (e->sprite) {
      e->custom_elite_art = true;
    } else {
      e->sprite = art->tex(id);  // none: the thought draws its shape
    }
  }
  wave_spawned.add(def->id, 1);
  e->arena = ARENA;
  e->position = pos;
  // The layer takes ownership; the returned pointer is only borrowed and ends with the node.
  return enemies_layer->add_child(std::move(e));
}

// Null tells the caller to walk the thoughts itself. Either a large crowd or many shots is enough
// to bring the grid into use.
const ThoughtGrid* Main::thought_grid() {
  if (!tree()) return nullptr;
  // A small crowd under few shots is walked faster than the grid is rebuilt;
  // both answer alike.
  if (tree()->group_size("enemies") < GRID_MIN_CROWD && int(projectiles_layer->child_count()) < GRID_MIN_SHOTS)
    return nullptr;
  // Rebuilt only when the crowd's generation has moved on, so queries in between share one build.
  if (grid_generation_ != WorldHost::crowd_generation()) {
    grid_.rebuild(tree()->group("enemies"));
    grid_generation_ = WorldHost::crowd_generation();
  }
  return &grid_;
}

int Main::disguised_count() const {
  int n = 0;
  for (const auto& c : enemies_layer->children())
    if (static_cast<const Enemy&>(*c).disguised) ++n;
  return n;
}

SpawnPace Main::spawn_pace() const {
  // The numbers are copies, but mods is a pointer into this node, so the result must not outlive
  // it.
  return {.wave = wave, .mods = &mods, .wave_time_left = wave_time_left, .boss_up = bosses.up(),
          .boss_outro = bosses.outro_running()};
}

void Main::spawn_fragments(Enemy& parent) {
  if (!parent.def) return;
  for (int k = 0; k < Enemy::FRAGMENTS; ++k) {
    // Checked before each fragment, because each one added fills the crowd: with one place left,
    // only one appears.
    if (thought_count() >= crowd_cap()) return;
    auto e = std::make_unique<Enemy>();
    e->kind = parent.kind;
    // Fragments are set up as ordinary thoughts even when the parent was an elite.
    e->setup(*parent.def, wave, player, this, mods, false, general_rng());
    e->make_fragment();
    if (context_.art) e->sprite = context_.art->tex("enemies/" + e->kind);
    e->arena = ARENA;
    // Steps of a third of a turn, each with its own random turn of up to one radian, so fragments
    // fly apart without a fixed pattern. The draw comes from the run's generator, so it is part of
    // the run's chances.
    Vec2 dir = Vec2::from_angle(TAU * float(k) / 3.0f + rng.randf());
    // A parent of radius 20 puts each fragment 12 units from its centre; the clamp keeps those
    // born at a wall inside the arena.
    e->position = ARENA.clamp_point(parent.position + dir * (parent.radius * FRAGMENT_SPREAD));
    e->knockback = dir * FRAGMENT_PUSH;
    enemies_layer->add_child(std::move(e));
  }
}

void Main::on_ability_used(std::string_view which) {
  if (playtest) playtest->ability(which);
}

// --- input ------------------------------------------------------------------------------

void Main::input(const InputEvent& event) {
  // Any mouse movement takes the aim back from the stick.
  if (event.type == InputType::MouseMotion) aim_source = "mouse";
}

void Main::unhandled_input(const InputEvent& event) {
  Settings* st = context_.settings;
  if (!st || event.handled) return;
  if (!event.is_press()) return;
  if (st->debug_on() && autostart && st->is_action_pressed_event(event, GameAction::DebugPanel)) {
    toggle_debug_panel();
    event.set_handled();
    return;
  }
  if (st->is_action_pressed_event(event, GameAction::Pause)) {
    // While a lock is being picked in the shop, Pause leaves the picking instead of opening the
    // menu.
    if (state == State::SHOP && shop.lock_picking && !pause_open()) {
      toggle_lock_pick();  // off again, with the focus back on the lock button
      event.set_handled();
    } else if ((state == State::WAVE || state == State::SHOP) && !pause_open() && autostart) {
      event.set_handled();
      open_pause();
    }
    // With the menu already open the press is left unhandled, so other listeners can still take
    // it.
    return;
  }
  if (state != State::WAVE) return;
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

void Main::draw(Canvas& canvas) {
  if (headless()) return;
  // The surround as a frame round the arena, not under it: on a CPU
  // rasteriser every full-screen layer costs a good share of the frame.
  const Rect2 out = ARENA.grow(FLOOR_SURROUND_REACH);
  // The top and bottom strips span the full width and the side strips only the arena's height, so
  // the four meet without overlapping.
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
    // The half unit of slack keeps rounding in the repeated additions from dropping the line at
    // the far edge.
    for (float x = ARENA.position.x; x <= ARENA.end().x + 0.5f; x += GRID_STEP)
      canvas.line({x, ARENA.position.y}, {x, ARENA.end().y}, GRID_LINE, 2.0f);
    for (float y = ARENA.position.y; y <= ARENA.end().y + 0.5f; y += GRID_STEP)
      canvas.line({ARENA.position.x, y}, {ARENA.end().x, y}, GRID_LINE, 2.0f);
  }
  canvas.rect_outline(ARENA, ARENA_BORDER, 4.0f);

  double ms = tree() ? tree()->time_since_start() * 1000.0 - start_ms_ : 0.0;
  // One pulse lasts about 314 milliseconds and runs from 0 to 1; with reduced flashing it holds
  // steady at 0.6.
  float pulse = setting_reduce_flashing() ? 0.6f : 0.5f + 0.5f * float(std::sin(ms * 0.02));
  draw_spawn_markers(canvas, pulse);
  // Without the art service nothing else draws the creature and thoughts,
  // so their hitboxes stand in to keep a run visible.
  if (debug_hitboxes || !context_.art) draw_hitboxes(canvas);
  if (bosses.arrival_timer > 0.0f) {
    // The circle that announces a boss starts at radius 60 and grows by 80 a second, so the cap of
    // 220 applies from 2 seconds on.
    float r = std::min(60.0f + (BossSchedule::DELAY - bosses.arrival_timer) * 80.0f, 220.0f);
    canvas.circle(player->position, r, Color{0.8f, 0.3f, 1.0f, 0.05f});
  }
}

void Main::draw_spawn_markers(Canvas& canvas, float p) {
  for (const PendingSpawn& s : spawner.pending) {
    // Spawns whose countdown has run out get no marker.
    if (s.t <= 0.0f) continue;
    float half = s.elite ? 18.0f : 12.0f;
    // The pulse moves an elite's opacity between 0.45 and 0.9 and the others' between 0.35 and
    // 0.8, so a marker stays visible at its faintest.
    Color c = s.elite ? Color{1.0f, 0.75f, 0.3f, 0.45f + 0.45f * p} : Color{1.0f, 0.3f, 0.4f, 0.35f + 0.45f * p};
    if (s.elite) canvas.ring(s.pos, 1.5f * half, c, 2.0f, 24);
    canvas.line(s.pos + Vec2{-half, -half}, s.pos + Vec2{half, half}, c, 4.0f);
    canvas.line(s.pos + Vec2{-half, half}, s.pos + Vec2{half, -half}, c, 4.0f);
  }
}

void Main::draw_hitboxes(Canvas& canvas) {
  canvas.ring(player->position, player->hit_radius, Color{0.3f, 1.0f, 0.4f}, 2.0f, 32);
  canvas.ring(player->position, player->stats.pickup_range, Color{0.3f, 0.7f, 1.0f, 0.5f}, 1.5f, 48);
  for (auto& c : enemies_layer->children())
    canvas.ring(c->position, static_cast<Enemy*>(c.get())->radius, Color{1.0f, 0.3f, 0.3f}, 2.0f, 24);
}

}  // namespace umbra
