// The now-playing card: a small framed card in the lower-left corner that
// names each song as it begins ("NOW PLAYING", the title with its length,
// the artist), fades in, stays a moment and fades out again. It follows the
// "now_playing" setting (off: hidden at once, and new songs pass unannounced)
// and "show_fps" (on: it sits higher, above the frame-rate counter). It
// never hides a control of the screens drawn below it, nor slips under a
// panel of the menus drawn above it: where its corner is taken (the shop's
// bottom row at a large Interface Size, an options panel reaching down to
// it) it moves to the first free corner, else the free spot nearest its own
// along the window's sides, and where there is none it stays out of sight
// until one frees up; it goes back to its corner once that is free again.
//
// Built by the game's owner beside the services and kept for the process; it
// runs through the game-wide pause and slow motion alike, on the real clock.
// Playback and Settings must outlive it (its connections to them are tracked by
// the card, so removing the card first is always safe). It never takes the
// mouse. Main thread only.
#pragma once

#include <vector>

#include "game/audio/music_playback.h"
#include "game/ui/scaled_layer.h"
#include "platform/tween.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"

namespace umbra {

class Settings;

inline constexpr float NOW_PLAYING_FADE_IN = 0.5f;
inline constexpr float NOW_PLAYING_HOLD = 3.5f;
inline constexpr float NOW_PLAYING_FADE_OUT = 1.0f;
inline constexpr float NOW_PLAYING_LEFT = 12.0f;         // from the left edge
inline constexpr float NOW_PLAYING_BOTTOM = 34.0f;       // card's bottom line above the bottom edge
inline constexpr float NOW_PLAYING_BOTTOM_FPS = 58.0f;   // the same, above the frame-rate counter
inline constexpr float NOW_PLAYING_TOP = 12.0f;          // from the top edge, when it moves up there
inline constexpr float NOW_PLAYING_GAP = 8.0f;           // kept from a control it sits beside

class NowPlaying : public ScaledLayer {
 public:
  // Above the wave HUD (1), below the menus (the title's sub-screens at 10,
  // the pause layer at 20): it never covers a menu's frame, and an open menu's
  // backdrop dims it with the rest of the screen below.
  static constexpr int LAYER = 5;

  NowPlaying(MusicPlayback& music, Settings& settings);

  PanelContainer* card() const { return card_; }
  Label* heading() const { return heading_; }
  Label* title() const { return title_; }
  Label* artist() const { return artist_; }
  // Whether the fade in, hold and fade out are under way.
  bool animating() const { return fade_.is_running(); }
  // How far above the bottom edge the card's bottom line sits in its own corner.
  float bottom_margin() const { return bottom_; }
  // Whether the card has a spot clear of the controls below it (it shows only then).
  bool seated() const { return seated_; }

  // Sets the lines for `track` and runs the animation from its start.
  void announce(const TrackRef& track);
  // Stops the animation and leaves the card fully transparent.
  void hide_card();

  void update(float delta) override;

 private:
  void place();
  // Puts the card where it hides no control, or out of sight.
  void seat();
  // Whether the card, its top-left corner at `at` (in the layer's units), fits
  // the window and overlaps none of `controls_`.
  bool clear_at(Vec2 at, Vec2 size) const;
  void move_to(Vec2 at);

  MusicPlayback& music_;
  Settings& settings_;
  PanelContainer* card_ = nullptr;
  Label* heading_ = nullptr;
  Label* title_ = nullptr;
  Label* artist_ = nullptr;
  TweenRef fade_;
  float bottom_ = NOW_PLAYING_BOTTOM;
  // The controls below and the panels above, in the layer's units; kept so a
  // frame allocates nothing.
  std::vector<Rect2> controls_;
  Vec2 at_{-1, -1};
  bool seated_ = false;
  // Whether the card is between the start of its fade in and the end of its fade out.
  bool showing_ = false;
};

}  // namespace umbra
