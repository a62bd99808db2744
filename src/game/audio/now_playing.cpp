#include "game/audio/now_playing.h"

#include <cmath>
#include <limits>

#include "game/services/settings.h"
#include "game/ui/ui.h"
#include "platform/ui/ui_tree.h"

namespace umbra {

NowPlaying::NowPlaying(MusicPlayback& music, Settings& settings)
    : ScaledLayer(&settings, LAYER, "NowPlaying"), music_(music), settings_(settings) {
  // Songs keep starting while the game is paused, and the card with them.
  set_process_mode(ProcessMode::Always);

  auto* card = root()->add<PanelContainer>("Card");
  StyleBox style = ui::box(ui::BG, ui::BORDER, 12, 10);
  style.content_margin.left = 16;
  style.content_margin.right = 18;
  card->add_style_override("panel", style);
  card->mouse_filter = MouseFilter::Ignore;
  card->set_opacity(0.0f);
  // Idle, the card is out of layout and drawing altogether, not merely transparent.
  card->hide();
  card_ = card;

  auto* lines = card->add<VBoxContainer>("Lines");
  lines->set_separation(0);
  lines->mouse_filter = MouseFilter::Ignore;
  heading_ = lines->add_child(ui::label("NOW PLAYING", 12, ui::PINK));
  title_ = lines->add_child(ui::label({}, 19, ui::TEXT));
  artist_ = lines->add_child(ui::label({}, 15, ui::MUTED));
  artist_->hide();
  for (Label* l : {heading_, title_, artist_}) l->mouse_filter = MouseFilter::Ignore;

  place();

  music_.track_changed.connect(*this, [this](const TrackRef& track) {
    if (settings_.v(settings::NOW_PLAYING)) announce(track);
  });
  settings_.changed.connect(*this, [this](SettingId key) {
    if (key == settings::SHOW_FPS) place();
    else if (key == settings::NOW_PLAYING && !settings_.v(settings::NOW_PLAYING)) hide_card();
  });
}

void NowPlaying::announce(const TrackRef& track) {
  std::string text = MusicPlayback::describe(track);
  size_t br = text.find('\n');
  title_->set_text(text.substr(0, br));
  std::string artist = br == std::string::npos ? std::string() : text.substr(br + 1);
  artist_->set_text(artist);
  artist_->set_visible(!artist.empty());

  fade_.kill();
  card_->set_opacity(0.0f);
  // Out of the tree there is no clock to run the animation on.
  if (!tree()) return;
  showing_ = true;
  // Each song looks for a spot from its own corner again.
  at_ = {-1, -1};
  seat();
  Tween& t = tree()->tweens().create(*card_);
  t.set_clock(TweenClock::Real)
      .property(&card_->modulate.a, 0.0f, 1.0f, NOW_PLAYING_FADE_IN)
      .delay(NOW_PLAYING_HOLD)
      .property(&card_->modulate.a, 1.0f, 0.0f, NOW_PLAYING_FADE_OUT)
      .callback([this] {
        showing_ = false;
        card_->hide();
      });
  fade_ = t;
}

void NowPlaying::hide_card() {
  fade_.kill();
  showing_ = false;
  card_->set_opacity(0.0f);
  card_->hide();
}

void NowPlaying::update(float delta) {
  ScaledLayer::update(delta);
  // Screens open, scroll and resize beneath the card while it shows.
  if (showing_) seat();
}

void NowPlaying::place() {
  bottom_ = settings_.v(settings::SHOW_FPS) ? NOW_PLAYING_BOTTOM_FPS : NOW_PLAYING_BOTTOM;
  // An idle card is out of sight; the next song seats it from this corner.
  at_ = {-1, -1};
  if (showing_) seat();
}

bool NowPlaying::clear_at(Vec2 at, Vec2 size) const {
  Vec2 room = root()->size();
  if (at.x < 0 || at.y < 0 || at.x + size.x > room.x || at.y + size.y > room.y) return false;
  Rect2 spot{at, size};
  for (const Rect2& c : controls_) {
    Rect2 both = spot.intersection(c);
    if (both.size.x > 0 && both.size.y > 0) return false;
  }
  return true;
}

void NowPlaying::seat() {
  SceneTree* t = tree();
  if (!t) return;
  ui_control_rects(*t, layer, controls_);
  // The menus draw over the card: under one of their panels it would show cut off.
  ui_cover_rects(*t, layer, controls_);
  // Into the layer's units, where the card is laid out (the layer scales uniformly).
  Transform2D to_layer = root()->screen_transform().affine_inverse();
  for (Rect2& r : controls_) {
    Vec2 a = to_layer.xform(r.position), b = to_layer.xform(r.end());
    r = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
  }
  Vec2 size = card_->combined_minimum_size();
  Vec2 room = root()->size();
  float left = NOW_PLAYING_LEFT, right = room.x - NOW_PLAYING_LEFT - size.x;
  float bottom = room.y - bottom_ - size.y, top = NOW_PLAYING_TOP;

  // Its own corner whenever that is free; else a spot still free keeps the
  // card there, so it does not hop about while it shows; else the first free corner.
  Vec2 home{left, bottom};
  bool found = clear_at(home, size);
  Vec2 best = home;
  if (!found && at_.x >= 0 && clear_at(at_, size)) best = at_, found = true;
  for (Vec2 corner : {Vec2{left, top}, Vec2{right, bottom}, Vec2{right, top}}) {
    if (found) break;
    if (clear_at(corner, size)) best = corner, found = true;
  }
  // Else just above or below some control, on the left side or the right,
  // the nearer its own corner the better.
  float best_cost = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < controls_.size() && !found; ++i) {
    const Rect2& c = controls_[i];
    for (float y : {c.position.y - NOW_PLAYING_GAP - size.y, c.end().y + NOW_PLAYING_GAP})
      for (float x : {left, right}) {
        float cost = std::fabs(y - bottom) + (x == left ? 0.0f : room.x);
        if (cost < best_cost && clear_at({x, y}, size)) best = {x, y}, best_cost = cost;
      }
  }
  found = found || best_cost < std::numeric_limits<float>::infinity();
  seated_ = found;
  card_->set_visible(found);
  if (found && best != at_) move_to(best);
  at_ = found ? best : Vec2{-1, -1};
}

void NowPlaying::move_to(Vec2 at) {
  // A point anchor at the card's top-left corner; it takes its content's size.
  card_->set_anchors_preset(LayoutPreset::TopLeft, true);
  card_->set_offset(Side::Left, at.x);
  card_->set_offset(Side::Right, at.x);
  card_->set_offset(Side::Top, at.y);
  card_->set_offset(Side::Bottom, at.y);
}

}  // namespace umbra
