#include "game/game.h"

#include <array>

#include "game/audio/sfx.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/art/art.h"
#include "game/audio/music.h"
#include "game/audio/now_playing.h"
#include "game/audio/song_file.h"
#include "game/input/status_overlay.h"
#include "game/ui/ui.h"
#include "platform/files.h"
#include "platform/web_page.h"
#include "platform/ui/control.h"

namespace umbra {
namespace {

// Tonal effects follow the key of the song that plays.
class MusicKeyShift : public KeyShiftSource {
 public:
  explicit MusicKeyShift(const Music& music) : music_(music) {}
  int key_shift() const override { return music_.playback().key_shift(); }

 private:
  const Music& music_;
};

// Gives the music service its per-frame step, through the pause too.
class MusicStep : public Node {
 public:
  explicit MusicStep(Music& music) : music_(music) { set_process_mode(ProcessMode::Always); }
  // Fades keep their pace through the boss outro's slow motion.
  void update(float delta) override { music_.step(tree() ? tree()->unscaled_delta() : delta); }

 private:
  Music& music_;
};

// The page's file picker, offering the kinds of song the soundtrack plays.
void pick_songs_in_page(std::function<void(std::vector<MusicDesc::WebFile>)> done) {
  web::pick_files(".mp3,.ogg,.wav,audio/mpeg,audio/ogg,audio/wav",
                  [done = std::move(done)](std::vector<web::PickedFile> picked) {
                    std::vector<MusicDesc::WebFile> songs;
                    songs.reserve(picked.size());
                    for (web::PickedFile& f : picked) songs.push_back({std::move(f.name), std::move(f.bytes)});
                    done(std::move(songs));
                  });
}

// The generator's seed for repeatable runs without --seed.
constexpr unsigned long long REPEATABLE_SEED = 7;

}  // namespace

Game::Game(App& app, const GameOptions& options) : app_(app), host_(app) {
  if (options.has_seed) rng_.set_seed(options.seed);
  else if (options.repeatable) rng_.set_seed(REPEATABLE_SEED);
  else rng_.randomize();

  std::string data_dir = options.ephemeral ? std::string() : files::user_data_dir().string();

  SettingsDesc sd;
  sd.flags.is_mobile = app.flags().mobile;
  sd.flags.is_web = app.flags().web;
  sd.flags.is_developer = app.flags().developer;
  sd.data_dir = data_dir;
  sd.host = app.headless() ? nullptr : &host_;
  sd.buses = &buses_;
  sd.actions = &app.actions();
  sd.version = UMBRAKIN_VERSION;
  sd.carry_over = !options.ephemeral;
  settings_ = std::make_unique<Settings>(sd);

  ProfileDesc pd;
  pd.data_dir = data_dir;
  profile_ = std::make_unique<Profile>(pd);

  ArtDesc ad;
  ad.resource_root = files::resource_root().string();
  ad.developer = app.flags().developer;
  ad.headless = app.headless();
  art_ = std::make_unique<Art>(std::move(ad));

  MusicDesc md;
  md.soundtrack_dir = files::resource_path(MUSIC_DIR).string();
  md.data_dir = data_dir;
  if (auto dir = files::system_music_dir()) md.system_music_dir = dir->string();
  md.has_display = !app.headless();
  md.web = app.flags().web;
  md.android = app.flags().android;
  md.windows = app.flags().windows;
  md.workers = options.repeatable ? nullptr : &app.workers();
  md.decode = decode_song_file;
  md.mix_rate = song_mix_rate();
  md.mixer = app.audio();
  md.rng = &rng_;
  if (app.flags().web) md.open_web_picker = pick_songs_in_page;
  music_ = std::make_unique<Music>(std::move(md));

  // Headless runs have no mixer, and their effects stay silent.
  if (Mixer* mixer = app.audio()) mixer->set_buses(&buses_);
  SfxDesc fx;
  fx.mixer = app.audio();
  fx.rng = &rng_;
  sfx_ = std::make_unique<Sfx>(std::move(fx));
  Sfx* sfx = sfx_.get();
  music_keys_ = std::make_unique<MusicKeyShift>(*music_);
  sfx_->set_key_source(music_keys_.get());
  set_ui_sound_player(app.tree(), [sfx](std::string_view id) { sfx->play(id); });

  context_.settings = settings_.get();
  context_.music = music_.get();
  context_.art = art_.get();
  context_.profile = profile_.get();
  context_.sfx = sfx_.get();
  context_.input = &app.input();
  context_.actions = &app.actions();
  context_.rng = &rng_;
  context_.screens = &screen_memory_;
  context_.headless = app.headless();
  context_.android = app.flags().android;
  context_.ios = app.flags().ios;
  context_.has_seed = options.has_seed;
  context_.seed = options.seed;
  context_.show_title = [this] {
    if (make_title) app_.switch_screen([this] { return make_title(context_); });
  };
  context_.set_clear_color = [this](Color c) { app_.set_clear_color(c); };
  context_.close_requested = &app.close_requested;
  context_.quit = [this] { app_.quit(); };
  context_.show_game = [this] {
    if (make_game) app_.switch_screen([this] { return make_game(context_); });
  };

  // The services hear every event and notice before any screen does.
  Settings* settings = settings_.get();
  app.event_seen.connect(*this, [settings](const InputEvent& e) { settings->handle_input(e); });
  app.focus_changed.connect(*this, [settings](bool focused) { settings->notify_focus(focused); });
  app.background_changed.connect(*this, [settings](bool background) { settings->notify_focus(!background); });
  app.resized.connect(*this, [settings](Vec2) { settings->window_resized(); });

  overlay_ = NodeRef<Node>(app.services_root()->add<StatusOverlay>(*settings_, host_));
  music_step_ = NodeRef<Node>(app.services_root()->add<MusicStep>(*music_));
  now_playing_ = NodeRef<Node>(app.services_root()->add<NowPlaying>(music_->playback(), *settings_));

  // Menus navigate through the action map, so rebinding reaches them too. A
  // stick held past its dead zone sends a stream of axis events: only the
  // first of a push moves the focus.
  InputMap* actions = &app.actions();
  // Resolved once: the menus ask about them on every event.
  std::array<ActionId, size_t(UiAction::FocusPrev) + 1> ui_ids;
  for (size_t i = 0; i < ui_ids.size(); ++i) ui_ids[i] = actions->find_id(ui_action_name(UiAction(i)));
  set_ui_actions(app.tree(), UiActions{[actions, ui_ids](const InputEvent& e, UiAction ui_action) {
                   ActionId action = ui_ids[size_t(ui_action)];
                   if (e.type == InputType::PadAxis)
                     return actions->is_action(e, action) && actions->is_action_just_pressed(action);
                   return actions->is_action_pressed_event(e, action);
                 }});
  // Pointer mode shows no focus ring; navigation mode shows it.
  settings_->device().show_focus = [](bool on) { ui::show_focus(on); };
  // Without this the first direction after the mouse would move the focus
  // as well as reveal it.
  SceneTree* tree = &app.tree();
  settings_->device().has_focus_owner = [tree] { return ui_focus_owner(*tree) != nullptr; };
  ui::show_focus(false);
}

Game::~Game() {
  // Screens hold pointers into the services: they go first.
  app_.set_screen_now(nullptr);
  if (Node* overlay = overlay_.get()) app_.services_root()->remove_child(overlay);
  if (Node* step = music_step_.get()) app_.services_root()->remove_child(step);
  if (Node* card = now_playing_.get()) app_.services_root()->remove_child(card);
  set_ui_sound_player(app_.tree(), nullptr);
  sfx_.reset();
  if (Mixer* mixer = app_.audio()) mixer->set_buses(nullptr);
}

}  // namespace umbra
