// The pause menu over a wave or the shop: Resume (or Back to Shop), Options,
// Restart Run and Quit to Main Menu, the run summary in a scroll area, and
// the controls line. It only calls the run's view (close_pause, restart_run,
// quit_to_menu); it never unpauses by itself.
//
// Created by the HUD when the run announces its pause, added to the pause
// layer (which runs during the game-wide pause) and removed when resuming.
// Built on entering the screen. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"

namespace umbra {

class ArenaView;
class RunView;
class OptionsScreen;
class Label;
class MusicPlayback;
struct Track;

class PauseMenu : public Control {
 public:
  PauseMenu(RunView& run, const ArenaView& arena);

  Button* resume_btn = nullptr;
  Button* options_btn = nullptr;
  Button* restart_btn = nullptr;
  Button* quit_btn = nullptr;
  // The music line; both stay nullptr when the soundtrack has no tracks.
  // Skip is disabled (and out of the focus column) with fewer than two songs
  // or while nothing plays.
  Button* skip_btn = nullptr;
  Label* now_playing = nullptr;
  Control* summary = nullptr;  // the summary column inside the scroll area

  // The question before quitting, by where the run stands.
  std::string quit_message() const;
  // The controls line at the bottom.
  std::string controls_text() const;

  void enter_tree() override;
  void exit_tree() override;
  void input(const InputEvent& event) override;
  // Opens the options screen over the menu; focus returns to Options after it.
  void open_options();
  bool options_open() const;
  void update(float delta) override;
  // Lays the menu out again for the current orientation (a phone turned
  // while the game is paused); an open confirmation stays open over it.
  void rebuild();

 private:
  void build(bool take_focus = true);
  void build_summary(VBoxContainer* col);
  // Links the buttons as a wrapping column, Skip only while it is enabled.
  void link_buttons();
  // The now-playing text and whether Skip is enabled, from what plays now;
  // the column is linked anew when Skip changes (or when `relink` asks).
  void sync_music_line(bool relink = false);
  RunView& run_;
  const ArenaView& arena_;
  NodeRef<OptionsScreen> options_;
  Control* root_ = nullptr;
  PanelContainer* panel_ = nullptr;
  Vec2 avail_;  // the space the panel was sized for
  MusicPlayback* music_ = nullptr;       // nullptr without a soundtrack
  const Track* shown_track_ = nullptr;  // the song the music line names
  Control* summary_area_ = nullptr;
  bool built_ = false;
  uint64_t orientation_conn_ = 0;
};

}  // namespace umbra
